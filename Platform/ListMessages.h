// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

// The numbered message interface of the list control. Every message goes to a
// control's window handle through SendMessageA (ListBox.h) and is answered at
// once.
// Texts travel as NUL-terminated UTF-8 (`const char*` or `char*` cast to
// LPARAM). Indexes in wParam are read as signed values, so -1 arrives as
// `WPARAM(-1)`. While an undo or redo of the list's journal puts items back
// (and reports its progress, which may run the event loop), every message
// that would insert or remove items answers LB_ERR and changes nothing, so
// that the history stays whole.

#include <cstdint>

using HWND = std::intptr_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// The return value of a message that failed: an invalid index or position, or no
// text where one is needed.
inline constexpr LRESULT LB_ERR = -1;

// The return value of an insert whose text is too long for the list to hold (4 GiB
// or more); nothing is inserted.
inline constexpr LRESULT LB_ERRSPACE = -2;

// Appends the text of lParam as the last item, or with LBS_SORT puts it at its
// place in the order; wParam is ignored. Answers the new item's index, LB_ERR for a null text, or
// LB_ERRSPACE for a text of 4 GiB or more; each failure inserts nothing.
inline constexpr UINT LB_ADDSTRING = 0x0180;

// Inserts the text of lParam as the item at position wParam (0 to the count;
// -1 appends); later items move down and nothing is sorted. Answers the new
// item's index, LB_ERR for another position or a null text, or LB_ERRSPACE
// for a text of 4 GiB or more; each failure inserts nothing.
inline constexpr UINT LB_INSERTSTRING = 0x0181;

// Removes the item at index wParam; lParam is ignored. Answers the remaining
// count, or LB_ERR for an invalid index, which changes nothing.
inline constexpr UINT LB_DELETESTRING = 0x0182;

// Removes every item, the selection and the caret; wParam and lParam are
// ignored. Answers 0 (LB_ERR during an undo or redo, see above).
inline constexpr UINT LB_RESETCONTENT = 0x0184;

// Selects the item at index wParam and scrolls it into view; -1 removes the
// selection. Answers the index, or LB_ERR for -1 and for an invalid index,
// which changes nothing. A list of LBS_MULTIPLESEL or LBS_EXTENDEDSEL answers
// LB_ERR and changes nothing.
inline constexpr UINT LB_SETCURSEL = 0x0186;

// Answers the index of the selected item, or LB_ERR (-1) when none is selected.
// A list of LBS_MULTIPLESEL or LBS_EXTENDEDSEL answers its caret, and 0 while
// it has items but no caret yet (LB_ERR when empty), as the classic control
// does; ListBox::currentRowChanged follows this answer.
inline constexpr UINT LB_GETCURSEL = 0x0188;

// Writes the text of item wParam and a NUL byte to the buffer of lParam, which
// must hold LB_GETTEXTLEN + 1 bytes. Answers the length written without the
// NUL, or LB_ERR for an invalid index or a null buffer, which writes nothing.
inline constexpr UINT LB_GETTEXT = 0x0189;

// Answers the length in bytes of item wParam's text without its NUL, or LB_ERR
// for an invalid index.
inline constexpr UINT LB_GETTEXTLEN = 0x018A;

// Answers the number of items; wParam and lParam are ignored.
inline constexpr UINT LB_GETCOUNT = 0x018B;

// Finds the first item whose text starts with the text of lParam, compared
// after the case folding of LB_FINDSTRINGEXACT, searching from the item after
// start index wParam to the last, then from item 0 up to the start index; a
// start of -1 or beyond the list searches from item 0. An empty text matches
// every item. Answers its index, or LB_ERR when none matches or the text is
// null. While a list of LBS_SORT in the C locale holds its items in order
// (from empty, until an LB_INSERTSTRING puts one out of order) it finds the
// item by binary search in O(log n) compares; otherwise it scans, as it does
// on a list sorted by a language, whose collation does not keep the texts
// that start alike together (Czech puts "ch" after "h").
inline constexpr UINT LB_FINDSTRING = 0x018F;

// Finds an item as LB_FINDSTRING does and selects it as LB_SETCURSEL does.
// Answers its index, or LB_ERR when none matches, the text is null or the list
// is of LBS_MULTIPLESEL or LBS_EXTENDEDSEL, which changes nothing.
inline constexpr UINT LB_SELECTSTRING = 0x018C;

