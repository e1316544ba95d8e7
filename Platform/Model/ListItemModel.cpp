// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/ListItemModel.h"

#include "Platform/Classic/CodePage.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/ListBox.h"
#include "Platform/ListChange.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <string>
#include <utility>

ListItemModel::ListItemModel(ListBox* List, QObject* Parent)
    : QAbstractListModel(Parent), m_list(List) {
    if (m_list == nullptr) {
        return;
    }
    const ListDocument& document = m_list->Document();
    m_rows = document.Count();
    // Each insert and removal as it is made, passed on to the watcher set
    // before.
    m_list->WatchItems(Watcher{this, m_list->WatchItems({})});
    // The end of a change block, or a change outside one.
    connect(&document, &ListDocument::itemsInserted, this, &ListItemModel::BlockEnded);
    connect(&document, &ListDocument::itemsRemoved, this, &ListItemModel::BlockEnded);
    connect(&document, &ListDocument::reset, this, &ListItemModel::BlockEnded);
    // A move of the control's is one move for the views, not a removal and
    // an insert.
    connect(m_list, &ListBox::itemsAboutToMove, this, [this](int first, int count, int before) {
        if (m_quiet || m_resetting) {
            return;
        }
        Announce();
        m_moving = beginMoveRows(QModelIndex(), first, first + count - 1, QModelIndex(), before);
    });
    connect(m_list, &ListBox::itemsMoved, this, [this] {
        if (std::exchange(m_moving, false)) {
            endMoveRows();
        }
    });
    connect(m_list, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows = 0;
        m_pending = {};
        endResetModel();
    });
}

void ListItemModel::Watcher::operator()(int32_t first, int32_t count) const {
    if (previous) {
        previous(first, count);
    }
    if (model != nullptr) {
        model->Changed(first, count);
    }
}

ListItemModel::~ListItemModel() {
    // The watcher set before comes back, unless a later one wraps this
    // model's, which then only passes the changes on.
    if (m_list == nullptr) {
        return;
    }
    ListBox::ItemWatcher current = m_list->WatchItems({});
    if (const auto* mine = current.target<Watcher>(); mine != nullptr && mine->model == this) {
        m_list->WatchItems(mine->previous);
    } else {
        m_list->WatchItems(std::move(current));
    }
}

int ListItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

// Where a row is after a run of rows inserted or removed (-1: removed).
int32_t ListItemModel::After(const Run& run, int32_t row) {
    if (row < 0 || run.kind == Run::None || row < run.first) {
        return row;
    }
    if (run.kind == Run::Inserted) {
        return row + run.count;
    }
    return row < run.first + run.count ? -1 : row - run.count;
}

// The item that a row the views know shows now: the rows of the run not yet
// announced, and of a change just made after it, taken into the reckoning;
// -1 for a row whose item is gone.
int32_t ListItemModel::ItemOf(int row) const {
    return After(m_incoming, After(m_pending, row));
}

QVariant ListItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || index.row() >= m_rows || m_list == nullptr ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const ListDocument& document = m_list->Document();
    const int32_t item = ItemOf(index.row());
    if (!document.IsValid(item)) {
        return {};
    }
    return FromCodePage(document.Text(item));
}

Qt::ItemFlags ListItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool ListItemModel::Editable() const {
    return m_list != nullptr && !m_list->Document().Restoring();
}

void ListItemModel::Changed(int32_t first, int32_t count) {
    if (m_quiet || m_resetting || m_moving) {
        return;
    }
    if (count == 0) {
        // A restore: any row may have changed, which only a reset tells.
        Announce();
        m_pending = {};
        m_resetting = true;
        return;
    }
    // A change that continues the run not yet announced joins it: inserts
    // within or at either end of it, removals at its place or just before.
    if (count > 0 && m_pending.kind == Run::Inserted && first >= m_pending.first &&
        first <= m_pending.first + m_pending.count) {
        m_pending.count += count;
        return;
    }
    if (count < 0 && m_pending.kind == Run::Removed &&
        (first == m_pending.first || first - count == m_pending.first)) {
        m_pending.first = std::min(first, m_pending.first);
        m_pending.count -= count;
        return;
    }
    // The run before is announced while the views still read the rows as
    // if this change were not made yet; then this change starts a run.
    m_incoming = {count > 0 ? Run::Inserted : Run::Removed, first, count > 0 ? count : -count};
    Announce();
    m_pending = m_resetting ? Run{} : m_incoming;
    m_incoming = {};
}

