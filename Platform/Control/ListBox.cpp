// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/ListBox.h"

#include "Platform/Classic/CodePage.h"
#include "Platform/Classic/Screen.h"
#include "Platform/Control/HandleRegistry.h"
#include "Platform/Control/ListBoxAccessible.h"
#include "Platform/Control/ListReorder.h"
#include "Platform/Control/ListSelection.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/ListJournal.h"
#include "Platform/Store/CaseFolding.h"
#include "Platform/Store/StoreTuning.h"

#include <QAccessible>
#include <QApplication>
#include <QCollator>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <sys/sysinfo.h>
#include <utility>
#include <vector>

namespace {

// Repaints of a changing list are held back this long, so that a caller that
// changes the list and yields at every step pays for at most ~60 repaints a
// second.
constexpr int kRefreshMs = 16;

// Reads a wParam index as the signed value the caller meant (-1 arrives as
// WPARAM(-1)); values outside 32 bits become an index no list has.
int32_t IndexOf(WPARAM wParam) {
    const auto value = static_cast<std::intptr_t>(wParam);
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// The C string that an lParam points to.
std::string_view TextOf(LPARAM lParam) {
    return std::string_view(reinterpret_cast<const char*>(lParam));
}

// The start of text that holds at least the given number of characters, or
// all of it: a character takes at most four bytes, so four bytes a character
// are enough, cut at a character boundary. Showing a huge item then costs
// what its shown part costs.
std::string_view LeadingCharacters(std::string_view text, size_t characters) {
    const size_t most = characters * 4;
    if (text.size() <= most) {
        return text;
    }
    size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}

// The start of text that can show within width pixels: no character is
// narrower than a pixel, so no more than width characters can.
std::string_view VisiblePrefix(std::string_view text, int width) {
    return LeadingCharacters(text, static_cast<size_t>(std::max(width, 0)) + 1);
}

// Text as a tooltip shows it: at most a screenful, in lines broken only where
// a line would be wider than the screen, as plain text (markup shown as it is)
// that the tooltip does not wrap again.
QString ToolTipHtml(const QString& text, int screenWidth) {
    const QFont font = QToolTip::font();
    QString shown = Screen::Screenful(text, font);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Room for the tooltip's frame and margins.
        line.setLineWidth(std::max(100, screenWidth - 32));
        QString part = shown.mid(line.textStart(), line.textLength());
        if (part.endsWith(QChar::LineSeparator)) {
            part.chop(1);
        }
        lines << part.toHtmlEscaped();
    }
    layout.endLayout();
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

int16_t ButtonsOf(Qt::MouseButtons buttons) {
    int16_t result = 0;
    if (buttons & Qt::LeftButton) {
        result |= 1;
    }
    if (buttons & Qt::RightButton) {
        result |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        result |= 4;
    }
    return result;
}

int16_t ShiftOf(Qt::KeyboardModifiers modifiers) {
    int16_t result = 0;
    if (modifiers & Qt::ShiftModifier) {
        result |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        result |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        result |= 4;
    }
    return result;
}

} // namespace

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    ListBox* box = ListBox::FromHandle(hWnd);
    if (box == nullptr) {
        return 0;
    }
    return box->HandleMessage(Msg, wParam, lParam);
}

ListBox::ListBox(QWidget* parent)
    : QAbstractScrollArea(parent), m_document(std::make_unique<ListDocument>()),
      m_selection(std::make_unique<ListSelection>(*m_document)),
      m_reorder(std::make_unique<ListReorder>(*this, *m_document)),
      m_hWnd(HandleRegistry::Add(this)) {
    // The control makes every insert, removal and clear itself and shows it
    // at once; the journal's undo and redo arrive as a reset.
    connect(m_document.get(), &ListDocument::reset, this, &ListBox::Reset);
    connect(m_document.get(), &ListDocument::selectionChanged, this, [this] {
        // A list that selects many tells a screen reader that its selection
        // changed within, once, rather than an event for each item.
        if (m_selection->Multiple() && QAccessible::isActive()) {
            QAccessibleEvent within(this, QAccessible::SelectionWithin);
            QAccessible::updateAccessibility(&within);
        }
        emit selectionChanged();
    });
    ListBoxAccessible::InstallFactory();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &ListBox::Refresh);
}

ListBox::~ListBox() {
    m_journal.reset();
    HandleRegistry::Remove(m_hWnd);
}

void ListBox::SetJournal(bool On) {
    if (On && !m_journal) {
        m_journal = std::make_unique<ListJournal>(*m_document);
    } else if (!On) {
        m_journal.reset();
    }
}

bool ListBox::CheckInvariants(std::string* Why) const {
    return m_document->CheckInvariants(Why);
}

quint64 ListBox::ChangeCount() const {
    return m_document->ChangeCount();
}

const ListDocument& ListBox::Document() const {
    return *m_document;
}

ListBox* ListBox::FromHandle(HWND hWnd) {
    return HandleRegistry::Find(hWnd);
}

bool ListBox::Clear() {
    if (!m_document->Clear()) {
        return false;
    }
    Reset();
    return true;
}

void ListBox::SetDragReorder(bool On) {
    m_reorder->SetEnabled(On);
}