// Answers the index of the first visible row (0 on an empty list); wParam and
// lParam are ignored.
inline constexpr UINT LB_GETTOPINDEX = 0x018E;

// Scrolls so that item wParam is the first visible row, or as near as the
// scroll range allows at the end of the list. Answers 0, or LB_ERR for an
// invalid index, which changes nothing.
inline constexpr UINT LB_SETTOPINDEX = 0x0197;

// Writes the rectangle of item wParam, in pixels of the client area, to the
// four 32-bit integers (left, top, right, bottom) that lParam points to; an
// item scrolled out of view lies outside the client area. Answers 0, or LB_ERR
// for an invalid index or a null pointer, which writes nothing.
inline constexpr UINT LB_GETITEMRECT = 0x0198;

// Answers the pointer-sized value of item wParam (0 until set), or LB_ERR for
// an invalid index. The value stays with its item when others come and go.
inline constexpr UINT LB_GETITEMDATA = 0x0199;

// Sets the value of item wParam to lParam. Answers 0, or LB_ERR for an invalid
// index (-1 included), which changes nothing.
inline constexpr UINT LB_SETITEMDATA = 0x019A;

// Makes item wParam the caret, the item that the focus frame marks, and
// scrolls it into view; the selection stays. Answers 0, or LB_ERR for an
// invalid index, which changes nothing.
inline constexpr UINT LB_SETCARETINDEX = 0x019E;

// Answers the index of the caret: the item last selected or made the caret;
// while there is none, the first visible row (0 on an empty list).
inline constexpr UINT LB_GETCARETINDEX = 0x019F;

// Answers the horizontal extent in pixels last set with
// LB_SETHORIZONTALEXTENT (0 at first).
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;

// Sets the horizontal extent to wParam pixels (0 switches it off): the control
// scrolls sideways over that width while it exceeds the visible width, and
// shows no horizontal scroll bar otherwise. Answers 0.
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;

// Answers the height of a row in pixels: the font's, or the one
// LB_SETITEMHEIGHT set.
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;

// Sets the height of every row to the low 16 bits of lParam, 1 to 255 pixels
// (wParam is ignored): rows are laid out, hit-tested (LB_ITEMFROMPOINT) and
// measured (LB_GETITEMRECT) at that height from then on, whatever the font.
// Answers 0, or LB_ERR for 0 in the low 16 bits or more than 255, which
// changes nothing.
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;

// Sets the count of a list that keeps no items of its own (LBS_NODATA), which
// this control has no style for: answers LB_ERR and changes nothing.
inline constexpr UINT LB_SETCOUNT = 0x01A7;

// Readies the list for wParam more items holding lParam bytes of text in all.
// Answers the number of items there is room for, the present ones included
// (the count plus wParam), or LB_ERRSPACE, changing nothing, for more items
// than a list holds or more than the machine's memory and swap could take.
// The store needs no room set aside: its arrays grow by remapping.
inline constexpr UINT LB_INITSTORAGE = 0x01A8;

// Answers the number of items in a column: the rows that fit wholly in the
// client area, at least 1, whatever the count.
inline constexpr UINT LB_GETLISTBOXINFO = 0x01B2;

// Finds the first item whose whole text equals the text of lParam after
// Unicode case folding, searching from the item after start index wParam to
// the last item, then from item 0 up to the start index itself; a start of -1
// or beyond the list searches from item 0. Answers its index, or LB_ERR when
// no item matches or the text is null. O(log n) through the search index;
// while 16,384 items or more appended since the last search lie beyond it,
// it scans them in O(n) and the index takes them in between event-loop
// passes (ListBox::PrepareSearches readies it at once, in parts).
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;

// Hit test of the point in lParam: x in the low 16 bits, y in the high 16
// bits, each a signed pixel offset from the client area's top-left corner.
// Inside the client area returns the index of the nearest item (the last one
// below the rows); outside returns the nearest shown index in the low 16 bits
// with 1 in the high 16 bits: the row beside the point, the top row above the
// client area, the last row shown (wholly or in part) below it. Lists of more
// than 65,536 items return the exact index inside and the item count outside,
// so an outside return value is never below the count. An empty list returns
// 0 inside and 0x10000 outside.
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

