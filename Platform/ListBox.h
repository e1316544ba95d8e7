// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include "Platform/ListMessages.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ListDocument;
class ListJournal;
class ListReorder;
class ListSelection;
class QKeyEvent;

// A single-column list control that shows a list document and answers the
// list messages of ListMessages.h through its window handle. It selects one
// item at a time and keeps its items where they are put, unless SetStyle
// asks for many selected items or a sorted list. Rows are drawn one text
// line each, never elided or wrapped; only visible rows are
// painted, and repaints are coalesced to about 60 a second so that a list that
// changes at every step stays cheap to keep on screen. With the focus, a focus
// frame marks the caret item; typed letters select the next item that starts
// with them, and the Menu key or Shift+F10 asks for the context menu
// (contextMenuRequested) as a right click over the selected item does.
class LISTEXT_PLATFORM_EXPORT ListBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    // The control's window handle: greater than 0 while the control lives and
    // never reused by another control of the process.
    HWND hWnd() const { return m_hWnd; }

    // Removes all items and the selection (in O(1) with the journal on: the
    // items move into the journal, where an undo finds them). Returns false,
    // changing nothing, while an undo or redo puts items back, as every
    // message that would change the items then answers LB_ERR.
    bool Clear();

    // Whether the user may move items (false at first): a press on an item
    // and a move beyond QApplication::startDragDistance() drags it (on a list
    // that selects many, the selected items, in their order) to the gap
    // between two rows nearest the pointer, marked by a line, scrolling near
    // the top or the bottom edge; Esc ends the drag without a move, and the
    // release moves the items as one undoable command named "Move". Alt+Up
    // and Alt+Down move the selected items by one row. A plain press on a
    // selected item changes the selection only at the release, if no drag
    // followed. A sorted list (LBS_SORT) moves nothing.
    void SetDragReorder(bool On);
    bool DragReorder() const;

    // Moves item From so that it ends at index To, with its value, its
    // selection and its being the caret or the anchor, in O(log n) and the
    // length of its text; a ListChange around it names its undoable command
    // (clsLB::MoveItem's is "Move"). From equal to To changes nothing and
    // answers true; an invalid From or To, a sorted list (LBS_SORT), which
    // keeps its order, or an undo under way changes nothing and answers
    // false.
    bool MoveItem(int32_t From, int32_t To);

    // Moves the Count items from First on, in their order, so that they go
    // before the item at Before (Qt's destination row: the count puts them
    // at the end), as MoveItem moves one, in O(Count log n). Before inside
    // the run or just after it changes nothing and answers true; a run or a
    // Before outside the list, a sorted list or an undo under way changes
    // nothing and answers false.
    bool MoveItems(int32_t First, int32_t Count, int32_t Before);

    // Replaces the text of item Index with Text, keeping its value, its
    // selection and its being the caret or the anchor, in O(log n); a
    // ListChange around it names its command. False, changing nothing, for
    // an invalid index, a text longer than an item holds or an undo under way.
    bool ReplaceItem(int32_t Index, std::string_view Text);

    // Told of each insert and removal of items as it is made, whatever makes
    // it: Count items inserted from First on (Count > 0), or -Count items
    // removed from First on (a clear tells all of them); an undo or redo is
    // told once, at its end, with Count 0 (any item may have changed), and
    // none runs while a change is open. For a long operation
    // that must know where its items went while others change the list. Sets
    // Watcher, or none for an empty function, and returns the one set
    // before, which the new one should pass each change on to.
    using ItemWatcher = std::function<void(int32_t First, int32_t Count)>;
    ItemWatcher WatchItems(ItemWatcher Watcher);

    // A line for AddStrings: the text to add and, for a checked batch, the
    // text that leaves the line out when an item holds it. Each is taken
    // whole and holds no NUL: a caller cuts a text at its first NUL, where a
    // message's C string ends (ListFileReader's lines come cut).
    struct AddedLine {
        std::string_view Text;
        std::string_view Check;
    };

    // Appends Lines in order, each as LB_ADDSTRING appends its text (at the
    // end, or at its place on a list of LBS_SORT). With Checked, a line is
    // left out when an item holds its Check text apart from letter case, as
    // LB_FINDSTRINGEXACT finds it, the batch's lines added before it
    // included; the searches of the batch wait for memory side by side.
    // Sets Places to where each line went, -1 for a line left out; a line
    // longer than an item can hold ends the batch with LB_ERRSPACE as its
    // place, the lines after it not added. Without LBS_SORT the lines added
    // are one run: announced as one insert and recorded as one step.
    void AddStrings(const std::vector<AddedLine>& Lines, bool Checked,
                    std::vector<LRESULT>& Places);

    // Readies the control for a run of LB_FINDSTRINGEXACT searches that
    // would otherwise build its search index in one of them, or scan the
    // items beyond the index in each: builds the index a part at a time,
    // calling Report between the parts. OfItemTexts says that each search
    // is for the text of an item just read, from the first item on, as a
    // duplicate removal searches: those need no index until one of them
    // scans beyond it (as one for the first item's text does while a later
    // item holds it), so the caller readies them again as they go, after
    // each search for the first item's text at least, at no cost until
    // then. Returns true once the index is ready, false when Report
    // returned false (the index then built as far as it got). Changes
    // nothing that can be seen.
    bool PrepareSearches(bool OfItemTexts, const std::function<bool()>& Report);

    // Between BeginChange and its EndChange (nested pairs count as one), the
    // control's changes are announced at the last EndChange, in one signal
    // (the range inserted or removed where they make one, else a reset), and
    // no work between passes runs. An EndChange without a BeginChange does
    // nothing. ListChange pairs them.
    void BeginChange();
    void EndChange();

    // Sets the control's tooltip, which QWidget::toolTip() reads back. It is
    // shown as plain text; a shown tooltip follows the new text at once, and
    // an empty text hides it.
    void ToolTipText(const QString& Text);

    // Puts the items in the list's order, the one LBS_SORT keeps (the
    // collation of the control's locale(), letter case ignored; the case
    // folding's in the C locale), equal ones as they stood, with their
    // values and selection, as one undoable command named "Sort", in
    // O(n log n) compares and a copy of the texts. Report is called with
    // Done parts of Total between the parts of the work and once at its end,
    // so that a program can show its progress and run its event loop; while
    // the items are sorted aside, a false answer cancels and changes
    // nothing; once they go back, the answer is ignored. False for a cancel,
    // an empty list or while an undo or redo puts items back. A sorted list
    // whose items are in order does this itself when its locale changes,
    // reporting to the handler OnProgress set.
    bool SortItems(const std::function<bool(qint64 Done, qint64 Total)>& Report = {});

    // Sets the handler of the control's own long work, the re-sort of a
    // sorted list when its locale changes (SortItems), or none for an empty
    // function (the default: the work runs to its end without reports).
    void OnProgress(std::function<bool(qint64 Done, qint64 Total)> Handler);

    // The style bits (LBS_SORT, LBS_MULTIPLESEL, LBS_EXTENDEDSEL of
    // ListMessages.h) last set, 0 at first.
    uint32_t Style() const;

    // Sets the style bits. A change of the selection style removes the
    // selection; LBS_SORT sorts the items added later with LB_ADDSTRING and
    // leaves the present ones where they are.
    void SetStyle(uint32_t Style);

    // The window that holds the control, or nullptr when it stands alone.
    QWidget* Parent() const;

    // Returns the result of the list message Msg (see ListMessages.h); an
    // unknown message returns 0.
    LRESULT HandleMessage(UINT Msg, WPARAM wParam, LPARAM lParam);

    // The live control with handle hWnd, or nullptr when none has it.
    static ListBox* FromHandle(HWND hWnd);

    // The index of the first visible row (0 on an empty list).
    int32_t TopIndex() const;

    // The height of a row in pixels.
    int RowHeight() const;

    // How many whole rows the viewport shows, at least 1.
    int FullRows() const;

    // The rectangle of row index in viewport coordinates, whether the row is
    // visible or not.
    QRect ItemRect(int32_t index) const;

    // The row that the focus frame marks: the caret, or the first visible row
    // while there is none.
    int32_t FocusRow() const;

    // The text of item index as far as a screen could show it in font
    // (Screen::Screenful), read and converted only that far, so that its cost
    // does not grow with the item; empty for an invalid index.
    QString ShownText(int32_t index, const QFont& font) const;

    // The items, the selection and the caret that the control shows, for
    // reading.
    const ListDocument& Document() const;

    // Switches the undo journal on or off (off at first). While it is on,
    // every change to the items is recorded in it, however it comes; off, the
    // control keeps no history and costs nothing more. Switching it off drops
    // the history.
    void SetJournal(bool On);

    // The journal, or nullptr while it is off.
    ListJournal* Journal() const { return m_journal.get(); }

    // Checks the item store's internal invariants, in O(n), for tests; says
    // what is wrong in Why.
    bool CheckInvariants(std::string* Why = nullptr) const;

    // A number that grows with every change of the items or the selection, so
    // that a display can tell that nothing changed without reading the list.
    quint64 ChangeCount() const;