bool ListBox::DragReorder() const {
    return m_reorder->Enabled();
}

bool ListBox::MoveItem(int32_t From, int32_t To) {
    const int32_t count = m_document->Count();
    if (From < 0 || From >= count || To < 0 || To >= count) {
        return false;
    }
    return MoveItems(From, 1, To > From ? To + 1 : To);
}

bool ListBox::MoveItems(int32_t First, int32_t Count, int32_t Before) {
    const int32_t count = m_document->Count();
    if (First < 0 || Count < 1 || First > count - Count || Before < 0 || Before > count ||
        (Style() & LBS_SORT) != 0 || m_document->Restoring()) {
        return false;
    }
    if (Before >= First && Before <= First + Count) {
        // Into the run itself, or to where it already is: nothing moves.
        return true;
    }
    emit itemsAboutToMove(First, Count, Before);
    for (int32_t k = 0; k < Count; ++k) {
        if (Before > First) {
            MoveOne(First, Before - 1);
        } else {
            MoveOne(First + k, Before + k);
        }
    }
    emit itemsMoved(First, Count, Before);
    return true;
}

bool ListBox::ReplaceItem(int32_t Index, std::string_view Text) {
    if (!m_document->IsValid(Index) || Text.size() > ListDocument::kMaxText ||
        m_document->Restoring()) {
        return false;
    }
    Reinsert(Index, Index, std::string(Text));
    return true;
}

// One item from From to To, with what goes with it; the caller checked both.
void ListBox::MoveOne(int32_t From, int32_t To) {
    Reinsert(From, To, std::string(m_document->Text(From)));
}

// Takes item From out and puts text in at To, with the item's value, its
// selection and its being the caret or the anchor.
void ListBox::Reinsert(int32_t From, int32_t To, const std::string& text) {
    const intptr_t value = m_document->Data(From);
    const bool selected = m_document->IsSelected(From);
    const bool caret = m_document->Caret() == From;
    const bool anchor = m_document->Anchor() == From;
    const auto to = static_cast<WPARAM>(To);
    HandleMessage(LB_DELETESTRING, static_cast<WPARAM>(From), 0);
    HandleMessage(LB_INSERTSTRING, to, reinterpret_cast<LPARAM>(text.c_str()));
    HandleMessage(LB_SETITEMDATA, to, value);
    if (selected && m_selection->Multiple()) {
        // Without moving the caret or the anchor.
        HandleMessage(LB_SELITEMRANGEEX, to, To);
    } else if (selected) {
        HandleMessage(LB_SETCURSEL, to, 0);
    }
    if (caret) {
        HandleMessage(LB_SETCARETINDEX, to, 0);
    }
    if (anchor) {
        HandleMessage(LB_SETANCHORINDEX, to, 0);
    }
}

ListBox::ItemWatcher ListBox::WatchItems(ItemWatcher Watcher) {
    return m_document->Watch(std::move(Watcher));
}

void ListBox::AddStrings(const std::vector<AddedLine>& Lines, bool Checked,
                         std::vector<LRESULT>& Places) {
    Places.clear();
    // The lines go after the last item as one run of the document's, or each
    // at its place in a sorted list.
    std::vector<std::string_view> texts;
    std::vector<std::string_view> checks;
    texts.reserve(Lines.size());
    checks.reserve(Checked ? Lines.size() : 0);
    for (const AddedLine& line : Lines) {
        Q_ASSERT(line.Text.find('\0') == std::string_view::npos &&
                 line.Check.find('\0') == std::string_view::npos);
        texts.push_back(line.Text);
        if (Checked) {
            checks.push_back(line.Check);
        }
    }
    std::vector<int32_t> places;
    const size_t taken = m_document->Append(texts, Checked ? &checks : nullptr, places,
                                            (m_selection->Style() & LBS_SORT) != 0);
    Places.reserve(places.size() + 1);
    bool added = false;
    for (const int32_t place : places) {
        Places.push_back(place == ListDocument::kNotAdded ? LB_ERR : place);
        added = added || place >= 0;
    }
    if (taken < Lines.size()) {
        Places.push_back(LB_ERRSPACE);
    }
    if (added) {
        ItemsChanged();
    }
}

bool ListBox::PrepareSearches(bool OfItemTexts, const std::function<bool()>& Report) {
    while (!m_document->PrepareSearches(OfItemTexts, StoreTuning::Current().indexStepsPerPass)) {
        if (!Report()) {
            return false;
        }
    }
    return true;
}

void ListBox::BeginChange() {
    m_document->BeginChange();
}

void ListBox::EndChange() {
    m_document->EndChange();
}

// Items came or went, which may have moved the selection.
void ListBox::ItemsChanged() {
    m_itemsAnnounced = false;
    ScheduleRefresh();
    NoteSelection();
}

// All the items may have changed, by a clear or by an undo or redo, which
// brings its selection into view.
void ListBox::Reset() {
    ItemsChanged();
    const int32_t selected = CurrentRow();
    if (selected >= 0) {
        EnsureVisible(selected);
    }
}

int32_t ListBox::CurrentRow() const {
    return m_selection->Multiple() ? m_document->Caret() : m_document->Selection();
}

