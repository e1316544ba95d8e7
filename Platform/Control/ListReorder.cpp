// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Control/ListReorder.h"

#include "Platform/Document/ListDocument.h"
#include "Platform/ListBox.h"
#include "Platform/ListJournal.h"
#include "Platform/Store/SelectionRuns.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace {

// The moves of one gesture as one undoable command named "Move", announced
// at its end.
class MoveCommand {
public:
    explicit MoveCommand(ListBox& box) : m_box(box), m_journal(box.Journal()) {
        m_box.BeginChange();
        if (m_journal != nullptr) {
            m_journal->Begin(QStringLiteral("Move"));
        }
    }
    ~MoveCommand() {
        if (m_journal != nullptr) {
            m_journal->End();
        }
        m_box.EndChange();
    }
    MoveCommand(const MoveCommand&) = delete;
    MoveCommand& operator=(const MoveCommand&) = delete;

private:
    ListBox& m_box;
    ListJournal* m_journal;
};

// The selected items of a list that selects many, in ascending order.
std::vector<int32_t> SelectedItems(const ListDocument& document) {
    std::vector<int32_t> items;
    document.SelectedRuns().VisitSelected(0, [&](int32_t first, int32_t length) {
        for (int32_t k = 0; k < length; ++k) {
            items.push_back(first + k);
        }
        return true;
    });
    return items;
}

// How often the list scrolls a row while a drag is near its edge.
constexpr int kScrollMs = 50;

} // namespace

ListReorder::ListReorder(ListBox& box, ListDocument& document) : m_box(box), m_document(document) {
    m_scroll.setInterval(kScrollMs);
    connect(&m_scroll, &QTimer::timeout, this, [this] { ScrollNearEdge(); });
}

void ListReorder::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) {
        Cancel();
    }
}

bool ListReorder::Press(int32_t row, QPoint pos, Qt::KeyboardModifiers modifiers) {
    m_pressed = false;
    m_dragging = false;
    if (!m_enabled || (m_box.Style() & LBS_SORT) != 0 || !m_document.IsValid(row)) {
        return false;
    }
    m_pressed = true;
    m_pressedRow = row;
    m_pressPos = pos;
    return modifiers == Qt::NoModifier && m_document.IsSelected(row);
}

bool ListReorder::Move(QPoint pos) {
    if (!m_pressed) {
        return false;
    }
    m_pos = pos;
    if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_scroll.start();
    }
    if (m_dragging) {
        const int32_t gap = GapAt(pos);
        if (gap != m_gap) {
            m_gap = gap;
            m_box.viewport()->update();
        }
    }
    return m_dragging;
}

bool ListReorder::Release() {
    const bool dragged = m_dragging;
    m_pressed = false;
    if (!dragged) {
        return false;
    }
    m_dragging = false;
    m_scroll.stop();
    MoveTo(MovedItems(), m_gap);
    m_gap = -1;
    m_box.viewport()->update();
    return true;
}

bool ListReorder::Cancel() {
    const bool dragged = m_dragging;
    m_pressed = false;
    m_dragging = false;
    m_gap = -1;
    m_scroll.stop();
    if (dragged) {
        m_box.viewport()->update();
    }
    return dragged;
}

// The pressed item, or on a list that selects many the selected items, in
// ascending order.
std::vector<int32_t> ListReorder::MovedItems() const {
    std::vector<int32_t> items;
    const bool multiple = (m_box.Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    if (multiple && m_document.IsSelected(m_pressedRow)) {
        items = SelectedItems(m_document);
    } else if (m_document.IsValid(m_pressedRow)) {
        items.push_back(m_pressedRow);
    }
    return items;
}

// The runs of items before the gap go to just before it, the last first;
// those at or after it follow them, the first first: each run one move of
// O(length log n).
bool ListReorder::MoveTo(const std::vector<int32_t>& items, int32_t gap) {
    if (items.empty() || gap < 0 || gap > m_document.Count()) {
        return false;
    }
    const auto split = std::lower_bound(items.begin(), items.end(), gap);
    const auto before = static_cast<int32_t>(split - items.begin());
    // Items already together at the gap stay where they are.
    bool inPlace = true;
    for (size_t k = 0; k < items.size(); ++k) {
        inPlace = inPlace && items[k] == gap - before + static_cast<int32_t>(k);
    }
    if (inPlace) {
        return false;
    }
    // The runs of neighbouring items, each as its first item and length.
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (const int32_t item : items) {
        if (!runs.empty() && runs.back().first + runs.back().second == item &&
            (item != gap || runs.back().first >= gap)) {
            ++runs.back().second;
        } else {
            runs.emplace_back(item, 1);
        }
    }
    const MoveCommand command(m_box);
    int32_t end = gap;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->first < gap) {
            m_box.MoveItems(run->first, run->second, end);
            end -= run->second;
        }
    }
    int32_t next = gap;
    for (const auto& [first, length] : runs) {
        if (first >= gap) {
            m_box.MoveItems(first, length, next);
            next += length;
        }
    }
    return true;
}

bool ListReorder::MoveSelectedBy(int delta) {
    if (!m_enabled || (m_box.Style() & LBS_SORT) != 0) {
        return false;
    }
    std::vector<int32_t> items;
    const bool multiple = (m_box.Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    if (multiple) {
        items = SelectedItems(m_document);
    } else if (m_document.IsValid(m_document.Selection())) {
        items.push_back(m_document.Selection());
    }
    if (items.empty() || (delta < 0 && items.front() == 0) ||
        (delta > 0 && items.back() == m_document.Count() - 1)) {
        return false;
    }
    const MoveCommand command(m_box);
    if (delta < 0) {
        for (const int32_t item : items) {
            m_box.MoveItem(item, item - 1);
        }
    } else {
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
            m_box.MoveItem(*item, *item + 1);
        }
    }
    return true;
}

// The gap between two rows nearest to pos, clipped to the list.
int32_t ListReorder::GapAt(QPoint pos) const {
    const int rowHeight = m_box.RowHeight();
    const int64_t gap = static_cast<int64_t>(m_box.TopIndex()) +
                        (static_cast<int64_t>(pos.y()) + rowHeight / 2) / rowHeight -
                        (pos.y() < -rowHeight / 2 ? 1 : 0);
    return static_cast<int32_t>(std::clamp<int64_t>(gap, 0, m_document.Count()));
}

// While the pointer is within a row of the top or the bottom edge, a row at
// a time.
void ListReorder::ScrollNearEdge() {
    if (!m_dragging) {
        m_scroll.stop();
        return;
    }
    const int rowHeight = m_box.RowHeight();
    QScrollBar* bar = m_box.verticalScrollBar();
    if (m_pos.y() < rowHeight) {
        bar->setValue(bar->value() - 1);
    } else if (m_pos.y() > m_box.viewport()->height() - rowHeight) {
        bar->setValue(bar->value() + 1);
    } else {
        return;
    }
    Move(m_pos);
}
