// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "ListExtension/ListExtensionExport.h"

#include "Platform/Form.h"
#include "Platform/ListBox.h"

#include <QByteArray>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AddedLines;
class ListFileReader;

class QFileDevice;

// A list extension bound to one ListBox. It keeps no copy of the items, the
// count or the selection: every value is asked of the control at the time of
// the call. It reaches the control through its list messages (SendMessageA on
// its handle) and, beyond them, only through these of its operations: Style
// (whether a load puts items in order), Clear (a clear in O(1)),
// Document().Visit (a save reads the texts many at a time), PrepareSearches
// (a duplicate removal and a checked load ready the search index), AddStrings
// (a load appends its lines a batch at a time), WatchItems (a cancelled
// load takes out exactly its own lines), MoveItem, ToolTipText and
// ShownText (ExtendToolTip), Parent and window() (HorizontalScroll, the
// yields of a removal), and ListChange (each long operation one undoable
// command). Unbound, or once the control is gone, reads return an empty
// text, 0 or -1 and every other operation does nothing.
// Failures of the few operations that compute (ExtendToolTip, RightClickMenu,
// HorizontalScroll) are thrown as exceptions derived from std::exception.
class LISTEXT_EXPORT clsLB {
public:
    // Binds the component to LBox, replacing any earlier control. Answers
    // whether LBox has a window handle; the control stays bound either way.
    bool BindList(ListBox* LBox);

    // The text of the selected item, or an empty text when none is selected.
    QString Text() const;

    // The text of item Index, read whole; an invalid index gives an empty text.
    QString List(int32_t Index) const;

    // The number of items.
    int32_t ListCount() const;

    // The selected index, or -1 when none is selected. On a list that
    // selects many (LBS_MULTIPLESEL, LBS_EXTENDEDSEL), the caret, and 0 while
    // the list has items but no caret yet, as LB_GETCURSEL answers.
    int32_t ListIndex() const;

    // Selects item Index, or nothing for -1; another invalid index changes
    // nothing.
    void ListIndex(int32_t Index);

    // Inserts Item at Index (-1, the default, appends, or on a list of
    // LBS_SORT puts it at its place in the order); later items move down.
    // With CheckForDuplicateEntry, nothing is inserted when an item equal to
    // Item apart from letter case exists. An Index above the count or below -1
    // inserts nothing.
    void AddItem(const QString& Item, int32_t Index = -1, bool CheckForDuplicateEntry = false);

    // Appends Items in order as one change, each as AddItem(Item, -1,
    // CheckForDuplicateEntry) appends it (checked against the items and
    // the earlier ones of Items), a batch at a time. It reports its progress
    // as the other long operations do (OnProgress: items passed of Items);
    // a cancel takes out again exactly the items it added. Returns true once
    // every item was added or left out, false when cancelled (Cancelled()) or
    // when memory ran out (ErrorString(); the items added so far stay).
    bool AddItems(const QStringList& Items, bool CheckForDuplicateEntry = false);

    // As AddItems, for the lines of Text, split at CR LF, LF or CR as they
    // come (a last line end ends the last line; text that is no valid UTF-16
    // splits alike), so that a text of millions of lines is never held as a
    // list. Done and Total count the characters of Text; a text without
    // lines adds nothing and answers true.
    bool AddLines(QStringView Text, bool CheckForDuplicateEntry = false);

    // Replaces item Index with Item: removes it, then inserts Item there. With
    // -1 or the count, removes nothing and appends; further out changes
    // nothing. The selection is not restored.
    void ModifyItem(int32_t Index, const QString& Item);

    // Moves item From so that it ends at index To, with its value, its
    // selection and its being the caret or the anchor, as one change named
    // "Move" (one undo step), in O(log n) and the length of its text. From
    // equal to To changes nothing and answers true; an invalid From or To, or
    // a sorted list (LBS_SORT), which keeps its order, changes nothing and
    // answers false.
    bool MoveItem(int32_t From, int32_t To);

    // Removes item Index; an invalid index changes nothing.
    void RemoveItem(int32_t Index);