// LB_GETCURSEL's answer: the selected item, or on a list that selects many
// the caret, and item 0 while a list that has items has no caret yet, as the
// classic control answers.
int32_t ListBox::CurSel() const {
    if (!m_selection->Multiple()) {
        return m_document->Selection();
    }
    const int32_t caret = m_document->Caret();
    return caret >= 0 || m_document->Count() == 0 ? caret : 0;
}

void ListBox::NoteSelection() {
    const int32_t row = CurSel();
    if (row != m_reportedRow) {
        m_reportedRow = row;
        emit currentRowChanged(row);
    }
}

void ListBox::AnnounceSelection() {
    const int32_t row = CurrentRow();
    m_announcedRow = row;
    if (!QAccessible::isActive()) {
        return;
    }
    if (row >= 0) {
        // In a list that selects many, the row is the caret, and the
        // selection's change is one SelectionWithin of its own.
        if (!m_selection->Multiple()) {
            QAccessibleEvent selection(this, QAccessible::Selection);
            selection.setChild(row);
            QAccessible::updateAccessibility(&selection);
        }
        if (hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(row);
            QAccessible::updateAccessibility(&focus);
        }
    }
    // No value change: the list has no value interface that could answer
    // for one, and the bridge warns at each. Its Value text follows the
    // selection all the same.
}

// Items that came and go since the last refresh are announced as one model
// reset, and a selection they moved as one selection event, at the pace of the
// repaints, so that a list changed at every step pays nothing per step.
void ListBox::Refresh() {
    UpdateScrollBars();
    viewport()->update();
    if (!m_itemsAnnounced) {
        m_itemsAnnounced = true;
        if (QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent reset(this,
                                                   QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&reset);
        }
    }
    if (CurrentRow() != m_announcedRow) {
        AnnounceSelection();
    }
}

QString ListBox::ShownText(int32_t index, const QFont& font) const {
    if (!m_document->IsValid(index)) {
        return QString();
    }
    // A screenful and one character more tell whether the text is cut.
    const auto shown = static_cast<size_t>(Screen::ScreenfulOfCharacters(font)) + 1;
    return Screen::Screenful(FromCodePage(LeadingCharacters(m_document->Text(index), shown)), font);
}

void ListBox::ToolTipText(const QString& Text) {
    setToolTip(Text);
    if (m_tipShown && QToolTip::isVisible()) {
        ShowToolTip(m_tipPos);
    }
}

QWidget* ListBox::Parent() const {
    QWidget* parent = parentWidget();
    return parent != nullptr ? parent->window() : nullptr;
}

int ListBox::RowHeight() const {
    return m_itemHeight > 0 ? m_itemHeight : std::max(1, fontMetrics().height());
}

int ListBox::FullRows() const {
    return std::max(1, viewport()->height() / RowHeight());
}

QRect ListBox::ItemRect(int32_t index) const {
    const int rowHeight = RowHeight();
    const int64_t top = (static_cast<int64_t>(index) - TopIndex()) * rowHeight;
    const auto y = static_cast<int>(std::clamp<int64_t>(top, std::numeric_limits<int>::min() / 2,
                                                        std::numeric_limits<int>::max() / 2));
    return QRect(0, y, viewport()->width(), rowHeight);
}

int32_t ListBox::FocusRow() const {
    const int32_t caret = m_document->Caret();
    return m_document->IsValid(caret) ? caret : TopIndex();
}

int32_t ListBox::TopIndex() const {
    const int32_t count = m_document->Count();
    return std::clamp(verticalScrollBar()->value(), 0, std::max(0, count - 1));
}

LRESULT ListBox::HandleMessage(UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
    case LB_GETCOUNT:
        return m_document->Count();
    case LB_GETCURSEL:
        return GetCurSel();
    case LB_SETCURSEL:
        return SetCurSel(wParam);
    case LB_GETTEXTLEN:
        return GetTextLen(wParam);
    case LB_GETTEXT:
        return GetText(wParam, lParam);
    case LB_FINDSTRINGEXACT:
        return FindStringExact(wParam, lParam);
    case LB_ADDSTRING:
        return InsertString(-1, lParam, true);
    case LB_INSERTSTRING:
        return InsertString(IndexOf(wParam), lParam);
    case LB_DELETESTRING:
        return DeleteString(wParam);
    case LB_RESETCONTENT:
        return ResetContent();
    case LB_FINDSTRING:
        return FindString(wParam, lParam);
    case LB_SELECTSTRING:
        return SelectString(wParam, lParam);
    case LB_GETTOPINDEX:
        return TopIndex();
    case LB_SETTOPINDEX:
        return SetTopIndex(wParam);
    case LB_GETITEMRECT:
        return GetItemRect(wParam, lParam);
    case LB_GETITEMDATA:
        return GetItemData(wParam);
    case LB_SETITEMDATA:
        return SetItemData(wParam, lParam);
    case LB_GETCARETINDEX:
        return FocusRow();
    case LB_SETCARETINDEX:
        return SetCaretIndex(wParam);
    case LB_ITEMFROMPOINT:
        return ItemFromPoint(lParam);
    case LB_SETHORIZONTALEXTENT:
        return SetHorizontalExtent(wParam);
    case LB_GETHORIZONTALEXTENT:
        return m_extent;
    case LB_SETSEL:
        return Selected(m_selection->SetSel(wParam, lParam), -1);
    case LB_GETSEL:
        return m_selection->GetSel(wParam);
    case LB_GETSELCOUNT:
        return m_selection->GetSelCount();
    case LB_GETSELITEMS:
        return m_selection->GetSelItems(wParam, lParam);
    case LB_SELITEMRANGE:
        return Selected(m_selection->SelItemRange(wParam, lParam), -1);
    case LB_SELITEMRANGEEX:
        return Selected(m_selection->SelItemRangeEx(wParam, lParam), -1);
    case LB_SETANCHORINDEX:
        return m_selection->SetAnchorIndex(wParam);
    case LB_GETANCHORINDEX:
        return m_selection->GetAnchorIndex();
    case LB_GETITEMHEIGHT:
        return RowHeight();
    case LB_SETITEMHEIGHT:
        return SetItemHeight(lParam);
    case LB_SETCOUNT:
        // Only a list without items of its own (LBS_NODATA) takes a count.
        return LB_ERR;
    case LB_INITSTORAGE:
        return InitStorage(wParam, lParam);
    case LB_GETLISTBOXINFO:
        return FullRows();
    default:
        return 0;
    }
}

