// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/ListMessages.h"

#include <Qt>

#include <cstdint>

class ListDocument;

// What the selection messages, clicks and keys do to a list document's
// selection in each selection style (LBS_MULTIPLESEL, LBS_EXTENDEDSEL or
// neither): the rules, apart from the control that shows the result. Every
// operation costs O(log n), a range O(log n) plus the runs it replaces.
class ListSelection {
public:
    explicit ListSelection(ListDocument& document) : m_document(document) {}

    // The style bits last set (0 at first).
    uint32_t Style() const { return m_style; }

    // Sets the style bits; a change of the selection style removes the
    // selection and the anchor's meaning stays.
    void SetStyle(uint32_t style);

    // Whether the list selects many items: LBS_MULTIPLESEL or LBS_EXTENDEDSEL.
    bool Multiple() const { return (m_style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

    // Whether the list is of LBS_EXTENDEDSEL.
    bool Extended() const { return (m_style & LBS_EXTENDEDSEL) != 0; }

    // The answers of LB_SETSEL, LB_GETSEL, LB_GETSELCOUNT, LB_GETSELITEMS,
    // LB_SELITEMRANGE, LB_SELITEMRANGEEX, LB_SETANCHORINDEX and
    // LB_GETANCHORINDEX (ListMessages.h).
    LRESULT SetSel(WPARAM wParam, LPARAM lParam);
    LRESULT GetSel(WPARAM wParam) const;
    LRESULT GetSelCount() const;
    LRESULT GetSelItems(WPARAM wParam, LPARAM lParam) const;
    LRESULT SelItemRange(WPARAM wParam, LPARAM lParam);
    LRESULT SelItemRangeEx(WPARAM wParam, LPARAM lParam);
    LRESULT SetAnchorIndex(WPARAM wParam);
    LRESULT GetAnchorIndex() const;

    // A click on item index with the keyboard modifiers held, in a list that
    // selects many items: toggles it (LBS_MULTIPLESEL, Ctrl with
    // LBS_EXTENDEDSEL), extends from the anchor (Shift) or selects it alone,
    // and makes it the caret. An invalid index changes nothing.
    void Click(int32_t index, Qt::KeyboardModifiers modifiers);

    // A key that moves the caret to item index, in a list that selects many
    // items: LBS_EXTENDEDSEL selects it alone, or from the anchor with Shift,
    // and only moves the caret with Ctrl; LBS_MULTIPLESEL only moves the
    // caret. An invalid index changes nothing.
    void MoveTo(int32_t index, Qt::KeyboardModifiers modifiers);

    // Space on the caret (Ctrl+Space with LBS_EXTENDEDSEL): toggles it and,
    // with LBS_EXTENDEDSEL, makes it the anchor. Nothing without a caret.
    void ToggleCaret();

    // Selects every item of a list that selects many; nothing otherwise.
    void SelectAll();

private:
    // The range from the anchor (or index, without one) to index, alone.
    void SelectFromAnchor(int32_t index);
    // Selects or deselects first..last, clipped to the list.
    LRESULT SelectRange(int64_t first, int64_t last, bool selected);

    ListDocument& m_document;
    uint32_t m_style = 0;
};