    // Appends the lines of the text file FilePath to the list, one item per
    // non-blank line (blank: nothing but spaces). Lines end at a carriage
    // return, with a line feed right after it belonging to the same line end;
    // a lone line feed is text (unless LineFeedEndsLine()). A line holds its text up to any NUL
    // byte; a line that is not valid UTF-8 is read as Windows-1252. Without AllowDups a line is
    // skipped when an item equals its space-trimmed text apart from letter case. Answers true and
    // empties FilePath when the whole file was read; on failure (ErrorString() says why) the lines
    // added so far stay. What is not a regular file is refused. Memory running out ends the load as
    // a failure too.
    bool LoadListFromFile(QString& FilePath, bool AllowDups = true);

    // As above, for the file of the name the system knows it by (its bytes,
    // which need not be valid in the locale's encoding); the name is kept.
    bool LoadListFromFile(const QByteArray& NativePath, bool AllowDups = true);

    // Writes every item, followed by CR LF, to OutputFile as UTF-8. Without
    // AppendFile the file is replaced only once every line was written, so a
    // failure or a crash leaves an existing file as it was; a link is
    // followed, and an existing file keeps its permissions, and its owner and
    // group where the process may set them (else its group alone). With
    // AppendFile the lines follow the present content (a missing file is
    // created): when the file has one link and its owner and group can be
    // kept, through a temporary file that holds the old bytes and the new
    // lines and takes the file's place, so that a crash leaves the old bytes
    // or all of the new ones; otherwise in the file itself, which a failure
    // truncates back to its old size (a crash may leave part of the lines).
    // What is not a regular file when opened is refused, and a file swapped
    // for another during the save fails it, and so does a control deleted by
    // the progress handler. Returns whether it succeeded; ErrorString() says
    // why not.
    bool SaveListToFile(const QString& OutputFile, bool AppendFile = false);

    // Whether a load also ends a line at a lone line feed, as files written
    // on Linux end their lines (false at first: only a carriage return, with
    // a line feed right after it, ends a line). A save still ends each item
    // with CR LF, so that an item holding a line feed no longer loads back
    // whole while this is on.
    bool LineFeedEndsLine() const { return m_LineFeedEndsLine; }
    void LineFeedEndsLine(bool Ends) { m_LineFeedEndsLine = Ends; }

    // Sets the handler that long operations (LoadListFromFile, AddItems,
    // SaveListToFile, RemoveDuplicateEntries, RemoveSelected) call with how far they are:
    // Done out of Total (bytes of the file read for a load, items written for
    // a save, items passed for a removal; Total 0 when unknown). It is called
    // from the calling thread at least every 50 ms of work and once at the
    // end; returning false cancels the operation. A cancelled load takes out
    // again exactly the items it added, wherever other changes made during
    // its reports put them, and reports that too (RollingBack() is true
    // meanwhile: Done items taken out of Total, the answer ignored); only a
    // close of the control's shown window stops that, the rest of the load's
    // items staying, as the list is going away. A cancelled save leaves
    // the file as it was, and a cancelled removal keeps what it removed; each
    // then returns false, with Cancelled() true and ErrorString() empty. An
    // empty handler (the default) is never called.
    void OnProgress(std::function<bool(qint64 Done, qint64 Total)> Handler) {
        m_Progress = std::move(Handler);
    }

    // The handler OnProgress set, empty when none.
    const std::function<bool(qint64, qint64)>& ProgressHandler() const { return m_Progress; }

    // Whether the last load, save or duplicate removal was cancelled by the
    // progress handler.
    bool Cancelled() const { return m_Cancelled; }

    // Whether a cancelled load is taking its items out again, for a progress
    // handler that shows it.
    bool RollingBack() const { return m_RollingBack; }

    // The reason the last failed load or save gave, empty after a success.
    QString ErrorString() const { return m_ErrorString; }

    // With no button held (Button 0), sets the control's tooltip to the text
    // of the item under the pointer at X, Y (twips from the client area's
    // corner), or to the empty text where no item is. A held button changes
    // nothing.
    void ExtendToolTip(int16_t Button, float X, float Y);