LRESULT ListBox::GetCurSel() const {
    return CurSel();
}

LRESULT ListBox::SetItemHeight(LPARAM lParam) {
    const int height = static_cast<int>(static_cast<uintptr_t>(lParam) & 0xFFFF);
    if (height < 1 || height > 255) {
        return LB_ERR;
    }
    m_itemHeight = height;
    UpdateScrollBars();
    viewport()->update();
    return 0;
}

// Room for count + wParam items, which the store needs no word of ahead: it
// grows its arrays by remapping them. What the list cannot hold, or what is
// beyond the machine's memory and swap at 16 bytes an item and lParam bytes
// of text, is refused.
LRESULT ListBox::InitStorage(WPARAM wParam, LPARAM lParam) const {
    const auto items = static_cast<std::intptr_t>(wParam);
    const auto bytes = static_cast<std::intptr_t>(lParam);
    const int64_t count = m_document->Count();
    if (items < 0 || bytes < 0 || items > std::numeric_limits<int32_t>::max() - count) {
        return LB_ERRSPACE;
    }
    struct sysinfo memory {};
    if (::sysinfo(&memory) == 0) {
        const auto unit = static_cast<uint64_t>(memory.mem_unit);
        const uint64_t total =
            (static_cast<uint64_t>(memory.totalram) + static_cast<uint64_t>(memory.totalswap)) *
            unit;
        if (static_cast<uint64_t>(items) * 16 + static_cast<uint64_t>(bytes) > total) {
            return LB_ERRSPACE;
        }
    }
    return static_cast<LRESULT>(count + items);
}

LRESULT ListBox::SetCurSel(WPARAM wParam) {
    if (m_selection->Multiple()) {
        return LB_ERR;
    }
    const int32_t index = IndexOf(wParam);
    if (index == -1) {
        SetSelection(-1);
        return LB_ERR;
    }
    if (!m_document->IsValid(index)) {
        return LB_ERR;
    }
    SetSelection(index);
    return index;
}

LRESULT ListBox::GetTextLen(WPARAM wParam) const {
    const int32_t index = IndexOf(wParam);
    if (!m_document->IsValid(index)) {
        return LB_ERR;
    }
    return static_cast<LRESULT>(m_document->Text(index).size());
}

LRESULT ListBox::GetText(WPARAM wParam, LPARAM lParam) const {
    const int32_t index = IndexOf(wParam);
    if (!m_document->IsValid(index) || lParam == 0) {
        return LB_ERR;
    }
    const std::string_view item = m_document->Text(index);
    char* buffer = reinterpret_cast<char*>(lParam);
    std::memcpy(buffer, item.data(), item.size());
    buffer[item.size()] = '\0';
    return static_cast<LRESULT>(item.size());
}

LRESULT ListBox::FindStringExact(WPARAM wParam, LPARAM lParam) const {
    if (lParam == 0) {
        return LB_ERR;
    }
    return m_document->FindExact(IndexOf(wParam), TextOf(lParam));
}

// LB_ADDSTRING (add) inserts at the end, or at its place in a sorted list.
LRESULT ListBox::InsertString(int32_t position, LPARAM lParam, bool add) {
    if (lParam == 0) {
        return LB_ERR;
    }
    return InsertText(position, TextOf(lParam), add);
}

LRESULT ListBox::InsertText(int32_t position, std::string_view value, bool add) {
    if (value.size() > ListDocument::kMaxText) {
        return LB_ERRSPACE;
    }
    if (add && (m_selection->Style() & LBS_SORT) != 0) {
        position = m_document->SortedPosition(value);
    } else if (position == -1) {
        position = m_document->Count();
    }
    if (!m_document->Insert(position, value)) {
        return LB_ERR;
    }
    ItemsChanged();
    return position;
}

