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
    // While selected cells are listed, every one of them stays; beyond
    // kKeptItems after that, two go for each new one.
    for (int drops = static_cast<int>(m_order.size()) > kKeptItems ? 2 : 1;
         !m_listing && drops > 0 && static_cast<int>(m_order.size()) >= kKeptItems; --drops) {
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

QAccessible::State ListBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    const uint32_t style = Box()->Style();
    state.multiSelectable = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    state.extSelectable = (style & LBS_EXTENDEDSEL) != 0;
    return state;
}

bool ListBoxAccessible::Multiple() const {
    return (Box()->Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

int ListBoxAccessible::selectedCellCount() const {
    return Box()->Document().SelectedCount();
}

QList<int> ListBoxAccessible::selectedRows() const {
    const ListDocument& document = Box()->Document();
    if (!Multiple()) {
        const int32_t selected = document.Selection();
        return selected < 0 ? QList<int>() : QList<int>{selected};
    }
    QList<int> rows;
    document.SelectedRuns().VisitSelected(0, [&](int32_t first, int32_t length) {
        for (int32_t i = 0; i < length && rows.size() < kMostSelectedCells; ++i) {
            rows.append(first + i);
        }
        return rows.size() < kMostSelectedCells;
    });
    return rows;
}

QList<QAccessibleInterface*> ListBoxAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    m_listing = true;
    for (const int row : selectedRows()) {
        cells.append(child(row));
    }
    m_listing = false;
    return cells;
}

bool ListBoxAccessible::isRowSelected(int row) const {
    return Box()->Document().IsSelected(row);
}

bool ListBoxAccessible::selectRow(int row) {
    if (Multiple()) {
        return SendMessageA(Box()->hWnd(), LB_SETSEL, 1, row) != LB_ERR;
    }
    return SendMessageA(Box()->hWnd(), LB_SETCURSEL, static_cast<WPARAM>(row), 0) != LB_ERR;
}

bool ListBoxAccessible::unselectRow(int row) {
    if (!isRowSelected(row)) {
        return false;
    }
    if (Multiple()) {
        return SendMessageA(Box()->hWnd(), LB_SETSEL, 0, row) != LB_ERR;
    }
    SendMessageA(Box()->hWnd(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return true;
}

void ListBoxAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    DropItems();
}
