// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Control/ListItemAccessible.h"

#include "Platform/Classic/CodePage.h"
#include "Platform/Classic/Screen.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/ListBox.h"

ListItemAccessible::ListItemAccessible(ListBox* box, int32_t row) : m_box(box), m_row(row) {}

bool ListItemAccessible::isValid() const {
    return m_box != nullptr && m_box->Document().IsValid(m_row);
}

QWindow* ListItemAccessible::window() const {
    return m_box != nullptr ? m_box->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ListItemAccessible::parent() const {
    return m_box != nullptr ? QAccessible::queryAccessibleInterface(m_box.data()) : nullptr;
}

QString ListItemAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !isValid()) {
        return QString();
    }
    // A huge item is read out as far as a screen would show it.
    return Screen::Screenful(FromCodePage(m_box->Document().Text(m_row)), m_box->font());
}

QRect ListItemAccessible::rect() const {
    if (!isValid()) {
        return QRect();
    }
    const QRect local = m_box->ItemRect(m_row);
    return QRect(m_box->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State ListItemAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    state.focused = m_box->hasFocus() && m_box->FocusRow() == m_row;
    const int32_t top = m_box->TopIndex();
    state.offscreen = m_row < top || m_row >= top + m_box->FullRows() || !m_box->isVisible();
    return state;
}

void* ListItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface) {
        return static_cast<QAccessibleTableCellInterface*>(this);
    }
    return nullptr;
}

bool ListItemAccessible::isSelected() const {
    return isValid() && m_box->Document().IsSelected(m_row);
}