LRESULT ListBox::DeleteString(WPARAM wParam) {
    if (!m_document->Remove(IndexOf(wParam))) {
        return LB_ERR;
    }
    ItemsChanged();
    return m_document->Count();
}

LRESULT ListBox::ResetContent() {
    return Clear() ? 0 : LB_ERR;
}

LRESULT ListBox::FindString(WPARAM wParam, LPARAM lParam) const {
    if (lParam == 0) {
        return LB_ERR;
    }
    return m_document->FindPrefix(IndexOf(wParam), TextOf(lParam));
}

LRESULT ListBox::SelectString(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0 || m_selection->Multiple()) {
        return LB_ERR;
    }
    const int32_t found = m_document->FindPrefix(IndexOf(wParam), TextOf(lParam));
    if (found < 0) {
        return LB_ERR;
    }
    SetSelection(found);
    return found;
}

LRESULT ListBox::SetTopIndex(WPARAM wParam) {
    const int32_t index = IndexOf(wParam);
    if (!m_document->IsValid(index)) {
        return LB_ERR;
    }
    UpdateScrollBars();
    verticalScrollBar()->setValue(index);
    return 0;
}

LRESULT ListBox::GetItemRect(WPARAM wParam, LPARAM lParam) const {
    const int32_t index = IndexOf(wParam);
    if (!m_document->IsValid(index) || lParam == 0) {
        return LB_ERR;
    }
    const QRect rect = ItemRect(index);
    const int32_t edges[4] = {rect.left(), rect.top(), rect.left() + rect.width(),
                              rect.top() + rect.height()};
    std::memcpy(reinterpret_cast<void*>(lParam), edges, sizeof edges);
    return 0;
}

LRESULT ListBox::GetItemData(WPARAM wParam) const {
    const int32_t index = IndexOf(wParam);
    if (!m_document->IsValid(index)) {
        return LB_ERR;
    }
    return static_cast<LRESULT>(m_document->Data(index));
}

LRESULT ListBox::SetItemData(WPARAM wParam, LPARAM lParam) {
    return m_document->SetData(IndexOf(wParam), static_cast<intptr_t>(lParam)) ? 0 : LB_ERR;
}

LRESULT ListBox::SetCaretIndex(WPARAM wParam) {
    const int32_t index = IndexOf(wParam);
    if (!m_document->SetCaret(index)) {
        return LB_ERR;
    }
    EnsureVisible(index);
    viewport()->update();
    // The caret is LB_GETCURSEL's answer in a list that selects many.
    NoteSelection();
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
    return 0;
}

LRESULT ListBox::SetHorizontalExtent(WPARAM wParam) {
    const auto extent = static_cast<std::intptr_t>(wParam);
    m_extent = static_cast<int>(std::clamp<std::intptr_t>(extent, 0, 1 << 24));
    UpdateScrollBars();
    viewport()->update();
    return 0;
}

LRESULT ListBox::ItemFromPoint(LPARAM lParam) const {
    const auto x = static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
    const auto y = static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
    const int32_t count = m_document->Count();
    const bool inside = x >= 0 && y >= 0 && x < viewport()->width() && y < viewport()->height();
    // Below the client area, the nearest item is the last one shown, wholly
    // or in part, not a hidden one under the point.
    const int rowHeight = RowHeight();
    const int64_t top = TopIndex();
    const int64_t lastShown = top + std::max(0, viewport()->height() - 1) / rowHeight;
    int64_t nearest = std::min(top + std::max(0, static_cast<int>(y)) / rowHeight, lastShown);
    nearest = std::clamp<int64_t>(nearest, 0, std::max(0, count - 1));
    if (inside) {
        return static_cast<LRESULT>(nearest);
    }
    if (count > 0x10000) {
        return count;
    }
    return 0x10000 | static_cast<LRESULT>(nearest & 0xFFFF);
}

uint32_t ListBox::Style() const {
    return m_selection->Style();
}

void ListBox::SetStyle(uint32_t Style) {
    m_selection->SetStyle(Style);
    if (((Style & LBS_SORT) != 0) != m_document->KeepsOrder()) {
        m_document->SetKeepsOrder((Style & LBS_SORT) != 0);
        // Only a sorted list needs its language's collator.
        if ((Style & LBS_SORT) != 0) {
            UseLocaleOrder();
        }
    }
    Selected(0, -1);
}

LRESULT ListBox::Selected(LRESULT answer, int32_t shown) {
    if (shown >= 0) {
        EnsureVisible(shown);
    }
    ScheduleRefresh();
    NoteSelection();
    if (CurrentRow() != m_announcedRow) {
        AnnounceSelection();
    }
    return answer;
}

void ListBox::SetSelection(int32_t index) {
    const int32_t before = m_document->Selection();
    m_document->Select(index);
    if (index >= 0) {
        EnsureVisible(index);
    }
    ScheduleRefresh();
    NoteSelection();
    if (index != before || index != m_announcedRow) {
        AnnounceSelection();
    }
}

void ListBox::EnsureVisible(int32_t index) {
    UpdateScrollBars();
    const int top = TopIndex();
    const int rows = FullRows();
    if (index < top) {
        verticalScrollBar()->setValue(index);
    } else if (index >= top + rows) {
        verticalScrollBar()->setValue(index - rows + 1);
    }
}