void ListItemModel::Announce() {
    if (m_pending.kind == Run::None) {
        return;
    }
    if (++m_runs > RunsBeforeReset) {
        // Too many runs for one block: the rest of it is one reset at its end.
        m_resetting = true;
        m_pending = {};
        return;
    }
    // While the views hear that the run is about to come or go, its rows
    // read as before it; once it has, as after it.
    const Run run = m_pending;
    if (run.kind == Run::Inserted) {
        beginInsertRows(QModelIndex(), run.first, run.first + run.count - 1);
        m_pending = {};
        m_rows += run.count;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), run.first, run.first + run.count - 1);
        m_pending = {};
        m_rows -= run.count;
        endRemoveRows();
    }
}

void ListItemModel::BlockEnded() {
    if (m_quiet || m_moving) {
        return;
    }
    Announce();
    m_runs = 0;
    // A restore, a block of too many runs, or (never expected) rows that do
    // not add up.
    if (m_resetting || (m_list != nullptr && m_rows != m_list->Document().Count())) {
        beginResetModel();
        m_resetting = false;
        m_pending = {};
        m_rows = m_list != nullptr ? m_list->Document().Count() : 0;
        endResetModel();
    }
}

bool ListItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_rows ||
        (role != Qt::EditRole && role != Qt::DisplayRole) || !Editable() ||
        (m_list->Style() & LBS_SORT) != 0) {
        return false;
    }
    Announce();
    const int32_t item = ItemOf(index.row());
    const QByteArray text = ToCodePage(value.toString());
    bool replaced = false;
    {
        const QScopedValueRollback quiet(m_quiet, true);
        const ListChange change(m_list, QStringLiteral("Edit"));
        replaced =
            m_list->ReplaceItem(item, std::string_view(text.constData(), size_t(text.size())));
    }
    if (!replaced) {
        return false;
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool ListItemModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || row > m_rows || count < 1 || !Editable() ||
        (m_list->Style() & LBS_SORT) != 0) {
        return false;
    }
    Announce();
    const int32_t at = row == m_rows ? m_list->Document().Count() : ItemOf(row);
    // The inserts make one run.
    const ListChange change(m_list, QStringLiteral("Insert"));
    for (int k = 0; k < count; ++k) {
        SendMessageA(m_list->hWnd(), LB_INSERTSTRING, static_cast<WPARAM>(at),
                     reinterpret_cast<LPARAM>(""));
    }
    // Announced before the call returns, even inside another's change block.
    Announce();
    return true;
}

bool ListItemModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count < 1 || row > m_rows - count || !Editable()) {
        return false;
    }
    Announce();
    const int32_t at = ItemOf(row);
    const ListChange change(m_list, QStringLiteral("Remove"));
    for (int k = 0; k < count; ++k) {
        SendMessageA(m_list->hWnd(), LB_DELETESTRING, static_cast<WPARAM>(at), 0);
    }
    Announce();
    return true;
}

bool ListItemModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || sourceRow < 0 || count < 1 ||
        sourceRow > m_rows - count || destinationChild < 0 || destinationChild > m_rows ||
        !Editable() || (m_list->Style() & LBS_SORT) != 0) {
        return false;
    }
    Announce();
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(),
                       destinationChild)) {
        return false;
    }
    {
        const QScopedValueRollback quiet(m_quiet, true);
        const ListChange change(m_list, QStringLiteral("Move"));
        m_list->MoveItems(sourceRow, count, destinationChild);
    }
    endMoveRows();
    return true;
}
