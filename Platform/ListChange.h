// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/ListBox.h"
#include "Platform/ListJournal.h"

#include <QPointer>
#include <QString>

// Makes every change to a list's items, for as long as it lives, one
// undoable command named Text (nothing when the list's journal is off),
// announced in one signal when it ends (ListBox::BeginChange):
//
//     ListChange change(list, QStringLiteral("Clear List"));
class ListChange {
public:
    ListChange(ListBox* List, const QString& Text)
        : m_list(List), m_journal(List != nullptr ? List->Journal() : nullptr) {
        if (m_list != nullptr) {
            m_list->BeginChange();
        }
        if (m_journal != nullptr) {
            m_journal->Begin(Text);
        }
    }
    ~ListChange() {
        if (m_journal != nullptr) {
            m_journal->End();
        }
        if (m_list != nullptr) {
            m_list->EndChange();
        }
    }
    ListChange(const ListChange&) = delete;
    ListChange& operator=(const ListChange&) = delete;

private:
    QPointer<ListBox> m_list;
    QPointer<ListJournal> m_journal;
};