    // The number of selected items of a list that selects many
    // (LBS_MULTIPLESEL or LBS_EXTENDEDSEL), in O(1); -1 for a list that
    // selects one item, or without a list.
    int32_t SelCount() const;

    // Whether item Index is selected, in every selection style; false for an
    // invalid index.
    bool Selected(int32_t Index) const;

    // Removes every selected item of a list that selects many, as one change
    // (one undo step), each in O(log n), and returns how many it removed. It
    // reports its progress as the other long operations do (OnProgress,
    // items removed of those selected); a cancel stops it at its next step
    // and keeps what it removed. A list that selects one item removes
    // nothing and returns 0.
    int32_t RemoveSelected();

    // Removes every item whose non-empty text, apart from letter case, a later
    // item holds at position 0, or an earlier one from position 1 on; empty
    // items stay. Unless FastLag, yields to the event loop after every step
    // (an event-loop pass at the first step and then once a millisecond,
    // TimeSlicedYield), and stops at a yield after which the control is gone
    // or its shown window was closed.
    void RemoveDuplicateEntries(bool FastLag = false);

    // Selects the item under the pointer at X, Y (twips) and opens PopMenu
    // at the pointer through MForm; where no item is, does nothing.
    void RightClickMenu(Form& MForm, QMenu& PopMenu, float X, float Y);

    // The last value set, false at first.
    bool HorizontalScroll() const { return m_HScroll; }

    // True gives the control a horizontal extent as wide as its item with the
    // most characters (the first of equals) plus one space, measured in the
    // parent window's font; false sets the extent to 0. Later changes to the
    // items do not change the extent.
    void HorizontalScroll(bool m_New_HScroll);

    // Removes all items.
    void Clear();

private:
    bool LoadLines(ListFileReader& reader, bool AllowDups);
    struct PendingLine;
    // Runs append, which adds lines and tells added where each went (ours
    // is true while the control makes the component's own changes); when it
    // was cancelled, takes them out again. Memory running out ends it as a
    // failure, the lines added so far staying.
    bool AppendCancellably(const std::function<bool(AddedLines&, bool&)>& append);
    // Appends the lines that next fills in, a batch at a time, each checked
    // against the items when checked, reporting done() of total between
    // batches; false when a line is too long or the handler cancels.
    bool AppendLines(const std::function<bool(PendingLine&)>& next, bool checked,
                     const std::function<qint64()>& done, qint64 total, AddedLines& added,
                     bool& ours);
    // Takes a cancelled operation's items out again, with its progress.
    // It stops when window, shown when the operation began, is closed.
    bool TakeOut(AddedLines& added, bool& ours, const QPointer<QWidget>& window, bool wasShown);
    // Whether the component still lives, for an operation that yields: each
    // component, a copy too, has its own.
    struct Lifetime {
        Lifetime() = default;
        Lifetime(const Lifetime&) : Lifetime() {}
        Lifetime& operator=(const Lifetime&) { return *this; }
        ~Lifetime() { *alive = false; }
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    };

    LRESULT Send(UINT Msg, WPARAM wParam, LPARAM lParam) const;
    void AppendItemBytes(int32_t index, std::string& out) const;
    // The bytes of item index read into buffer, which grows as needed and
    // never shrinks, followed by a NUL; empty for an invalid index.
    std::string_view ReadItemBytesInto(int32_t index, std::string& buffer) const;
    std::string ReadItemBytes(int32_t index) const;
    QString ReadItemText(int32_t index) const;
    int32_t ItemFromPointer(float X, float Y) const;
    bool WriteItems(QFileDevice& device);
    bool SaveTo(const QString& path, bool append);

    Lifetime m_Lifetime;
    QPointer<ListBox> m_LBox;
    // Calls m_Progress with how far an operation is; false to cancel.
    bool Report(qint64 Done, qint64 Total, bool Last);
    std::function<bool(qint64, qint64)> m_Progress;
    std::chrono::steady_clock::time_point m_Reported;
    bool m_Cancelled = false;
    bool m_RollingBack = false;
    bool m_HScroll = false;
    bool m_LineFeedEndsLine = false;
    QString m_ErrorString;
};
