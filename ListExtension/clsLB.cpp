// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "ListExtension/clsLB.h"

#include "ListExtension/AddedLines.h"
#include "ListExtension/ListFileReader.h"
#include "Platform/Classic/CodePage.h"
#include "Platform/Classic/NumberConversion.h"
#include "Platform/Classic/Screen.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/EventLoop/TimeSlicedYield.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/SafeSave.h"
#include "Platform/ListChange.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

namespace {

LPARAM TextParam(const QByteArray& bytes) {
    return reinterpret_cast<LPARAM>(bytes.constData());
}

// A line of a list file, read ahead of its turn: its text as UTF-8 and, for
// a load without duplicates, the text its search looks for, without the outer
// spaces (a copy only when the text ends in spaces), which ends with a NUL
// as the search's C string does.
} // namespace

// A line on its way to the control: its text, and the text it is checked by.
struct clsLB::PendingLine {
    std::string text;
    std::string trimmedCopy;
    std::string_view trimmed;

    void Trim() {
        const size_t begin = text.find_first_not_of(' ');
        const size_t end = text.find_last_not_of(' ') + 1;
        if (end == text.size()) {
            trimmed = std::string_view(text).substr(begin);
        } else {
            trimmedCopy.assign(text, begin, end - begin);
            trimmed = trimmedCopy;
        }
    }
};

namespace {

// Reads the next line that is not blank into line, as UTF-8; false at the end
// of the file and on a failed read.
bool NextItemLine(ListFileReader& reader, std::string& line) {
    bool holdsNul = false;
    // The list holds texts up to a NUL: the reader ends a line's text at its
    // first NUL.
    while (reader.NextLine(line, &holdsNul)) {
        if (line.find_first_not_of(' ') == std::string::npos) {
            continue;
        }
        if (!ListFileReader::IsValidUtf8(line)) {
            // The raw line goes as its conversion takes its place: a huge one
            // is not kept beside it.
            line = ListFileReader::FromWindows1252(line);
        }
        return true;
    }
    return false;
}

// The bytes up to their first NUL, where an item's text ends, as a message's
// C string does.
std::string_view UpToNul(const QByteArray& bytes) {
    return {bytes.constData(), qstrnlen(bytes.constData(), static_cast<size_t>(bytes.size()))};
}

// The longest text whose extent is measured as the font lays it out; a longer
// one is the sum of its characters' advances.
constexpr qsizetype kShapedExtent = 1'000'000;

// The width of text in font as the sum of its characters' advances, kerning
// and shaping left out: laying out a text of millions of characters takes
// seconds and more glyphs than the layout has room for.
double SumOfAdvances(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    std::array<double, 128> ascii{};
    for (char16_t c = 0; c < 128; ++c) {
        ascii[c] = metrics.horizontalAdvance(QChar(c));
    }
    QHash<char32_t, double> others;
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 128) {
            width += ascii[unit];
            continue;
        }
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character(text.constData() + i, length);
        const char32_t key =
            length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : unit;
        auto found = others.constFind(key);
        if (found == others.constEnd()) {
            found = others.insert(key, metrics.horizontalAdvance(character.toString()));
        }
        width += *found;
        i += length - 1;
    }
    return width;
}

WPARAM IndexParam(int32_t index) {
    return static_cast<WPARAM>(static_cast<std::intptr_t>(index));
}

// Pointer position in twips to whole pixels at twipsPerPixel twips a pixel;
// the quotient is formed in double precision.
int32_t TwipsToPixels(float position, float twipsPerPixel) {
    if (twipsPerPixel == 0.0f || !std::isfinite(twipsPerPixel)) {
        throw std::domain_error("Division by zero");
    }
    return RoundToInt32(static_cast<double>(position) / static_cast<double>(twipsPerPixel));
}

