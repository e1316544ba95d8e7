// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "TestLists.h"

#include "Platform/Classic/CodePage.h"

#include <QTest>

#include <string>

std::unique_ptr<ListBox> MakeList(const QStringList& items) {
    auto box = std::make_unique<ListBox>();
    for (const QString& item : items) {
        const QByteArray bytes = ToCodePage(item);
        SendMessageA(box->hWnd(), LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(bytes.constData()));
    }
    return box;
}

std::unique_ptr<ListBox> FocusedList(const QStringList& items) {
    auto box = MakeList(items);
    box->resize(200, 120);
    box->show();
    box->activateWindow();
    box->setFocus();
    if (!QTest::qWaitForWindowActive(box.get())) {
        return nullptr;
    }
    return box;
}

QStringList ItemsOf(const ListBox& box) {
    QStringList items;
    const LRESULT count = SendMessageA(box.hWnd(), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(box.hWnd(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string buffer(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(box.hWnd(), LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(buffer.data()));
        items << FromCodePage(std::string_view(buffer.data(), static_cast<size_t>(length)));
    }
    return items;
}

QSet<QString> FoldedTexts(const QStringList& items) {
    QSet<QString> texts;
    for (const QString& item : items) {
        if (!item.isEmpty()) {
            texts.insert(item.toCaseFolded());
        }
    }
    return texts;
}
