#include "TestLists.h"

#include "Platform/CodePage.h"

#include <string>

std::unique_ptr<ListBox> MakeList(const QStringList& Items) {
    auto box = std::make_unique<ListBox>();
    for (const QString& item : Items) {
        const QByteArray bytes = ToCodePage(item);
        SendMessageA(box->hWnd(), LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(bytes.constData()));
    }
    return box;
}

QStringList ItemsOf(const ListBox& Box) {
    QStringList items;
    const LRESULT count = SendMessageA(Box.hWnd(), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(Box.hWnd(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string buffer(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(Box.hWnd(), LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(buffer.data()));
        items << FromCodePage(std::string_view(buffer.data(), static_cast<size_t>(length)));
    }
    return items;
}

BoundList::BoundList(const QStringList& Items) : form(std::make_unique<Form>()) {
    box = MakeList(Items).release();
    box->setParent(form.get());
    box->setGeometry(8, 8, 300, 120);
    lb.BindList(box);
}