void ListBox::UpdateScrollBars() {
    const int rows = FullRows();
    verticalScrollBar()->setRange(0, std::max(0, m_document->Count() - rows));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, m_extent - width));
    horizontalScrollBar()->setPageStep(std::max(1, width));
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
}

void ListBox::ScheduleRefresh() {
    if (!m_refresh.isActive()) {
        m_refresh.start();
    }
}

void ListBox::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int rowHeight = RowHeight();
    const int rows = viewport()->height() / rowHeight + 1;
    const int top = TopIndex();
    const int left = 2 - horizontalScrollBar()->value();
    const int ascent = fontMetrics().ascent();
    const QPalette& pal = palette();
    const int visibleWidth = horizontalScrollBar()->value() + viewport()->width();
    // The focus frame marks the caret, or the first visible row while there is
    // none, and only while the list has the focus.
    const int32_t focusRow = hasFocus() ? FocusRow() : -1;
    m_document->Visit(top, rows, [&](int32_t index, std::string_view text) {
        const int y = (index - top) * rowHeight;
        const QRect row(0, y, viewport()->width(), rowHeight);
        const bool isSelected = m_document->IsSelected(index);
        if (isSelected) {
            painter.fillRect(row, pal.brush(QPalette::Highlight));
            painter.setPen(pal.color(QPalette::HighlightedText));
        } else {
            painter.setPen(pal.color(QPalette::Text));
        }
        painter.drawText(QPoint(left, y + ascent), FromCodePage(VisiblePrefix(text, visibleWidth)));
        if (index == focusRow) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            // Styles that draw the frame only after a focus change by the
            // keyboard would leave a list focused by a click without a cue.
            option.state |= QStyle::State_KeyboardFocusChange;
            option.rect = row;
            option.backgroundColor = pal.color(isSelected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
        return true;
    });
    // Where a drag of items would put them: a line between two rows.
    if (const int32_t gap = m_reorder->Gap(); gap >= 0) {
        const int y = (gap - top) * rowHeight;
        painter.fillRect(QRect(0, std::max(0, y - 1), viewport()->width(), 2),
                         pal.brush(QPalette::Text));
    }
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ListBox::scrollContentsBy(int, int) {
    viewport()->update();
}

void ListBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateScrollBars();
    }
    if (event->type() == QEvent::LocaleChange && (Style() & LBS_SORT) != 0) {
        // A sorted list in order stays in order, in the new language's.
        const bool resort = m_document->InOrder();
        UseLocaleOrder();
        if (resort) {
            SortItems(m_progress);
        }
    }
}

// The order of the control's language: its collation, letter case ignored,
// and equal texts by the case folding and the bytes, as before; without a
// language (the C locale), the case folding's, which keeps prefixes
// together.
void ListBox::UseLocaleOrder() {
    const QLocale language = locale();
    if (language.language() == QLocale::C) {
        m_document->SetOrder({});
        return;
    }
    QCollator collator(language);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_document->SetOrder({[collator](std::string_view a, std::string_view b) {
                              const int order = collator.compare(FromCodePage(a), FromCodePage(b));
                              return order != 0 ? order : CaseFolding::Compare(a, b);
                          },
                          false});
}

void ListBox::OnProgress(std::function<bool(qint64 Done, qint64 Total)> Handler) {
    m_progress = std::move(Handler);
}