// The styles of a list control (ListBox::SetStyle), which may be combined.
// Without LBS_MULTIPLESEL or LBS_EXTENDEDSEL a list selects one item at a
// time. Changing the selection style removes the selection.
//
// LB_ADDSTRING puts an item where it belongs in the collation of the
// control's locale() (QWidget::locale(), the system's by default), letter case
// ignored; texts equal there go by the case folding of LB_FINDSTRINGEXACT and
// then their bytes, a new item after the items equal to it. In the C locale
// the order is the case folding's alone. LB_INSERTSTRING still inserts where
// it is told. Set on a list that already has items, it does not reorder them;
// a new locale reorders a list whose items are in order (ListBox::SortItems).
inline constexpr uint32_t LBS_SORT = 0x0002;
// A click or Space toggles the item under it; the arrow keys move only the
// caret.
inline constexpr uint32_t LBS_MULTIPLESEL = 0x0008;
// A click selects one item, Ctrl+click toggles one, Shift+click and the
// Shift+arrow, Page, Home and End keys select from the anchor to the item
// reached; Ctrl+arrows move the caret only, Ctrl+Space toggles the caret,
// Ctrl+A selects every item.
inline constexpr uint32_t LBS_EXTENDEDSEL = 0x0800;

// Selects (wParam TRUE) or deselects (FALSE) item lParam, or every item for
// lParam -1, in a list of LBS_MULTIPLESEL or LBS_EXTENDEDSEL; selecting makes
// lParam the anchor and the caret. Answers 0, or LB_ERR for another index or
// a list that selects one item, which changes nothing.
inline constexpr UINT LB_SETSEL = 0x0185;

// Answers 1 when item wParam is selected, 0 when it is not, or LB_ERR for an
// invalid index; in every style.
inline constexpr UINT LB_GETSEL = 0x0187;

// Answers the number of selected items, or LB_ERR for a list that selects one
// item; in O(1).
inline constexpr UINT LB_GETSELCOUNT = 0x0190;

// Writes the indexes of the selected items, in ascending order, to the int
// buffer of lParam, which holds wParam of them; answers how many it wrote.
// Answers LB_ERR for a null buffer or a list that selects one item, which
// writes nothing.
inline constexpr UINT LB_GETSELITEMS = 0x0191;

// Selects (wParam TRUE) or deselects (FALSE) the items from the low 16 bits
// of lParam to the high 16 bits, both included, taken as unsigned and the
// right way round, and clipped to the list; the anchor stays. Answers 0, or
// LB_ERR for a list that selects one item, which changes nothing.
inline constexpr UINT LB_SELITEMRANGE = 0x019B;

// Selects the items from wParam to lParam when lParam >= wParam, else
// deselects the items from lParam to wParam; both included, taken as signed
// values of the full width. A range partly inside the list is clipped to it; a
// range wholly outside (-1 to -1, for one) changes nothing. Answers 0, or
// LB_ERR for a list that selects one item, which changes nothing.
inline constexpr UINT LB_SELITEMRANGEEX = 0x0183;

// Makes item wParam the anchor, where a Shift+click or a Shift+arrow key
// starts its range, or none for -1; in every style. Answers 0, or LB_ERR for
// another index, which changes nothing.
inline constexpr UINT LB_SETANCHORINDEX = 0x019C;

// Answers the anchor's index, or LB_ERR while there is none: until a click, a
// key or LB_SETANCHORINDEX sets it, and once its item is removed.
inline constexpr UINT LB_GETANCHORINDEX = 0x019D;

// Where this control answers otherwise than the classic one, on purpose:
// - Texts are UTF-8, and the searches compare them by Unicode case folding,
//   not by the code page's letter case; the sorted order is the locale's
//   collation (QCollator), where the classic control asks CompareString.
// - LB_FINDSTRING and LB_SELECTSTRING on a list sorted by a language scan
//   the items: that order does not keep the texts that start alike together.
// - LB_ITEMFROMPOINT on a list of more than 65,536 items answers the exact
//   index inside the client area and the count outside it, since 16 bits
//   cannot hold the index.
// - LB_SELITEMRANGEEX reads its ends at their full width and clips them to
//   the list; a range wholly outside changes nothing.
// - LB_FINDSTRING and LB_SELECTSTRING match a prefix only, on a sorted list
//   too, where the classic control's search also takes "[abc]" for "abc" (for
//   the directory lists of LB_DIR, which this control does not make).
// - LB_SETITEMHEIGHT holds whatever the font; the classic control takes the
//   font's height again at WM_SETFONT.
// - LB_INITSTORAGE sets no room aside, as the store grows without copying.
// - While an undo or redo of the journal puts items back, the messages that
//   would insert or remove items answer LB_ERR.