// Writes all of bytes to device. A short write is retried with the rest, so
// that a failure (a full disk) is reported by the write that fails, with the
// system's reason in the device's errorString().
bool WriteAll(QIODevice& device, const std::string& bytes) {
    const char* data = bytes.data();
    auto left = static_cast<qint64>(bytes.size());
    while (left > 0) {
        const qint64 written = device.write(data, left);
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The reason device gave for its failure, or a general one where it gave none.
QString FailureOf(const QFileDevice& device) {
    if (device.error() != QFileDevice::NoError && !device.errorString().isEmpty()) {
        return device.errorString();
    }
    return QStringLiteral("The file could not be written");
}

// Watches the items of a control for its lifetime, passing each change on to
// the watcher set before it too.
class WatchedItems {
public:
    WatchedItems(ListBox* box, std::function<void(int32_t, int32_t)> watch) : m_box(box) {
        if (m_box == nullptr) {
            return;
        }
        m_previous = m_box->WatchItems({});
        m_box->WatchItems(
            [previous = m_previous, watch = std::move(watch)](int32_t first, int32_t count) {
                if (previous) {
                    previous(first, count);
                }
                watch(first, count);
            });
    }
    ~WatchedItems() {
        if (m_box != nullptr) {
            m_box->WatchItems(m_previous);
        }
    }
    WatchedItems(const WatchedItems&) = delete;
    WatchedItems& operator=(const WatchedItems&) = delete;

private:
    QPointer<ListBox> m_box;
    ListBox::ItemWatcher m_previous;
};

} // namespace

LRESULT clsLB::Send(UINT Msg, WPARAM wParam, LPARAM lParam) const {
    const HWND handle = m_LBox != nullptr ? m_LBox->hWnd() : 0;
    return SendMessageA(handle, Msg, wParam, lParam);
}

bool clsLB::BindList(ListBox* LBox) {
    m_LBox = LBox;
    return m_LBox != nullptr && static_cast<int32_t>(m_LBox->hWnd()) > 0;
}

void clsLB::AppendItemBytes(int32_t index, std::string& out) const {
    const LRESULT length = Send(LB_GETTEXTLEN, IndexParam(index), 0);
    if (length <= 0) {
        return;
    }
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(length) + 1);
    const LRESULT got =
        Send(LB_GETTEXT, IndexParam(index), reinterpret_cast<LPARAM>(out.data() + at));
    out.resize(at + static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
}

std::string_view clsLB::ReadItemBytesInto(int32_t index, std::string& buffer) const {
    const LRESULT length = Send(LB_GETTEXTLEN, IndexParam(index), 0);
    if (length <= 0) {
        return {};
    }
    if (buffer.size() <= static_cast<size_t>(length)) {
        buffer.resize(static_cast<size_t>(length) + 1);
    }
    const LRESULT got =
        Send(LB_GETTEXT, IndexParam(index), reinterpret_cast<LPARAM>(buffer.data()));
    return {buffer.data(), static_cast<size_t>(std::clamp<LRESULT>(got, 0, length))};
}

std::string clsLB::ReadItemBytes(int32_t index) const {
    std::string bytes;
    AppendItemBytes(index, bytes);
    return bytes;
}

QString clsLB::ReadItemText(int32_t index) const {
    const std::string bytes = ReadItemBytes(index);
    return FromCodePage(bytes);
}

QString clsLB::Text() const {
    return ReadItemText(ListIndex());
}

QString clsLB::List(int32_t Index) const {
    return ReadItemText(Index);
}

int32_t clsLB::ListCount() const {
    return static_cast<int32_t>(Send(LB_GETCOUNT, 0, 0));
}

int32_t clsLB::ListIndex() const {
    if (m_LBox == nullptr) {
        return -1;
    }
    return static_cast<int32_t>(Send(LB_GETCURSEL, 0, 0));
}

void clsLB::ListIndex(int32_t Index) {
    Send(LB_SETCURSEL, IndexParam(Index), 0);
}

void clsLB::AddItem(const QString& Item, int32_t Index, bool CheckForDuplicateEntry) {
    const QByteArray bytes = ToCodePage(Item);
    if (CheckForDuplicateEntry && Send(LB_FINDSTRINGEXACT, 0, TextParam(bytes)) != LB_ERR) {
        return;
    }
    // An append is an LB_ADDSTRING, which a sorted list puts in order.
    if (Index == -1) {
        Send(LB_ADDSTRING, 0, TextParam(bytes));
    } else {
        Send(LB_INSERTSTRING, IndexParam(Index), TextParam(bytes));
    }
}

int32_t clsLB::SelCount() const {
    if (m_LBox == nullptr) {
        return -1;
    }
    return static_cast<int32_t>(Send(LB_GETSELCOUNT, 0, 0));
}

bool clsLB::Selected(int32_t Index) const {
    return Send(LB_GETSEL, IndexParam(Index), 0) > 0;
}

int32_t clsLB::RemoveSelected() {
    m_Cancelled = false;
    m_Reported = std::chrono::steady_clock::now();
    const int32_t total = SelCount();
    if (total <= 0) {
        return 0;
    }
    const std::shared_ptr<const bool> alive = m_Lifetime.alive;
    ListChange change(m_LBox.data(), QStringLiteral("Remove Selected"));
    // The first selected item each time, found in O(log n); items before it
    // keep their places.
    int32_t removed = 0;
    int first = 0;
    while (Send(LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first)) == 1) {
        Send(LB_DELETESTRING, IndexParam(first), 0);
        ++removed;
        if (removed % 1024 == 0 && !Report(removed, total, false)) {
            return *alive ? removed : 0;
        }
    }
    Report(removed, total, true);
    return removed;
}