signals:
    // Mouse events over the client area. Button is the button pressed or
    // released (1 left, 2 right, 4 middle) or, for a move, the buttons held;
    // Shift the modifiers (1 Shift, 2 Ctrl, 4 Alt); X and Y the position in
    // twips from the client area's top-left corner.
    void MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void MouseUp(int16_t Button, int16_t Shift, float X, float Y);

    // The answer of LB_GETCURSEL changed to row (-1 for none), by any means:
    // a message, a click, a key, or items coming and going before it. In a
    // list that selects many items, that is the caret.
    void currentRowChanged(int row);

    // The Count items from First on are about to move before the item at
    // Before (MoveItems, MoveItem, a drag, Alt+Up or Alt+Down), and have
    // moved: between the two the list removes and inserts them, which
    // ListItemModel tells its views as one move of the run.
    void itemsAboutToMove(int First, int Count, int Before);
    void itemsMoved(int First, int Count, int Before);

    // Which items are selected changed: once for each message, click, key or
    // change, however many items it touched; not when selected items only
    // move.
    void selectionChanged();

    // The item at row was double-clicked, or Enter was pressed on it.
    void activated(int row);

    // The Menu key or Shift+F10 asks for the context menu at Pos, the centre
    // of the selected row in the control's coordinates, as
    // QWidget::customContextMenuRequested does. MouseDown and MouseUp of the
    // right button at that place follow, as for a right click.
    void contextMenuRequested(const QPoint& Pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    LRESULT GetCurSel() const;
    LRESULT SetCurSel(WPARAM wParam);
    LRESULT SetItemHeight(LPARAM lParam);
    LRESULT InitStorage(WPARAM wParam, LPARAM lParam) const;
    LRESULT GetTextLen(WPARAM wParam) const;
    LRESULT GetText(WPARAM wParam, LPARAM lParam) const;
    LRESULT FindStringExact(WPARAM wParam, LPARAM lParam) const;
    LRESULT InsertString(int32_t position, LPARAM lParam, bool add = false);
    LRESULT InsertText(int32_t position, std::string_view value, bool add);
    LRESULT DeleteString(WPARAM wParam);
    LRESULT ResetContent();
    LRESULT FindString(WPARAM wParam, LPARAM lParam) const;
    LRESULT SelectString(WPARAM wParam, LPARAM lParam);
    LRESULT SetTopIndex(WPARAM wParam);
    LRESULT GetItemRect(WPARAM wParam, LPARAM lParam) const;
    LRESULT GetItemData(WPARAM wParam) const;
    LRESULT SetItemData(WPARAM wParam, LPARAM lParam);
    LRESULT SetCaretIndex(WPARAM wParam);
    LRESULT ItemFromPoint(LPARAM lParam) const;
    LRESULT SetHorizontalExtent(WPARAM wParam);

    void SetSelection(int32_t index);
    void MoveOne(int32_t From, int32_t To);
    void Reinsert(int32_t From, int32_t To, const std::string& text);
    // A left click on row, as a press makes it.
    void Click(int32_t row, Qt::KeyboardModifiers modifiers);
    int32_t CurrentRow() const;
    int32_t CurSel() const;
    void UseLocaleOrder();
    LRESULT Selected(LRESULT answer, int32_t shown);
    bool MultipleSelectionKey(QKeyEvent* event);
    void ItemsChanged();
    void Reset();
    void NoteSelection();
    void AnnounceSelection();
    void Refresh();
    void TypeAhead(const QString& typed);
    void SearchTyped();
    void RequestContextMenu();
    void EnsureVisible(int32_t index);
    void UpdateScrollBars();
    void ScheduleRefresh();
    void ShowToolTip(const QPoint& globalPos);
    void EmitMouse(void (ListBox::*signal)(int16_t, int16_t, float, float), int16_t button,
                   QMouseEvent* event);

    std::unique_ptr<ListDocument> m_document;
    std::unique_ptr<ListSelection> m_selection;
    std::unique_ptr<ListReorder> m_reorder;
    // The row a press left to click at its release, -1 for none.
    int32_t m_clickAtRelease = -1;
    std::unique_ptr<ListJournal> m_journal;
    HWND m_hWnd;
    int m_extent = 0;
    std::function<bool(qint64, qint64)> m_progress;
    // The row height LB_SETITEMHEIGHT set, 0 for the font's.
    int m_itemHeight = 0;
    bool m_tipShown = false;
    QPoint m_tipPos;
    QTimer m_refresh;
    int32_t m_reportedRow = -1;
    int32_t m_announcedRow = -1;
    bool m_itemsAnnounced = true;
    QString m_typed;
    QElapsedTimer m_typedAt;
    // Repeats of one letter typed since the last search, each a step to the
    // next item that starts with it; 0 when the prefix typed is longer.
    int m_letterSteps = 0;
    bool m_searchQueued = false;
};

// Sends message Msg to the list control with handle hWnd and returns its
// answer. A handle that names no live control returns 0 and changes nothing;
// an unknown message returns 0.
LISTEXT_PLATFORM_EXPORT LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