bool ListBox::SortItems(const std::function<bool(qint64 Done, qint64 Total)>& Report) {
    const int32_t count = m_document->Count();
    if (m_document->Restoring() || count == 0) {
        return false;
    }
    // A sorted list has its order already; another takes its language's now.
    if ((Style() & LBS_SORT) == 0) {
        UseLocaleOrder();
    }
    // Parts of this many items are copied, sorted and merged between two
    // reports: the copy, the sorting and the putting back a part each, and
    // the merges of the sorted parts.
    constexpr int32_t kPart = 1 << 16;
    const qint64 parts = (count + kPart - 1) / kPart;
    qint64 merges = 0;
    for (int64_t width = kPart; width < count; width *= 2) {
        for (int64_t first = 0; first + width < count; first += 2 * width) {
            ++merges;
        }
    }
    const qint64 total = 3 * parts + merges;
    qint64 done = 0;
    const auto report = [&] { return !Report || Report(++done, total); };
    // What goes with each item: its text, its value, its selection, and
    // whether it is the caret or the anchor; then the items in the order,
    // equal ones as they stood.
    std::vector<std::string> texts(static_cast<size_t>(count));
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        texts[static_cast<size_t>(i)] = std::string(m_document->Text(i));
        order[static_cast<size_t>(i)] = i;
        if ((i + 1) % kPart == 0 && !report()) {
            return false;
        }
    }
    const auto before = [&](int32_t a, int32_t b) {
        return m_document->Compare(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]) <
               0;
    };
    // Sorted a part at a time, then merged in rounds, each merge a step.
    for (int32_t first = 0; first < count; first += kPart) {
        const int32_t last = std::min(count, first + kPart);
        std::stable_sort(order.begin() + first, order.begin() + last, before);
        if (!report()) {
            return false;
        }
    }
    for (int64_t width = kPart; width < count; width *= 2) {
        for (int64_t first = 0; first + width < count; first += 2 * width) {
            const int64_t middle = first + width;
            const int64_t last = std::min<int64_t>(count, first + 2 * width);
            std::inplace_merge(order.begin() + first, order.begin() + middle, order.begin() + last,
                               before);
            if (!report()) {
                return false;
            }
        }
    }
    std::vector<intptr_t> values(static_cast<size_t>(count));
    std::vector<bool> selected(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        values[static_cast<size_t>(i)] = m_document->Data(i);
        selected[static_cast<size_t>(i)] = m_document->IsSelected(i);
    }
    const int32_t caret = m_document->Caret();
    const int32_t anchor = m_document->Anchor();
    const bool multiple = m_selection->Multiple();
    // One command: the items go and come back in order.
    if (m_journal != nullptr) {
        m_journal->Begin(QStringLiteral("Sort"));
    }
    BeginChange();
    m_document->Clear();
    for (int32_t i = 0; i < count; ++i) {
        // The items go back in whatever the report answers: the list would
        // not be whole otherwise.
        if ((i + 1) % kPart == 0) {
            report();
        }
        const auto from = static_cast<size_t>(order[static_cast<size_t>(i)]);
        m_document->Insert(i, texts[from]);
        m_document->SetData(i, values[from]);
        if (selected[from]) {
            multiple ? m_document->SetSelected(i, i, true) : m_document->Select(i);
        }
        if (static_cast<int32_t>(from) == caret) {
            m_document->SetCaret(i);
        }
        if (static_cast<int32_t>(from) == anchor) {
            m_document->SetAnchor(i);
        }
    }
    if (Report) {
        Report(total, total);
    }
    EndChange();
    if (m_journal != nullptr) {
        m_journal->End();
    }
    Reset();
    return true;
}

void ListBox::EmitMouse(void (ListBox::*signal)(int16_t, int16_t, float, float), int16_t button,
                        QMouseEvent* event) {
    const QPointF pos = event->position();
    const float x = static_cast<float>(pos.x() * Screen::TwipsPerPixelX());
    const float y = static_cast<float>(pos.y() * Screen::TwipsPerPixelY());
    (this->*signal)(button, ShiftOf(event->modifiers()), x, y);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    m_clickAtRelease = -1;
    if (event->button() == Qt::LeftButton) {
        const int y = static_cast<int>(event->position().y());
        const int64_t index = static_cast<int64_t>(TopIndex()) + y / RowHeight();
        if (y >= 0 && index < m_document->Count()) {
            const auto row = static_cast<int32_t>(index);
            // A plain press on a selected item may start a drag of the
            // selection, which the click would take apart: it clicks at the
            // release, if no drag followed, as Qt's views do.
            if (m_reorder->Press(row, event->position().toPoint(), event->modifiers())) {
                m_clickAtRelease = row;
            } else {
                Click(row, event->modifiers());
            }
        }
    }
    EmitMouse(&ListBox::MouseDown, ButtonsOf(event->button()), event);
}

void ListBox::Click(int32_t row, Qt::KeyboardModifiers modifiers) {
    if (m_selection->Multiple()) {
        m_selection->Click(row, modifiers);
        Selected(0, row);
    } else {
        m_document->SetAnchor(row);
        SetSelection(row);
    }
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_tipShown) {
        m_tipPos = event->globalPosition().toPoint();
    }
    if (event->buttons().testFlag(Qt::LeftButton)) {
        m_reorder->Move(event->position().toPoint());
    }
    EmitMouse(&ListBox::MouseMove, ButtonsOf(event->buttons()), event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int32_t row = std::exchange(m_clickAtRelease, -1);
        if (!m_reorder->Release() && m_document->IsValid(row)) {
            Click(row, Qt::NoModifier);
        }
    }
    EmitMouse(&ListBox::MouseUp, ButtonsOf(event->button()), event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        const int y = static_cast<int>(event->position().y());
        const int64_t index = static_cast<int64_t>(TopIndex()) + y / RowHeight();
        if (y >= 0 && index < m_document->Count()) {
            emit activated(static_cast<int>(index));
        }
    }
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        RequestContextMenu();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_reorder->Cancel()) {
        m_clickAtRelease = -1;
        event->accept();
        return;
    }
    if (m_reorder->Enabled() && modifiers == Qt::AltModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        m_reorder->MoveSelectedBy(event->key() == Qt::Key_Up ? -1 : 1);
        EnsureVisible(CurrentRow());
        event->accept();
        return;
    }
    const int32_t count = m_document->Count();
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (m_selection->Multiple() && MultipleSelectionKey(event)) {
        event->accept();
        return;
    }
    const int32_t current = CurrentRow();
    int64_t target = current;
    switch (event->key()) {
    case Qt::Key_Up:
        target = current < 0 ? 0 : current - 1;
        break;
    case Qt::Key_Down:
        target = current < 0 ? 0 : static_cast<int64_t>(current) + 1;
        break;
    case Qt::Key_PageUp:
        target = static_cast<int64_t>(std::max(current, 0)) - (FullRows() - 1);
        break;
    case Qt::Key_PageDown:
        target = static_cast<int64_t>(std::max(current, 0)) + (FullRows() - 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current >= 0) {
            emit activated(current);
            event->accept();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    default: {
        const QString typed = event->text();
        const bool printable =
            !typed.isEmpty() && typed.at(0).isPrint() &&
            !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable) {
            TypeAhead(typed);
            event->accept();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    }
    const auto row = static_cast<int32_t>(std::clamp<int64_t>(target, 0, count - 1));
    if (m_selection->Multiple()) {
        m_selection->MoveTo(row, modifiers);
        Selected(0, row);
    } else {
        m_document->SetAnchor(row);
        SetSelection(row);
    }
    event->accept();
}

// The keys that only a list selecting many items knows: Space (Ctrl+Space
// with LBS_EXTENDEDSEL) toggles the caret, Ctrl+A selects every item.
bool ListBox::MultipleSelectionKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (event->key() == Qt::Key_Space && (control || !m_selection->Extended())) {
        if (m_document->Caret() < 0) {
            m_document->SetCaret(FocusRow());
        }
        m_selection->ToggleCaret();
        Selected(0, m_document->Caret());
        return true;
    }
    if (event->matches(QKeySequence::SelectAll) && m_selection->Extended()) {
        m_selection->SelectAll();
        Selected(0, -1);
        return true;
    }
    return false;
}