void clsLB::ModifyItem(int32_t Index, const QString& Item) {
    RemoveItem(Index);
    Send(LB_INSERTSTRING, IndexParam(Index), TextParam(ToCodePage(Item)));
}

bool clsLB::MoveItem(int32_t From, int32_t To) {
    if (m_LBox == nullptr) {
        return false;
    }
    const ListChange change(m_LBox.data(), QStringLiteral("Move"));
    return m_LBox->MoveItem(From, To);
}

void clsLB::RemoveItem(int32_t Index) {
    Send(LB_DELETESTRING, IndexParam(Index), 0);
}

void clsLB::Clear() {
    if (m_LBox != nullptr) {
        m_LBox->Clear();
    }
}

bool clsLB::LoadListFromFile(QString& FilePath, bool AllowDups) {
    ListFileReader reader(FilePath);
    if (!LoadLines(reader, AllowDups)) {
        return false;
    }
    FilePath.clear();
    return true;
}

bool clsLB::LoadListFromFile(const QByteArray& NativePath, bool AllowDups) {
    ListFileReader reader(NativePath);
    return LoadLines(reader, AllowDups);
}

bool clsLB::Report(qint64 Done, qint64 Total, bool Last) {
    if (!m_Progress) {
        return true;
    }
    // A call every 20 ms of work keeps within the 50 ms promised, however
    // the steps between two clock readings vary.
    constexpr auto kInterval = std::chrono::milliseconds(20);
    const auto now = std::chrono::steady_clock::now();
    if (!Last && now - m_Reported < kInterval) {
        return true;
    }
    m_Reported = now;
    // The handler may run the event loop, where the component itself may
    // end (its window deleted): then false, and nothing of it is touched.
    const std::shared_ptr<const bool> alive = m_Lifetime.alive;
    const std::function<bool(qint64, qint64)> handler = m_Progress;
    const bool go = handler(Done, Total);
    if (!*alive) {
        return false;
    }
    if (!go) {
        m_Cancelled = true;
    }
    return go;
}

bool clsLB::LoadLines(ListFileReader& reader, bool AllowDups) {
    m_ErrorString.clear();
    m_Cancelled = false;
    m_Reported = std::chrono::steady_clock::now();
    ListChange change(m_LBox.data(), QStringLiteral("Load List From File"));
    reader.SetLineFeedEndsLine(m_LineFeedEndsLine);
    if (!reader.Open()) {
        m_ErrorString = reader.ErrorString();
        return false;
    }
    const auto next = [&](PendingLine& line) {
        if (!NextItemLine(reader, line.text)) {
            return false;
        }
        if (!AllowDups) {
            line.Trim();
        }
        return true;
    };
    return AppendCancellably([&](AddedLines& added, bool& ours) {
        if (!AppendLines(
                next, !AllowDups, [&] { return reader.Position(); }, reader.Size(), added, ours)) {
            return false;
        }
        if (reader.Failed()) {
            m_ErrorString = reader.ErrorString();
            return false;
        }
        return Report(reader.Position(), reader.Size(), true);
    });
}

