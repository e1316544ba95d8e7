// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessibleWidget>
#include <QHash>

#include <cstdint>
#include <deque>

class ListBox;

// What assistive technology sees of a list control: a list whose children are
// its items (item k is child k, childCount() the item count) and a one-column
// table to the accessibility bridge, which offers the selection through it.
// Its value is the selected item's text. Item interfaces are made on demand
// and at most kKeptItems of them are kept (more for a moment after
// selectedCells, whose cells all stay valid until as many more were asked
// for), so a list of a million items costs
// nothing until an item is asked for. A list that selects many items has the
// multiSelectable state (and extSelectable for LBS_EXTENDEDSEL):
// selectedCellCount() answers its whole selection in O(1), selectedCells()
// and selectedRows() at most the first kMostSelectedCells, since a screen
// reader asks for counts and a list of millions of cells would stall it.
class ListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Item interfaces kept at most; the oldest beyond are deleted.
    static constexpr int kKeptItems = 256;
    // Selected cells and rows listed at most.
    static constexpr int kMostSelectedCells = 10000;

    explicit ListBoxAccessible(QWidget* widget);
    ~ListBoxAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // Registers the factory that gives every ListBox this interface, once.
    static void InstallFactory();

private:
    ListBox* Box() const;
    bool Multiple() const;
    void DropItems();

    mutable QHash<int32_t, QAccessible::Id> m_cells;
    mutable std::deque<int32_t> m_order;
    // While selectedCells lists its cells, none is dropped.
    mutable bool m_listing = false;
};
