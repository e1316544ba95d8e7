// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <vector>

class ListBox;
class ListDocument;

// The moves of a list control's items by the user (ListBox::SetDragReorder):
// a drag of the pressed item, or on a list that selects many of the selected
// items in their order, to the gap between two rows that the pointer is
// nearest, and Alt+Up or Alt+Down by one row. Each move is one undoable
// command named "Move". The drag is the control's own press, move and release
// past QApplication::startDragDistance(), not a QDrag, so that it works the
// same on every platform plugin; near the top or the bottom edge the list
// scrolls, and Esc ends the drag without a move.
class ListReorder : public QObject {
public:
    ListReorder(ListBox& box, ListDocument& document);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    // A left press on row at pos. Returns true when the selection should
    // change only at the release, if no drag follows: a plain press on a
    // selected item.
    bool Press(int32_t row, QPoint pos, Qt::KeyboardModifiers modifiers);
    // The pointer moved with the left button held; returns whether a drag
    // runs.
    bool Move(QPoint pos);
    // The left button was released: ends a drag with its move and returns
    // true, or returns false when no drag ran.
    bool Release();
    // Esc: ends a drag without a move; returns whether one ran.
    bool Cancel();

    // The gap the items would go to, from 0 (before the first row) to the
    // count, or -1 while no drag runs: where the insertion mark is drawn.
    int32_t Gap() const { return m_dragging ? m_gap : -1; }

    // Moves the selected items (or the selected item) by one row, up for -1
    // and down for 1, keeping their order; false, moving nothing, when one of
    // them is already at that end or nothing is selected.
    bool MoveSelectedBy(int delta);

private:
    std::vector<int32_t> MovedItems() const;
    // Moves items, in ascending order, to stand together before gap.
    bool MoveTo(const std::vector<int32_t>& items, int32_t gap);
    int32_t GapAt(QPoint pos) const;
    void ScrollNearEdge();

    ListBox& m_box;
    ListDocument& m_document;
    bool m_enabled = false;
    bool m_pressed = false;
    bool m_dragging = false;
    int32_t m_pressedRow = -1;
    QPoint m_pressPos;
    QPoint m_pos;
    int32_t m_gap = -1;
    QTimer m_scroll;
};