bool clsLB::AddItems(const QStringList& Items, bool CheckForDuplicateEntry) {
    m_ErrorString.clear();
    m_Cancelled = false;
    m_Reported = std::chrono::steady_clock::now();
    if (Items.isEmpty()) {
        return true;
    }
    ListChange change(m_LBox.data(), QStringLiteral("Add Items"));
    qsizetype passed = 0;
    const auto next = [&](PendingLine& line) {
        if (passed == Items.size()) {
            return false;
        }
        const QByteArray bytes = ToCodePage(Items[passed++]);
        line.text.assign(UpToNul(bytes));
        line.trimmed = line.text;
        return true;
    };
    const qint64 total = Items.size();
    return AppendCancellably([&](AddedLines& added, bool& ours) {
        return AppendLines(
                   next, CheckForDuplicateEntry, [&] { return qint64(passed); }, total, added,
                   ours) &&
               Report(total, total, true);
    });
}

bool clsLB::AddLines(QStringView Text, bool CheckForDuplicateEntry) {
    m_ErrorString.clear();
    m_Cancelled = false;
    m_Reported = std::chrono::steady_clock::now();
    // A last line end ends the last line; no empty line follows it.
    qsizetype end = Text.size();
    if (end > 0 && (Text[end - 1] == u'\n' || Text[end - 1] == u'\r')) {
        --end;
        if (end > 0 && Text[end] == u'\n' && Text[end - 1] == u'\r') {
            --end;
        }
    } else if (end == 0) {
        return true;
    }
    ListChange change(m_LBox.data(), QStringLiteral("Add Items"));
    qsizetype start = 0;
    bool more = true;
    const auto next = [&](PendingLine& line) {
        if (!more) {
            return false;
        }
        qsizetype stop = start;
        while (stop < end && Text[stop] != u'\n' && Text[stop] != u'\r') {
            ++stop;
        }
        const QByteArray bytes = ToCodePage(Text.sliced(start, stop - start));
        line.text.assign(UpToNul(bytes));
        line.trimmed = line.text;
        more = stop < end;
        start = stop +
                (stop + 1 < Text.size() && Text[stop] == u'\r' && Text[stop + 1] == u'\n' ? 2 : 1);
        return true;
    };
    const qint64 total = Text.size();
    return AppendCancellably([&](AddedLines& added, bool& ours) {
        return AppendLines(
                   next, CheckForDuplicateEntry, [&] { return qint64(start); }, total, added,
                   ours) &&
               Report(total, total, true);
    });
}

bool clsLB::AppendCancellably(const std::function<bool(AddedLines&, bool&)>& append) {
    const std::shared_ptr<const bool> alive = m_Lifetime.alive;
    const QPointer<QWidget> window = m_LBox != nullptr ? m_LBox->window() : nullptr;
    const bool wasShown = window != nullptr && window->isVisible();
    // Where each line went, carried through the changes others make during
    // the progress reports, for a cancel to take out exactly those lines.
    AddedLines added;
    bool ours = false;
    const WatchedItems watched(m_LBox.data(), [&](int32_t first, int32_t count) {
        if (!ours) {
            added.Changed(first, count);
        }
    });
    try {
        if (append(added, ours)) {
            return true;
        }
        if (!*alive) {
            return false;
        }
        if (m_Cancelled) {
            TakeOut(added, ours, window, wasShown);
        }
        return false;
    } catch (const std::bad_alloc&) {
        // The lines added so far stay, as after any failed load.
        m_ErrorString = QString::fromLocal8Bit(std::strerror(ENOMEM));
        return false;
    }
}

