// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QAbstractListModel>
#include <QPointer>

#include <cstdint>
#include <functional>

class ListBox;

// The items of a list control as a Qt model, so that any Qt view (a
// QListView, a QComboBox, a QCompleter, a QML ListView) shows the same items
// without a copy: one row an item, its text as Qt::DisplayRole and
// Qt::EditRole (bytes that are not valid UTF-8 read as the control's
// accessibility reads them).
//
// Every change of the list, by a message, by the component or by an undo,
// reaches the views: an insert or a removal as rowsInserted or rowsRemoved, a
// move of the control's (ListBox::MoveItem, a drag) as rowsMoved,
// one signal for each run of neighbouring rows (in O(1) a run); a restore (an
// undo or a redo) or a change block of more than RunsBeforeReset runs as one
// modelReset at its end. Between a
// change and its signal, the rows read as the views last heard of them.
// Edits through the model (setData, insertRows, removeRows, moveRows) go
// through the control, each one undoable command when it has its journal.
class LISTEXT_PLATFORM_EXPORT ListItemModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The runs of one change block announced one by one before the rest of
    // the block becomes a reset; tests set it small.
    static inline int RunsBeforeReset = 64;

    // A model of List's items, which it follows while both live; once the
    // control is gone the model has no rows.
    explicit ListItemModel(ListBox* List, QObject* Parent = nullptr);
    ~ListItemModel() override;

    // The number of items (0 for a valid parent: a list has no children).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    // The text of the item at index's row for Qt::DisplayRole and
    // Qt::EditRole; an invalid QVariant for another role or index.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces the text of the item at index's row (Qt::EditRole or
    // Qt::DisplayRole), keeping its value and its selection, as one command
    // named "Edit"; emits dataChanged. False, changing nothing, for another
    // role or index, a text too long for the list, a sorted list (LBS_SORT,
    // whose order the text could break) or an undo under way.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Every valid index is enabled, selectable and editable, and has no
    // children.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Inserts count empty items before row (0 to rowCount()), as one command
    // named "Insert"; false, changing nothing, for another row or a count
    // below 1, a sorted list or an undo under way.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Removes count items from row on, as one command named "Remove"; false,
    // changing nothing, for a range outside the list or an undo under way.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Moves count items from sourceRow on so that they go before the row
    // destinationChild (Qt's sense: ListBox::MoveItem(From, To) is
    // moveRows(From, 1, To > From ? To + 1 : To)), with their values and
    // selection, as one command named "Move"; emits rowsMoved. False,
    // changing nothing, for a range outside the list, a destination inside
    // it, a sorted list or an undo under way.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

private:
    // Changes made and not yet announced: one run of rows inserted or
    // removed, in the rows the views know.
    struct Run {
        enum Kind { None, Inserted, Removed } kind = None;
        int32_t first = 0;
        int32_t count = 0;
    };

    // Tells the model of each change, once the one set before has heard of
    // it; once the model is gone, only passes it on.
    struct Watcher {
        QPointer<ListItemModel> model;
        std::function<void(int32_t, int32_t)> previous;
        void operator()(int32_t first, int32_t count) const;
    };

    static int32_t After(const Run& run, int32_t row);
    void Changed(int32_t first, int32_t count);
    void Announce();
    void BlockEnded();
    int32_t ItemOf(int row) const;
    bool Editable() const;

    QPointer<ListBox> m_list;
    int m_rows = 0;
    Run m_pending;
    // A change just made, while the run before it is announced.
    Run m_incoming;
    int m_runs = 0;
    bool m_resetting = false;
    // While the model's own edit runs, which announces itself.
    bool m_quiet = false;
    // Between a move's begin and end, which tell the views of it.
    bool m_moving = false;
};
