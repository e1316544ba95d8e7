// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Control/ListBoxAccessible.h"

#include "Platform/Classic/CodePage.h"
#include "Platform/Classic/Screen.h"
#include "Platform/Control/ListItemAccessible.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/ListBox.h"
#include "Platform/ListMessages.h"

namespace {

QAccessibleInterface* Factory(const QString& key, QObject* object) {
    if (key == QLatin1String("ListBox") && object != nullptr && object->isWidgetType()) {
        return new ListBoxAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

ListBoxAccessible::ListBoxAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::List) {}

ListBoxAccessible::~ListBoxAccessible() {
    DropItems();
}

void ListBoxAccessible::InstallFactory() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(&Factory);
        installed = true;
    }
}

ListBox* ListBoxAccessible::Box() const {
    return static_cast<ListBox*>(widget());
}

void ListBoxAccessible::DropItems() {
    for (const QAccessible::Id id : std::as_const(m_cells)) {
        if (QAccessible::accessibleInterface(id) != nullptr) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    m_cells.clear();
    m_order.clear();
}

int ListBoxAccessible::childCount() const {
    return Box()->Document().Count();
}

QAccessibleInterface* ListBoxAccessible::child(int index) const {
    if (!Box()->Document().IsValid(index)) {
        return nullptr;
    }
    const auto found = m_cells.constFind(index);
    if (found != m_cells.constEnd()) {
        if (QAccessibleInterface* kept = QAccessible::accessibleInterface(*found)) {
            return kept;
        }
    }
    if (static_cast<int>(m_order.size()) >= kKeptItems) {
        const int32_t oldest = m_order.front();
        m_order.pop_front();
        const QAccessible::Id id = m_cells.take(oldest);
        if (QAccessible::accessibleInterface(id) != nullptr) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    auto* item = new ListItemAccessible(Box(), index);
    m_cells.insert(index, QAccessible::registerAccessibleInterface(item));
    m_order.push_back(index);
    return item;
}

int ListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const ListItemAccessible*>(child);
    if (item == nullptr || item->Box() != Box() || !item->isValid()) {
        return -1;
    }
    return item->rowIndex();
}

QAccessibleInterface* ListBoxAccessible::childAt(int x, int y) const {
    ListBox* box = Box();
    const QPoint local = box->viewport()->mapFromGlobal(QPoint(x, y));
    if (!box->viewport()->rect().contains(local)) {
        return nullptr;
    }
    const int64_t row = static_cast<int64_t>(box->TopIndex()) + local.y() / box->RowHeight();
    return row < box->Document().Count() ? child(static_cast<int>(row)) : nullptr;
}

QAccessibleInterface* ListBoxAccessible::focusChild() const {
    ListBox* box = Box();
    if (!box->hasFocus() || box->Document().Count() == 0) {
        return nullptr;
    }
    return child(box->FocusRow());
}

QString ListBoxAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Value: {
        const ListDocument& items = Box()->Document();
        const int32_t selected = items.Selection();
        return selected < 0 ? QString()
                            : Screen::Screenful(FromCodePage(items.Text(selected)), Box()->font());
    }
    case QAccessible::Description:
        // Not the tooltip, which shows the item under the pointer: a screen
        // reader reads the items themselves.
        return widget()->accessibleDescription();
    default:
        return QAccessibleWidget::text(t);
    }
}

void* ListBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* ListBoxAccessible::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

int ListBoxAccessible::selectedCellCount() const {
    return Box()->Document().Selection() >= 0 ? 1 : 0;
}

QList<QAccessibleInterface*> ListBoxAccessible::selectedCells() const {
    const int32_t selected = Box()->Document().Selection();
    if (selected < 0) {
        return {};
    }
    return {child(selected)};
}

QList<int> ListBoxAccessible::selectedRows() const {
    const int32_t selected = Box()->Document().Selection();
    return selected < 0 ? QList<int>() : QList<int>{selected};
}

bool ListBoxAccessible::isRowSelected(int row) const {
    return row >= 0 && Box()->Document().Selection() == row;
}

bool ListBoxAccessible::selectRow(int row) {
    return SendMessageA(Box()->hWnd(), LB_SETCURSEL, static_cast<WPARAM>(row), 0) != LB_ERR;
}

bool ListBoxAccessible::unselectRow(int row) {
    if (!isRowSelected(row)) {
        return false;
    }
    SendMessageA(Box()->hWnd(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return true;
}

void ListBoxAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    DropItems();
}