bool clsLB::TakeOut(AddedLines& added, bool& ours, const QPointer<QWidget>& window, bool wasShown) {
    // The handler's answer no longer counts: the items go unless the
    // component or its control is gone, or the window, shown when the
    // operation began, was closed (then the list is going away).
    const std::shared_ptr<const bool> alive = m_Lifetime.alive;
    m_RollingBack = true;
    m_Reported = std::chrono::steady_clock::now();
    ours = true;
    const bool all = added.TakeOut([&](int32_t index) { RemoveItem(index); },
                                   [&](int64_t done, int64_t total) {
                                       Report(done, total, false);
                                       return *alive && m_LBox != nullptr && window != nullptr &&
                                              (!wasShown || window->isVisible());
                                   });
    if (!*alive) {
        return false;
    }
    ours = false;
    m_RollingBack = false;
    return all;
}

bool clsLB::AppendLines(const std::function<bool(PendingLine&)>& next, bool checked,
                        const std::function<qint64()>& done, qint64 total, AddedLines& added,
                        bool& ours) {
    // The lines go to the control in batches (ListBox::AddStrings), which
    // checks each against the items and the batch's earlier lines and lets
    // the searches overlap their memory reads; a batch holds up to kBatch
    // lines and kBatchBytes, beyond one line.
    constexpr size_t kBatch = 256;
    constexpr size_t kBatchBytes = size_t{1} << 20;
    std::vector<PendingLine> lines(kBatch);
    std::vector<ListBox::AddedLine> batch;
    std::vector<LRESULT> places;
    // The list's search index is built first, as the start of the
    // operation's progress, so that no line's search builds it at once.
    if (checked && m_LBox != nullptr &&
        !m_LBox->PrepareSearches(false, [&] { return Report(0, total, false); })) {
        return false;
    }
    for (bool more = true; more;) {
        batch.clear();
        size_t bytes = 0;
        while (batch.size() < kBatch && (batch.empty() || bytes < kBatchBytes)) {
            PendingLine& line = lines[batch.size()];
            if (!next(line)) {
                more = false;
                break;
            }
            bytes += line.text.size();
            batch.push_back({line.text, checked ? line.trimmed : std::string_view()});
        }
        if (m_LBox != nullptr && !batch.empty()) {
            ours = true;
            m_LBox->AddStrings(batch, checked, places);
            ours = false;
            for (const LRESULT place : places) {
                if (place == LB_ERRSPACE) {
                    m_ErrorString = QStringLiteral("A line is too long for the list");
                    return false;
                }
                if (place >= 0) {
                    added.Added(static_cast<int32_t>(place));
                }
            }
        }
        for (PendingLine& line : lines) {
            if (line.text.capacity() > kBatchBytes) {
                // A huge line's buffers go back once it is in the list.
                line = PendingLine();
            }
        }
        if (more && !Report(done(), total, false)) {
            return false;
        }
    }
    return true;
}

bool clsLB::WriteItems(QFileDevice& device) {
    constexpr size_t kChunk = size_t{1} << 20;
    // The items go in runs, each read from the control's store in one pass
    // rather than by two messages for every item.
    constexpr int32_t kRun = 1024;
    std::string chunk;
    // The disk is set to work on each chunk written while the next one is
    // made.
    qint64 written = device.pos();
    bool failed = false;
    auto add = [&](int32_t, std::string_view text) {
        // A chunk is written whole, ending with a whole line.
        chunk += text;
        chunk += "\r\n";
        if (chunk.size() >= kChunk) {
            if (!WriteAll(device, chunk)) {
                failed = true;
                return false;
            }
            StartWriteback(device, written);
            written += static_cast<qint64>(chunk.size());
            chunk.clear();
        }
        return true;
    };
    const int32_t count = ListCount();
    for (int32_t first = 0; first < count; first += kRun) {
        if (first > 0 && !Report(first, count, false)) {
            return false;
        }
        // A handler may have taken the control away: a file without the
        // rest of the items does not take the old one's place.
        if (m_LBox == nullptr) {
            return false;
        }
        m_LBox->Document().Visit(first, std::min(kRun, count - first), add);
        if (failed) {
            return false;
        }
    }
    return WriteAll(device, chunk) && Report(count, count, true);
}