// Keys typed within the keyboard input interval make one prefix, searched from
// the item after the current one (a new or repeated single letter, so that
// repeating a letter steps through the items that start with it) or from the
// current item on (a longer prefix, which the current item may still match).
// The search runs once an event-loop pass, with what was typed so far, so
// that keys that arrive together cost one search.
void ListBox::TypeAhead(const QString& typed) {
    if (!m_typedAt.isValid() || m_typedAt.elapsed() > QApplication::keyboardInputInterval()) {
        m_typed.clear();
        m_letterSteps = 0;
    }
    m_typedAt.start();
    m_typed += typed;
    const bool oneLetter =
        std::all_of(m_typed.cbegin(), m_typed.cend(), [&](QChar c) { return c == m_typed.at(0); });
    m_letterSteps = oneLetter ? m_letterSteps + 1 : 0;
    if (!m_searchQueued) {
        m_searchQueued = true;
        QTimer::singleShot(0, this, &ListBox::SearchTyped);
    }
}

void ListBox::SearchTyped() {
    m_searchQueued = false;
    if (m_typed.isEmpty()) {
        return;
    }
    const bool oneLetter = m_letterSteps > 0;
    const QByteArray prefix = ToCodePage(oneLetter ? m_typed.left(1) : m_typed);
    const std::string_view wanted(prefix.constData(), static_cast<size_t>(prefix.size()));
    // A step for each repeat of the letter, until none starts with it.
    for (int step = 0; step < std::max(m_letterSteps, 1); ++step) {
        const int32_t current = CurrentRow();
        const int32_t start = oneLetter || current < 0 ? current : current - 1;
        const int32_t found = m_document->FindPrefix(start, wanted);
        if (found < 0) {
            break;
        }
        if (m_selection->Multiple()) {
            m_selection->MoveTo(found, {});
            Selected(0, found);
        } else {
            SetSelection(found);
        }
    }
    m_letterSteps = 0;
}

// A keyboard request for the context menu is the right click the window
// already answers: a press and a release of the right button at the centre of
// the selected row (the first visible row, selected first, when none is),
// after contextMenuRequested, so that the window can open its menu there
// rather than at the pointer.
void ListBox::RequestContextMenu() {
    if (CurrentRow() < 0 && m_document->Count() > 0) {
        if (m_selection->Multiple()) {
            m_document->SetCaret(TopIndex());
            Selected(0, -1);
        } else {
            SetSelection(TopIndex());
        }
    }
    const int32_t row = std::max(CurrentRow(), 0);
    EnsureVisible(row);
    const QPoint centre = ItemRect(row).center();
    emit contextMenuRequested(viewport()->mapTo(this, centre));
    const float x = static_cast<float>(centre.x() * Screen::TwipsPerPixelX());
    const float y = static_cast<float>(centre.y() * Screen::TwipsPerPixelY());
    emit MouseDown(2, 0, x, y);
    emit MouseUp(2, 0, x, y);
}

void ListBox::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        RequestContextMenu();
        event->accept();
        return;
    }
    QAbstractScrollArea::contextMenuEvent(event);
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ListBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool ListBox::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        m_tipPos = static_cast<QHelpEvent*>(event)->globalPos();
        ShowToolTip(m_tipPos);
        return true;
    case QEvent::Leave:
    case QEvent::Hide:
        m_tipShown = false;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ListBox::ShowToolTip(const QPoint& globalPos) {
    const QString text = toolTip();
    if (text.isEmpty()) {
        QToolTip::hideText();
        m_tipShown = false;
        return;
    }
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const int screenWidth = screen != nullptr ? screen->geometry().width() : 1920;
    QToolTip::showText(globalPos, ToolTipHtml(text, screenWidth), this);
    m_tipShown = true;
}
