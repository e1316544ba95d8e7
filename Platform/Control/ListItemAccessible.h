// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessibleInterface>
#include <QPointer>

#include <cstdint>

class ListBox;

// What assistive technology sees of one item of a list control: a list item
// (a table cell of the list's one column) named by its text. Item k is child k
// of the list. It refers to its row, not to the item, as the cells of Qt's own
// item views do; the list drops every cell when its items change.
class ListItemAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    ListItemAccessible(ListBox* box, int32_t row);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    int columnExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int rowIndex() const override { return m_row; }
    QAccessibleInterface* table() const override { return parent(); }

    // The list this item belongs to, or nullptr once it is gone.
    ListBox* Box() const { return m_box; }

private:
    QPointer<ListBox> m_box;
    int32_t m_row;
};
