// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Control/ListSelection.h"

#include "Platform/Document/ListDocument.h"
#include "Platform/Store/SelectionRuns.h"

#include <algorithm>
#include <limits>

namespace {

// A wParam or lParam index as the signed value the caller meant; values
// outside 32 bits become an index no list has.
int32_t IndexOf(std::intptr_t value) {
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

} // namespace

void ListSelection::SetStyle(uint32_t style) {
    const bool multiple = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    const uint32_t kinds = LBS_MULTIPLESEL | LBS_EXTENDEDSEL;
    if ((style & kinds) != (m_style & kinds)) {
        m_document.SetMultipleSelection(multiple);
    }
    m_style = style;
}

LRESULT ListSelection::SetSel(WPARAM wParam, LPARAM lParam) {
    const int32_t index = IndexOf(lParam);
    if (!Multiple() || (index != -1 && !m_document.IsValid(index))) {
        return LB_ERR;
    }
    const bool selected = wParam != 0;
    if (index == -1) {
        m_document.SetAllSelected(selected);
    } else {
        m_document.SetSelected(index, index, selected);
    }
    if (selected) {
        m_document.SetAnchor(index);
        if (index >= 0) {
            m_document.SetCaret(index);
        }
    }
    return 0;
}

LRESULT ListSelection::GetSel(WPARAM wParam) const {
    const int32_t index = IndexOf(static_cast<std::intptr_t>(wParam));
    if (!m_document.IsValid(index)) {
        return LB_ERR;
    }
    return m_document.IsSelected(index) ? 1 : 0;
}

LRESULT ListSelection::GetSelCount() const {
    return Multiple() ? m_document.SelectedCount() : LB_ERR;
}

LRESULT ListSelection::GetSelItems(WPARAM wParam, LPARAM lParam) const {
    if (!Multiple() || lParam == 0) {
        return LB_ERR;
    }
    const auto room = std::clamp<std::intptr_t>(static_cast<std::intptr_t>(wParam), 0,
                                                std::numeric_limits<int32_t>::max());
    int* out = reinterpret_cast<int*>(lParam);
    std::intptr_t written = 0;
    m_document.SelectedRuns().VisitSelected(0, [&](int32_t first, int32_t length) {
        for (int32_t i = 0; i < length && written < room; ++i) {
            out[written++] = first + i;
        }
        return written < room;
    });
    return written;
}

// Clipped to the list, as the classic control does: a range wholly outside
// it changes nothing and still answers 0; a range partly inside is cut to the
// items it covers.
LRESULT ListSelection::SelectRange(int64_t first, int64_t last, bool selected) {
    if (!Multiple()) {
        return LB_ERR;
    }
    const int64_t count = m_document.Count();
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, count - 1);
    if (first <= last) {
        m_document.SetSelected(static_cast<int32_t>(first), static_cast<int32_t>(last), selected);
    }
    return 0;
}

LRESULT ListSelection::SelItemRange(WPARAM wParam, LPARAM lParam) {
    const auto low = static_cast<int64_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
    const auto high = static_cast<int64_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
    return SelectRange(std::min(low, high), std::max(low, high), wParam != 0);
}

// Both ends are read as the full signed values the caller passed, so that an
// end beyond 32 bits is clipped as any end beyond the list is.
LRESULT ListSelection::SelItemRangeEx(WPARAM wParam, LPARAM lParam) {
    const auto first = static_cast<int64_t>(static_cast<std::intptr_t>(wParam));
    const auto last = static_cast<int64_t>(lParam);
    if (last >= first) {
        return SelectRange(first, last, true);
    }
    return SelectRange(last, first, false);
}

LRESULT ListSelection::SetAnchorIndex(WPARAM wParam) {
    const int32_t index = IndexOf(static_cast<std::intptr_t>(wParam));
    if (index != -1 && !m_document.IsValid(index)) {
        return LB_ERR;
    }
    m_document.SetAnchor(index);
    return 0;
}

LRESULT ListSelection::GetAnchorIndex() const {
    return m_document.Anchor();
}

void ListSelection::SelectFromAnchor(int32_t index) {
    const int32_t anchor = m_document.Anchor() >= 0 ? m_document.Anchor() : index;
    const int32_t first = std::min(anchor, index);
    const int32_t last = std::max(anchor, index);
    const int32_t count = m_document.Count();
    // One change block, so that the selection is announced once.
    m_document.BeginChange();
    if (first > 0) {
        m_document.SetSelected(0, first - 1, false);
    }
    if (last + 1 < count) {
        m_document.SetSelected(last + 1, count - 1, false);
    }
    m_document.SetSelected(first, last, true);
    m_document.EndChange();
}

void ListSelection::Click(int32_t index, Qt::KeyboardModifiers modifiers) {
    if (!Multiple() || !m_document.IsValid(index)) {
        return;
    }
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (!shift || !Extended()) {
        m_document.SetAnchor(index);
    }
    if (!Extended() || control) {
        m_document.SetSelected(index, index, !m_document.IsSelected(index));
    } else {
        SelectFromAnchor(index);
    }
    m_document.SetCaret(index);
}

void ListSelection::MoveTo(int32_t index, Qt::KeyboardModifiers modifiers) {
    if (!Multiple() || !m_document.IsValid(index)) {
        return;
    }
    if (Extended() && !modifiers.testFlag(Qt::ControlModifier)) {
        if (!modifiers.testFlag(Qt::ShiftModifier)) {
            m_document.SetAnchor(index);
        }
        SelectFromAnchor(index);
    }
    m_document.SetCaret(index);
}

void ListSelection::ToggleCaret() {
    const int32_t caret = m_document.Caret();
    if (!Multiple() || caret < 0) {
        return;
    }
    if (Extended()) {
        m_document.SetAnchor(caret);
    }
    m_document.SetSelected(caret, caret, !m_document.IsSelected(caret));
}

void ListSelection::SelectAll() {
    if (Multiple()) {
        m_document.SetAllSelected(true);
    }
}