bool clsLB::SaveListToFile(const QString& OutputFile, bool AppendFile) {
    m_ErrorString.clear();
    m_Cancelled = false;
    m_Reported = std::chrono::steady_clock::now();
    if (OutputFile.isEmpty()) {
        m_ErrorString = QStringLiteral("No file name was given");
        return false;
    }
    m_ErrorString = LinkLoopError(OutputFile);
    if (!m_ErrorString.isEmpty()) {
        return false;
    }
    try {
        return SaveTo(OutputFile, AppendFile);
    } catch (const std::bad_alloc&) {
        m_ErrorString = QString::fromLocal8Bit(std::strerror(ENOMEM));
        return false;
    }
}

bool clsLB::SaveTo(const QString& path, bool append) {
    // Decided on the file opened, never on the name checked before: see
    // SafeSave. Ended without Commit(), the save leaves the old file as it
    // was.
    SafeSave save(path, append ? SafeSave::Append : SafeSave::Replace);
    if (!save.Open()) {
        m_ErrorString = save.ErrorString();
        return false;
    }
    // Unbuffered, so that each write reaches the file at once and a failing
    // one reports its own reason.
    const std::shared_ptr<const bool> alive = m_Lifetime.alive;
    QFile file;
    if (!file.open(save.Handle(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::DontCloseHandle)) {
        m_ErrorString = FailureOf(file);
        return false;
    }
    if (!WriteItems(file) || !file.flush()) {
        // Abandoned, the save leaves the file as it was.
        if (*alive && !m_Cancelled) {
            m_ErrorString = FailureOf(file);
        }
        return false;
    }
    file.close();
    if (!save.Commit()) {
        m_ErrorString = save.ErrorString();
        return false;
    }
    return true;
}

void clsLB::RemoveDuplicateEntries(bool FastLag) {
    m_Cancelled = false;
    m_Reported = std::chrono::steady_clock::now();
    int32_t count = ListCount();
    if (count <= 0) {
        return;
    }
    // How far the removal is: the items passed, of those there were.
    const int32_t total = count;
    int32_t removed = 0;
    const QPointer<QWidget> window = m_LBox != nullptr ? m_LBox->window() : nullptr;
    const bool wasShown = window != nullptr && window->isVisible();
    // The component itself may end during a yield (its window deleted from a
    // handler); then nothing of it may be touched again.
    const std::shared_ptr<const bool> alive = m_Lifetime.alive;
    // One undoable change, yields and all, when the list keeps a journal; a
    // change another handler makes during a yield joins it.
    ListChange change(m_LBox.data(), QStringLiteral("Remove Duplicate Entries"));
    // A pass at every step would cost more than most steps; a pass a
    // millisecond keeps the window as responsive to the user.
    TimeSlicedYield events;
    // Whether the removal goes on after a yield: the component, its list and
    // its window are still there.
    auto yield = [&] {
        if (FastLag) {
            return true;
        }
        events.DoEvents();
        return *alive && m_LBox != nullptr && window != nullptr &&
               (!wasShown || window->isVisible());
    };
    int32_t i = 0;
    // The search index, built as a part of the removal's progress once a
    // search scanned the items beyond it: one for the first item's text does
    // while a later item holds it, and so would the search for each item
    // removed from the front after it. Until then the searches index the
    // items kept as they go.
    const std::function<bool()> indexing = [&] {
        return Report(i + removed, total, false) && yield();
    };
    const auto searchesReady = [&] {
        return m_LBox == nullptr || m_LBox->PrepareSearches(true, indexing);
    };
    if (!searchesReady()) {
        return;
    }
    std::string buffer;
    while (i < count) {
        // One buffer for every item's text: a step allocates nothing.
        const std::string_view s = ReadItemBytesInto(i, buffer);
        if (s.empty()) {
            ++i;
        } else {
            const LRESULT r = Send(LB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(s.data()));
            // Another item holds the text only when the search names one.
            if (r == i || r == LB_ERR) {
                ++i;
            } else {
                Send(LB_DELETESTRING, IndexParam(i), 0);
                --count;
                ++removed;
            }
        }
        // Only the first item's search, or one past a long run of empty
        // items, scans: checked after the first, and now and then.
        const bool now = (i + removed) % 256 == 0;
        if ((i == 0 || now) && !searchesReady()) {
            return;
        }
        if (now && !Report(i + removed, total, false)) {
            return;
        }
        if (!yield()) {
            return;
        }
    }
    Report(total, total, true);
}

int32_t clsLB::ItemFromPointer(float X, float Y) const {
    const int32_t px = TwipsToPixels(X, Screen::TwipsPerPixelX());
    const int32_t py = TwipsToPixels(Y, Screen::TwipsPerPixelY());
    const int64_t product = static_cast<int64_t>(py) * 65536;
    if (product < INT32_MIN || product > INT32_MAX) {
        throw std::overflow_error("Overflow");
    }
    const int64_t packed = product + px;
    if (packed < INT32_MIN || packed > INT32_MAX) {
        throw std::overflow_error("Overflow");
    }
    return static_cast<int32_t>(Send(LB_ITEMFROMPOINT, 0, static_cast<LPARAM>(packed)));
}

void clsLB::ExtendToolTip(int16_t Button, float X, float Y) {
    if (Button != 0 || m_LBox == nullptr) {
        return;
    }
    const int32_t r = ItemFromPointer(X, Y);
    const int32_t n = ListCount();
    if (r > n - 1 || r < 0) {
        m_LBox->ToolTipText(QString());
        return;
    }
    // As far as a screen could show it: a huge item costs no more.
    m_LBox->ToolTipText(m_LBox->ShownText(r, QToolTip::font()));
}

void clsLB::RightClickMenu(Form& MForm, QMenu& PopMenu, float X, float Y) {
    if (m_LBox == nullptr) {
        return;
    }
    const int32_t r = ItemFromPointer(X, Y);
    const int32_t n = ListCount();
    if (r < n) {
        ListIndex(r);
        MForm.PopupMenu(PopMenu);
    }
}

void clsLB::HorizontalScroll(bool m_New_HScroll) {
    m_HScroll = m_New_HScroll;
    if (m_LBox == nullptr) {
        return;
    }
    if (!m_HScroll) {
        Send(LB_SETHORIZONTALEXTENT, 0, 0);
        return;
    }
    // The first of the longest items, in characters as List() gives them. A
    // text of L bytes holds at most L of them, so only an item with more bytes
    // than the longest so far has characters that must be counted.
    const int32_t n = ListCount();
    int32_t longest = 0;
    qsizetype longestLength = List(0).length();
    std::string bytes;
    for (int32_t i = 1; i < n; ++i) {
        if (Send(LB_GETTEXTLEN, IndexParam(i), 0) <= longestLength) {
            continue;
        }
        bytes.clear();
        AppendItemBytes(i, bytes);
        const qsizetype length = FromCodePage(bytes).length();
        if (length > longestLength) {
            longest = i;
            longestLength = length;
        }
    }
    const QString s = List(longest) + QLatin1Char(' ');
    int32_t pixels = 0;
    QWidget* parent = m_LBox->Parent();
    if (s.size() > kShapedExtent) {
        const QWidget* measured = parent != nullptr ? parent : m_LBox.data();
        pixels = RoundToInt32(SumOfAdvances(s, measured->font()));
    } else if (const Form* form = qobject_cast<const Form*>(parent)) {
        const int32_t width = RoundToInt32(form->TextWidth(s));
        pixels = RoundToInt32(
            form->ScaleX(static_cast<float>(width), form->ScaleMode(), Form::vbPixels));
    } else {
        const QWidget* measured = parent != nullptr ? parent : m_LBox.data();
        pixels = RoundToInt32(QFontMetricsF(measured->font()).horizontalAdvance(s));
    }
    Send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(std::max(pixels, 0)), 0);
}
