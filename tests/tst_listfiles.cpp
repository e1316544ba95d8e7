// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "BoundList.h"
#include "ListExtension/AddedLines.h"
#include "ListExtension/clsLB.h"
#include "ModelList.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool IsRoot() {
    return ::geteuid() == 0;
}

// Runs as the unprivileged user "nobody" for its lifetime when the tests run
// as root, so that file permissions apply.
class AsNobody {
public:
    AsNobody() {
        if (IsRoot()) {
            m_active = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        }
    }
    ~AsNobody() {
        if (m_active) {
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
        }
    }

private:
    bool m_active = false;
};

// Lowers the file-size limit for its lifetime, so that a write past it fails
// with EFBIG (SIGXFSZ ignored) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

// Whether the file system of folder makes unnamed files that /proc can name.
bool UnnamedFilesAllowed(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const bool named = ::stat(proc.constData(), &info) == 0;
    ::close(fd);
    return named;
}

QStringList ManyItems(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) {
        items << QStringLiteral("item number %1 with some text to fill it").arg(i);
    }
    return items;
}

} // namespace

class tst_ListFiles : public QObject {
    Q_OBJECT

private slots:
    // Sorted lists go by the case folding's order, which the C locale keeps,
    // whatever the language the tests run in.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init();
    void load_data();
    void load();
    void loadEndingLinesAtLineFeeds_data();
    void loadEndingLinesAtLineFeeds();
    void loadFailures_data();
    void loadFailures();
    void progressAndCancel_data();
    void progressAndCancel();
    void addedLinesUnderOtherChanges_data();
    void addedLinesUnderOtherChanges();
    void cancelledLoadTakesOutOnlyItsLines_data();
    void cancelledLoadTakesOutOnlyItsLines();
    void saveFailsWhenTheHandlerDeletesTheList_data();
    void saveFailsWhenTheHandlerDeletesTheList();
    void save_data();
    void save();
    void appendFollowsTheContent();
    void roundTrip();
    void saveFailuresKeepTheOldFile_data();
    void saveFailuresKeepTheOldFile();
    void saveFailingHalfwayKeepsTheOldFile();
    void appendFailingHalfwayKeepsTheOldContent();
    void fullDiskGivesTheSystemsReason_data();
    void fullDiskGivesTheSystemsReason();
    void replaceKeepsTheOwner();
    void replaceByAGroupMemberKeepsTheGroup();
    void saveNeverTouchesAFileSwappedIn_data();
    void saveNeverTouchesAFileSwappedIn();
    void saveSurvivesKill_data();
    void saveSurvivesKill();
    void saveNamesNoFileBeforeItsEnd_data();
    void saveNamesNoFileBeforeItsEnd();
    void saveThroughLinkKeepsLinkAndPermissions();
    void fileNames_data();
    void fileNames();
    void oneLineOf100Megabytes();
    void loadWithinAMemoryLimit_data();
    void loadWithinAMemoryLimit();
    void millionShortLines();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString Path(const QString& name) const { return m_dir->filePath(name); }
};

void tst_ListFiles::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_ListFiles::load_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("allowDups");
    QTest::addColumn<QStringList>("added");
    // The list holds "Apple" and "keep" before every load.
    QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << true << QStringList{"a", "b"};
    QTest::newRow("CR alone ends a line") << QByteArray("a\rb\r") << true << QStringList{"a", "b"};
    QTest::newRow("lone LF is text") << QByteArray("a\nb\r\nc") << true << QStringList{"a\nb", "c"};
    QTest::newRow("LF-only file is one item")
        << QByteArray("a\nb\n") << true << QStringList{"a\nb\n"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << true << QStringList{"a", "b"};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << true << QStringList{"a", "b"};
    QTest::newRow("empty file") << QByteArray() << true << QStringList{};
    QTest::newRow("blank lines skipped, tab kept")
        << QByteArray("\r\n   \r\n\t\r\n") << false << QStringList{"\t"};
    QTest::newRow("outer spaces kept") << QByteArray("  x  \r\n") << true << QStringList{"  x  "};
    QTest::newRow("duplicates allowed")
        << QByteArray("apple\r\nb\r\nB\r\nkeep") << true << QStringList{"apple", "b", "B", "keep"};
    QTest::newRow("case variants skipped")
        << QByteArray("apple\r\nb\r\nB\r\nKEEP") << false << QStringList{"b"};
    QTest::newRow("trimmed line matches a stored item")
        << QByteArray(" apple \r\n") << false << QStringList{};
    QTest::newRow("stored copies with spaces never match")
        << QByteArray(" pear \r\n pear \r\n") << false << QStringList{" pear ", " pear "};
    QTest::newRow("valid UTF-8 kept")
        << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << true << QStringList{QStringLiteral("café €")};
    QTest::newRow("invalid UTF-8 read as Windows-1252")
        << QByteArray("caf\xE9 \x80\x81") << true << QStringList{QStringLiteral("café €\u0081")};
    QTest::newRow("NUL ends the line's text")
        << QByteArray("ab\0cd\r\n\0x\r\n", 11) << true << QStringList{"ab"};
    QTest::newRow("NUL in later lines")
        << QByteArray("a\r\nb\0c\r\nd\0\r\ne", 14) << true << QStringList{"a", "b", "d", "e"};
    // The file is read a mebibyte at a time: the NUL lies in the second read
    // of its line, and cutting it there leaves a blank line.
    QTest::newRow("NUL past the first read of a line")
        << QByteArray("a\r\n" + QByteArray(1 << 20, ' ') + QByteArray("\0y\r\nz", 6)) << true
        << QStringList{"a", "z"};
    // Line ends on each side of the first read's end, in the first line and
    // in a later one.
    for (int delta : {-2, -1, 0}) {
        for (const char* earlier : {"", "x\r\n"}) {
            const QByteArray first(1 << 20, 'a');
            const QByteArray line = first.left(first.size() + delta - int(std::strlen(earlier)));
            QTest::addRow("line end at read end%+d, %s", delta, *earlier ? "later" : "first")
                << QByteArray(earlier) + line + "\r\nb" << true
                << (*earlier ? QStringList{"x"} : QStringList{}) +
                       QStringList{QString::fromLatin1(line), "b"};
        }
    }
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF"
                                                        "first\r\n")
                                          << true << QStringList{QStringLiteral("\uFEFFfirst")};
}

void tst_ListFiles::load() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, allowDups);
    QFETCH(QStringList, added);
    QVERIFY(WriteBytes(Path("list.txt"), bytes));
    BoundList list({"Apple", "keep"});
    QString path = Path("list.txt");
    QVERIFY(list.lb.LoadListFromFile(path, allowDups));
    QCOMPARE(path, QString());
    QCOMPARE(list.Items(), QStringList({"Apple", "keep"}) + added);
}

void tst_ListFiles::loadEndingLinesAtLineFeeds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("LF lines") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR LF is one line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("CR alone still ends a line") << QByteArray("a\rb") << QStringList{"a", "b"};
    QTest::newRow("LF CR makes a blank line") << QByteArray("a\n\rb") << QStringList{"a", "b"};
    QTest::newRow("NUL ends the text") << QByteArray("a\0b\nc", 5) << QStringList{"a", "c"};
}

// With LineFeedEndsLine, a lone line feed ends a line as well.
void tst_ListFiles::loadEndingLinesAtLineFeeds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, added);
    QVERIFY(WriteBytes(Path("list.txt"), bytes));
    BoundList list({"keep"});
    QVERIFY(!list.lb.LineFeedEndsLine());
    list.lb.LineFeedEndsLine(true);
    QString path = Path("list.txt");
    QVERIFY(list.lb.LoadListFromFile(path));
    QCOMPARE(list.Items(), QStringList({"keep"}) + added);
    // What a save of an item holding a line feed then loads back: two items.
    BoundList saved({"x\ny"});
    QVERIFY(saved.lb.SaveListToFile(Path("saved.txt")));
    path = Path("saved.txt");
    QVERIFY(list.lb.LoadListFromFile(path));
    QCOMPARE(list.Items().mid(list.Items().size() - 2), (QStringList{"x", "y"}));
}

void tst_ListFiles::progressAndCancel_data() {
    QTest::addColumn<QString>("operation");
    // The call whose handler cancels: 0 never, 1 the first, -1 the last.
    QTest::addColumn<int>("cancelAt");
    for (const char* operation : {"load", "sorted load", "replace", "append"}) {
        QTest::addRow("%s, to the end", operation) << operation << 0;
        QTest::addRow("%s, cancelled at the first call", operation) << operation << 1;
        QTest::addRow("%s, cancelled at the last call", operation) << operation << -1;
    }
}

// The progress handler is called with growing Done up to Total at the end;
// returning false cancels: a load takes its items out again, a save leaves
// the file as it was, with no temporary file beside it, and neither is a
// failure with a reason.
void tst_ListFiles::progressAndCancel() {
    QFETCH(QString, operation);
    QFETCH(int, cancelAt);
    const QByteArray old("old\r\n");
    QVERIFY(WriteBytes(Path("old.txt"), old));
    const QStringList many = ManyItems(300000);
    QByteArray bytes;
    for (const QString& item : many) {
        bytes += item.toUtf8() + "\r\n";
    }
    QVERIFY(WriteBytes(Path("many.txt"), bytes));
    const bool load = operation.endsWith(QLatin1String("load"));
    const bool sorted = operation == QLatin1String("sorted load");
    BoundList list(load ? QStringList{"keep"} : many);
    list.lb.ListIndex(0);
    if (sorted) {
        // A sorted list puts the lines in order among its item.
        list.box->SetStyle(LBS_SORT);
    }
    QList<QPair<qint64, qint64>> calls;
    QList<QPair<qint64, qint64>> takingOut;
    list.lb.OnProgress([&](qint64 done, qint64 total) {
        if (list.lb.RollingBack()) {
            // Taking the lines out again reports too, and goes on whatever
            // the handler answers.
            takingOut.append({done, total});
            return false;
        }
        calls.append({done, total});
        const bool last = done == total;
        return !(cancelAt == 1 && calls.size() == 1) && !(cancelAt == -1 && last);
    });
    bool done = false;
    QString path = Path("many.txt");
    if (load) {
        done = list.lb.LoadListFromFile(path);
    } else {
        done = list.lb.SaveListToFile(Path("old.txt"), operation == QLatin1String("append"));
    }
    QVERIFY(!calls.isEmpty());
    for (const auto& reports : {calls, takingOut}) {
        for (qsizetype k = 1; k < reports.size(); ++k) {
            QVERIFY(reports[k].first >= reports[k - 1].first);
        }
    }
    for (const auto& [taken, lines] : std::as_const(takingOut)) {
        QVERIFY(taken <= lines);
        QVERIFY(lines <= many.size());
        if (cancelAt == -1) {
            QCOMPARE(lines, qint64(many.size()));
        }
    }
    QCOMPARE(done, cancelAt == 0);
    QCOMPARE(list.lb.Cancelled(), cancelAt != 0);
    QCOMPARE(list.lb.ErrorString(), QString());
    const qint64 total = load ? bytes.size() : many.size();
    QCOMPARE(calls.first().second, total);
    if (cancelAt != 1) {
        QCOMPARE(calls.last(), qMakePair(total, total));
    }
    if (sorted && cancelAt == 0) {
        const QStringList items = list.Items();
        QCOMPARE(items.size(), many.size() + 1);
        auto before = [](const QString& a, const QString& b) {
            const std::string x = a.toStdString();
            const std::string y = b.toStdString();
            const auto kx = ModelList::Key(x);
            const auto ky = ModelList::Key(y);
            return kx != ky ? kx < ky : x < y;
        };
        QVERIFY(std::is_sorted(items.begin(), items.end(), before));
        QCOMPARE(list.lb.List(list.lb.ListIndex()), QStringLiteral("keep"));
    } else if (load) {
        QCOMPARE(list.Items(), cancelAt == 0 ? QStringList{"keep"} + many : QStringList{"keep"});
        QCOMPARE(path.isEmpty(), cancelAt == 0);
        QCOMPARE(list.lb.ListIndex(), 0);
    } else if (cancelAt != 0) {
        QCOMPARE(ReadBytes(Path("old.txt")), old);
    } else {
        QCOMPARE(ReadBytes(Path("old.txt")),
                 operation == QLatin1String("append") ? old + bytes : bytes);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"many.txt", "old.txt"}));
}

void tst_ListFiles::addedLinesUnderOtherChanges_data() {
    // Where an operation puts its items (at the end, or anywhere as a sorted
    // list does), and how often another change comes between two of them.
    QTest::addColumn<bool>("anywhere");
    QTest::addColumn<int>("othersEvery");
    QTest::addColumn<bool>("clears");
    QTest::newRow("appended, no other change") << false << 0 << false;
    QTest::newRow("appended, others between") << false << 7 << false;
    QTest::newRow("anywhere, no other change") << true << 0 << false;
    QTest::newRow("anywhere, others between") << true << 3 << false;
    QTest::newRow("anywhere, others at every step") << true << 1 << false;
    QTest::newRow("others clear the list") << true << 5 << true;
}

// Differential: a model list of tagged items takes the operation's inserts
// and random inserts and removals of others'; taking out removes exactly the
// operation's items still there, the last added first, and leaves the rest
// in order.
void tst_ListFiles::addedLinesUnderOtherChanges() {
    QFETCH(bool, anywhere);
    QFETCH(int, othersEvery);
    QFETCH(bool, clears);
    for (uint seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        // Positive ids are the operation's, negative ones the others'.
        std::vector<int> model;
        for (int i = 0; i < 30; ++i) {
            model.push_back(-1 - i);
        }
        AddedLines added;
        int nextOwn = 1;
        int nextOther = -1000;
        for (int step = 0; step < 400; ++step) {
            const auto at = [&](size_t bound) {
                return static_cast<int32_t>(random.bounded(static_cast<quint32>(bound)));
            };
            const int32_t position = anywhere ? at(model.size() + 1) : int32_t(model.size());
            model.insert(model.begin() + position, nextOwn++);
            added.Added(position);
            if (othersEvery == 0 || step % othersEvery != 0) {
                continue;
            }
            if (clears && step == 200) {
                added.Changed(0, -int32_t(model.size()));
                model.clear();
            } else if (random.bounded(2) == 0 || model.empty()) {
                const int32_t first = at(model.size() + 1);
                const int32_t count = 1 + at(3);
                for (int32_t k = 0; k < count; ++k) {
                    model.insert(model.begin() + first + k, nextOther--);
                }
                added.Changed(first, count);
            } else {
                const int32_t first = at(model.size());
                const int32_t count = std::min<int32_t>(1 + at(3), int32_t(model.size()) - first);
                model.erase(model.begin() + first, model.begin() + first + count);
                added.Changed(first, -count);
            }
        }
        std::vector<int> expected;
        std::copy_if(model.begin(), model.end(), std::back_inserter(expected),
                     [](int id) { return id < 0; });
        int last = nextOwn;
        bool inOrder = true;
        const bool all = added.TakeOut(
            [&](int32_t index) {
                QVERIFY(index >= 0 && size_t(index) < model.size());
                // Only the operation's own items, the last added first.
                QVERIFY2(model[size_t(index)] > 0, qPrintable(QString::number(seed)));
                inOrder = inOrder && model[size_t(index)] < last;
                last = model[size_t(index)];
                model.erase(model.begin() + index);
            },
            [](int64_t, int64_t) { return true; });
        QVERIFY(all);
        QVERIFY(inOrder);
        QCOMPARE(model, expected);
    }
}

void tst_ListFiles::cancelledLoadTakesOutOnlyItsLines_data() {
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QString>("change");
    for (const bool sorted : {false, true}) {
        for (const char* change : {"insert at 0", "append", "remove the first"}) {
            QTest::addRow("%s, %s", sorted ? "sorted" : "unsorted", change) << sorted << change;
        }
    }
}

// Regression: a cancelled load took out the items it counted from the end,
// so that a change made during its progress reports cost an item that was
// there before (unsorted), or kept one of the load's lines (sorted). Now
// the load takes out exactly its own lines, reporting that too. (Changes
// between the load's own lines are the differential test's above.)
void tst_ListFiles::cancelledLoadTakesOutOnlyItsLines() {
    QFETCH(bool, sorted);
    QFETCH(QString, change);
    const QStringList many = ManyItems(300000);
    QByteArray bytes;
    for (const QString& item : many) {
        bytes += item.toUtf8() + "\r\n";
    }
    QVERIFY(WriteBytes(Path("many.txt"), bytes));
    BoundList list({"b first", "m middle", "z last"});
    if (sorted) {
        list.box->SetStyle(LBS_SORT);
    }
    QStringList expected = list.Items();
    const HWND hWnd = list.box->hWnd();
    int calls = 0;
    LRESULT answer = LB_ERR;
    list.lb.OnProgress([&](qint64, qint64) {
        if (list.lb.RollingBack()) {
            return true;
        }
        ++calls;
        if (calls == 1) {
            if (change == QLatin1String("insert at 0")) {
                answer = SendMessageA(hWnd, LB_INSERTSTRING, 0, LPARAM("other"));
                expected.prepend(QStringLiteral("other"));
            } else if (change == QLatin1String("append")) {
                answer = SendMessageA(hWnd, LB_ADDSTRING, 0, LPARAM("n other"));
                expected.insert(sorted ? 2 : expected.size(), QStringLiteral("n other"));
            } else {
                answer = SendMessageA(hWnd, LB_DELETESTRING, 0, 0);
                expected.removeFirst();
            }
        }
        return false;
    });
    QString path = Path("many.txt");
    QVERIFY(!list.lb.LoadListFromFile(path));
    QCOMPARE(calls, 1);
    QVERIFY(answer >= 0);
    QVERIFY(list.lb.Cancelled());
    QVERIFY(!list.lb.RollingBack());
    QCOMPARE(list.Items(), expected);
}

void tst_ListFiles::saveFailsWhenTheHandlerDeletesTheList_data() {
    // The same rows: a replace and an append.
    fullDiskGivesTheSystemsReason_data();
}

// Regression: a list control deleted by the progress handler in the middle
// of a save let it go on, writing a blank line for each item left, and put
// that file in the old one's place.
void tst_ListFiles::saveFailsWhenTheHandlerDeletesTheList() {
    QFETCH(bool, append);
    const QByteArray old("old\r\n");
    QVERIFY(WriteBytes(Path("old.txt"), old));
    // Enough items that the save outlasts the handler's first interval.
    QVERIFY(WriteBytes(Path("many.txt"), QByteArray("item\r\n").repeated(4000000)));
    BoundList list({});
    QString path = Path("many.txt");
    QVERIFY(list.lb.LoadListFromFile(path));
    bool deleted = false;
    list.lb.OnProgress([&](qint64 done, qint64 total) {
        if (done < total && !deleted) {
            delete list.box;
            deleted = true;
        }
        return true;
    });
    QVERIFY(!list.lb.SaveListToFile(Path("old.txt"), append));
    QVERIFY(deleted);
    QVERIFY(!list.lb.Cancelled());
    QVERIFY(!list.lb.ErrorString().isEmpty());
    QCOMPARE(ReadBytes(Path("old.txt")), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"many.txt", "old.txt"}));
}

void tst_ListFiles::loadFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.txt";
    QTest::newRow("empty name") << "";
    QTest::newRow("folder") << "folder";
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("device") << "/dev/zero";
    QTest::newRow("unreadable file") << "secret.txt";
    // Regression: procfs files claim to be regular files of size 0; reading
    // pagemap grew without end and kmsg blocked for ever.
    QTest::newRow("procfs: pagemap") << "/proc/self/pagemap";
    QTest::newRow("procfs: kmsg") << "/proc/kmsg";
    QTest::newRow("procfs: status") << "/proc/self/status";
    QTest::newRow("sysfs file") << "/sys/kernel/mm/transparent_hugepage/enabled";
}

void tst_ListFiles::loadFailures() {
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    QVERIFY(WriteBytes(Path("secret.txt"), "hidden\r\n"));
    QFile::setPermissions(Path("secret.txt"), QFileDevice::WriteOwner);
    QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFileDevice::ExeOther);
    QString path = name.isEmpty() || name.startsWith(QLatin1Char('/')) ? name : Path(name);
    const QString given = path;
    BoundList list({"a"});
    {
        AsNobody nobody;
        QVERIFY(!list.lb.LoadListFromFile(path));
    }
    QCOMPARE(path, given);
    QCOMPARE(list.Items(), QStringList{"a"});
    QVERIFY(!list.lb.ErrorString().isEmpty());
}

void tst_ListFiles::save_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty list") << QStringList{} << QByteArray();
    QTest::newRow("empty items and trailing spaces")
        << QStringList{"a", "", "b  ", "   "} << QByteArray("a\r\n\r\nb  \r\n   \r\n");
    QTest::newRow("multi-byte text") << QStringList{QStringLiteral("Grüße 😀")}
                                     << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                   "e \xF0\x9F\x98\x80\r\n");
    QTest::newRow("item of 300 bytes")
        << QStringList{QString(299, QLatin1Char('x')) + ' '} << QByteArray(299, 'x') + " \r\n";
    QTest::newRow("line feeds inside an item") << QStringList{"a\nb"} << QByteArray("a\nb\r\n");
}

void tst_ListFiles::save() {
    QFETCH(QStringList, items);
    QFETCH(QByteArray, bytes);
    QVERIFY(WriteBytes(Path("out.txt"), "old content that must go\r\n"));
    BoundList list(items);
    const QString path = Path("out.txt");
    QVERIFY(list.lb.SaveListToFile(path));
    QCOMPARE(path, Path("out.txt"));
    QCOMPARE(ReadBytes(path), bytes);
    QVERIFY(list.lb.ErrorString().isEmpty());
}

void tst_ListFiles::appendFollowsTheContent() {
    QVERIFY(WriteBytes(Path("out.txt"), "old"));
    BoundList list({"a", "b"});
    QVERIFY(list.lb.SaveListToFile(Path("out.txt"), true));
    QCOMPARE(ReadBytes(Path("out.txt")), QByteArray("olda\r\nb\r\n"));

    BoundList empty({});
    QVERIFY(empty.lb.SaveListToFile(Path("out.txt"), true));
    QCOMPARE(ReadBytes(Path("out.txt")), QByteArray("olda\r\nb\r\n"));
    QVERIFY(empty.lb.SaveListToFile(Path("new.txt"), true));
    QVERIFY(QFileInfo::exists(Path("new.txt")));
    QCOMPARE(ReadBytes(Path("new.txt")), QByteArray());
}

void tst_ListFiles::roundTrip() {
    const QStringList items{"one",
                            "",
                            "  two  ",
                            "   ",
                            "Three",
                            "three",
                            QStringLiteral("vier ü"),
                            QString(1000, QLatin1Char('z'))};
    BoundList saved(items);
    QVERIFY(saved.lb.SaveListToFile(Path("round.txt")));
    BoundList loaded({});
    QString path = Path("round.txt");
    QVERIFY(loaded.lb.LoadListFromFile(path));
    QStringList expected = items;
    expected.removeIf([](const QString& item) { return item.trimmed().isEmpty(); });
    QCOMPARE(loaded.Items(), expected);
}

void tst_ListFiles::saveFailuresKeepTheOldFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("append");
    QTest::newRow("path is a folder") << "folder" << false;
    QTest::newRow("append to a folder") << "folder" << true;
    QTest::newRow("missing folder") << "nowhere/out.txt" << false;
    QTest::newRow("named pipe refused") << "pipe" << false;
    QTest::newRow("device refused") << "/dev/null" << false;
    QTest::newRow("link to a device refused") << "devlink" << false;
    QTest::newRow("read-only folder") << "readonly/old.txt" << false;
    QTest::newRow("read-only file, append") << "readonly/old.txt" << true;
    QTest::newRow("empty name") << "" << false;
    // Regression: a replace turned the first link of a loop into a file.
    QTest::newRow("link loop") << "loop1" << false;
    QTest::newRow("link loop, append") << "loop1" << true;
}

void tst_ListFiles::saveFailuresKeepTheOldFile() {
    QFETCH(QString, target);
    QFETCH(bool, append);
    QDir dir(m_dir->path());
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    QVERIFY(dir.mkdir(QStringLiteral("readonly")));
    QVERIFY(WriteBytes(Path("readonly/old.txt"), "old\r\n"));
    QFile::setPermissions(Path("readonly/old.txt"), QFileDevice::ReadOwner);
    QFile::setPermissions(Path("readonly"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QCOMPARE(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), Path("devlink")));
    QVERIFY(QFile::link(Path("loop2"), Path("loop1")));
    QVERIFY(QFile::link(Path("loop1"), Path("loop2")));
    // Readable and searchable by everyone, writable by none but its owner.
    QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFileDevice::ExeOther |
                                             QFileDevice::ReadOther);
    QFile::setPermissions(Path("readonly"), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(Path("readonly/old.txt"),
                          QFileDevice::ReadOwner | QFileDevice::ReadOther);

    const QString path =
        target.isEmpty() || target.startsWith(QLatin1Char('/')) ? target : Path(target);
    BoundList list({"new", "items"});
    {
        AsNobody nobody;
        QVERIFY(!list.lb.SaveListToFile(path, append));
    }
    QVERIFY(!list.lb.ErrorString().isEmpty());
    QCOMPARE(ReadBytes(Path("readonly/old.txt")), QByteArray("old\r\n"));
    QVERIFY(QFileInfo(Path("pipe")).exists() && !QFileInfo(Path("pipe")).isFile());
    QVERIFY(QFileInfo(Path("devlink")).isSymLink());
    QVERIFY(QFileInfo(Path("loop1")).isSymLink() && QFileInfo(Path("loop2")).isSymLink());
    QVERIFY(QFileInfo(Path("folder")).isDir());
    QFile::setPermissions(Path("readonly"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Regression: a replace that failed half way (a full disk) used to leave a
// truncated file where the old one was.
void tst_ListFiles::saveFailingHalfwayKeepsTheOldFile() {
    const QByteArray old = QByteArray("the old list\r\n").repeated(10);
    QVERIFY(WriteBytes(Path("full.txt"), old));
    BoundList list(ManyItems(20000));
    {
        FileSizeLimit limit(64 * 1024);
        QVERIFY(!list.lb.SaveListToFile(Path("full.txt")));
    }
    QCOMPARE(list.lb.ErrorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(ReadBytes(Path("full.txt")), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full.txt"});
}

// Regression: a failed append left the old content plus a torn tail of new
// lines, and said only that the file could not be written.
void tst_ListFiles::appendFailingHalfwayKeepsTheOldContent() {
    const QByteArray old("old\r\n");
    QVERIFY(WriteBytes(Path("full.txt"), old));
    BoundList list(ManyItems(20000));
    {
        FileSizeLimit limit(64 * 1024);
        QVERIFY(!list.lb.SaveListToFile(Path("full.txt"), true));
    }
    QCOMPARE(list.lb.ErrorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(ReadBytes(Path("full.txt")), old);
}

void tst_ListFiles::fullDiskGivesTheSystemsReason_data() {
    QTest::addColumn<bool>("append");
    QTest::newRow("replace") << false;
    QTest::newRow("append") << true;
}

// Regression: a disk that filled mid-write said only "The file could not be
// written". A small tmpfs stands for the full disk.
void tst_ListFiles::fullDiskGivesTheSystemsReason() {
    QFETCH(bool, append);
    const QString mountPoint = Path("small");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("small")));
    if (!IsRoot() || ::mount("listext-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                             "size=256k") != 0) {
        QSKIP("a small file system cannot be mounted here");
    }
    const QString path = mountPoint + QStringLiteral("/list.txt");
    const QByteArray old("old\r\n");
    bool same = false;
    {
        QVERIFY(WriteBytes(path, old));
        BoundList list(ManyItems(20000));
        const bool saved = list.lb.SaveListToFile(path, append);
        const QString reason = list.lb.ErrorString();
        same = ReadBytes(path) == old;
        ::umount(QFile::encodeName(mountPoint).constData());
        QVERIFY(!saved);
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
    QVERIFY(same);
}

// Regression: a replace save as root gave another user's file to root.
// Regression: a file alice:project 0660 (with the set-group bit), replaced by
// bob, a member of project, became bob's and bob's group's, locking alice
// out: the owner may not be given away, but the group still can be.
void tst_ListFiles::replaceByAGroupMemberKeepsTheGroup() {
    if (!IsRoot()) {
        QSKIP("only root may act as two other users");
    }
    constexpr uid_t alice = 60001;
    constexpr uid_t bob = 60002;
    constexpr gid_t bobGroup = 60002;
    constexpr gid_t project = 60010;
    const QByteArray file = QFile::encodeName(Path("shared.txt"));
    QVERIFY(WriteBytes(Path("shared.txt"), "old\r\n"));
    QCOMPARE(::chown(file.constData(), alice, project), 0);
    QCOMPARE(::chmod(file.constData(), 02660), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777), 0);
    BoundList list({"new"});
    for (const bool append : {false, true}) {
        std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
        QVERIFY(::getgroups(static_cast<int>(groups.size()), groups.data()) >= 0);
        const gid_t member[] = {project};
        QCOMPARE(::setgroups(1, member), 0);
        QCOMPARE(::setegid(bobGroup), 0);
        QCOMPARE(::seteuid(bob), 0);
        const bool saved = list.lb.SaveListToFile(Path("shared.txt"), append);
        QCOMPARE(::seteuid(0), 0);
        QCOMPARE(::setegid(0), 0);
        QCOMPARE(::setgroups(groups.size(), groups.data()), 0);
        QVERIFY2(saved, qPrintable(list.lb.ErrorString()));
        struct stat info {};
        QCOMPARE(::stat(file.constData(), &info), 0);
        QCOMPARE(info.st_gid, project);
        QCOMPARE(info.st_mode & 07777, mode_t{02660});
    }
    QCOMPARE(ReadBytes(Path("shared.txt")), QByteArray("new\r\nnew\r\n"));
}

void tst_ListFiles::saveNeverTouchesAFileSwappedIn_data() {
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("device");
    QTest::newRow("replace, pipe") << false << false;
    QTest::newRow("append, pipe") << true << false;
    QTest::newRow("replace, device") << false << true;
    QTest::newRow("append, device") << true << true;
}

// Regression: with the target swapped for a pipe or a device between the
// check and the open, an append hung in open() or wrote into the pipe, and a
// replace put a regular file in the place of the pipe or device. A racing
// thread swaps a regular file and the other one back and forth while the list
// is saved again and again: no save hangs, nothing is written into the pipe,
// the pipe or device stays, and the regular file holds old bytes and whole
// lists only.
void tst_ListFiles::saveNeverTouchesAFileSwappedIn() {
    QFETCH(bool, append);
    QFETCH(bool, device);
    const QByteArray target = QFile::encodeName(Path("target.txt"));
    const QByteArray other = QFile::encodeName(Path("other"));
    QVERIFY(WriteBytes(Path("target.txt"), "old\r\n"));
    if (device) {
        // A node of the null device where one may be made, else a link to it.
        if (::mknod(other.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), Path("other")));
        }
    } else {
        QCOMPARE(::mkfifo(other.constData(), 0666), 0);
    }
    // A reader keeps the pipe open, so that a write into it would succeed.
    const int reader = device ? -1 : ::open(other.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(device || reader >= 0);
    struct stat special {};
    QCOMPARE(::lstat(other.constData(), &special), 0);

    std::atomic<bool> stop = false;
    std::thread racer([&] {
        while (!stop) {
            ::renameat2(AT_FDCWD, target.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE);
        }
    });
    BoundList list({"new"});
    int saved = 0;
    for (int trial = 0; trial < 200; ++trial) {
        saved += list.lb.SaveListToFile(Path("target.txt"), append) ? 1 : 0;
    }
    stop = true;
    racer.join();

    struct stat a {};
    struct stat b {};
    QCOMPARE(::lstat(target.constData(), &a), 0);
    QCOMPARE(::lstat(other.constData(), &b), 0);
    const bool specialAtTarget = a.st_ino == special.st_ino;
    const struct stat& stayed = specialAtTarget ? a : b;
    QCOMPARE(stayed.st_ino, special.st_ino);
    QCOMPARE(stayed.st_mode & S_IFMT, special.st_mode & S_IFMT);
    const QByteArray regular = ReadBytes(Path(specialAtTarget ? "other" : "target.txt"));
    if (append) {
        QVERIFY(regular.startsWith("old\r\n"));
        QCOMPARE(regular.mid(5), QByteArray("new\r\n").repeated(int(regular.size() - 5) / 5));
    } else {
        QVERIFY(regular == "old\r\n" || regular == "new\r\n");
    }
    if (reader >= 0) {
        // At its end or empty: nothing was written into it.
        char byte = 0;
        QVERIFY(::read(reader, &byte, 1) <= 0);
        ::close(reader);
    }
    qInfo("%d of 200 saves succeeded", saved);
}

void tst_ListFiles::replaceKeepsTheOwner() {
    if (!IsRoot()) {
        QSKIP("only root may give a file to another user");
    }
    QVERIFY(WriteBytes(Path("theirs.txt"), "old\r\n"));
    QCOMPARE(::chown(QFile::encodeName(Path("theirs.txt")).constData(), 65534, 65534), 0);
    BoundList list({"x"});
    QVERIFY(list.lb.SaveListToFile(Path("theirs.txt")));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(Path("theirs.txt")).constData(), &info), 0);
    QCOMPARE(info.st_uid, uid_t(65534));
    QCOMPARE(info.st_gid, gid_t(65534));
    QCOMPARE(ReadBytes(Path("theirs.txt")), QByteArray("x\r\n"));
}

void tst_ListFiles::saveSurvivesKill_data() {
    QTest::addColumn<bool>("append");
    QTest::newRow("replace") << false;
    // Regression: an append killed half way left a torn tail.
    QTest::newRow("append") << true;
}

// A save killed at any moment leaves the whole old or the whole new file: for
// an append, the old bytes or the old bytes followed by the whole list.
// Regression: a kill during the writing left the temporary file beside the
// list. Now only a kill in the instant between naming it and removing the old
// file under its name can leave a file.
void tst_ListFiles::saveSurvivesKill() {
    QFETCH(bool, append);
    const QByteArray old = QByteArray("the old list\r\n").repeated(1000);
    BoundList list(ManyItems(200000));
    QByteArray whole = append ? old : QByteArray();
    for (const QString& item : list.Items()) {
        whole += item.toUtf8() + "\r\n";
    }
    QRandomGenerator random(7);
    int leftBehind = 0;
    for (int trial = 0; trial < 20; ++trial) {
        QVERIFY(WriteBytes(Path("killed.txt"), old));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::_exit(list.lb.SaveListToFile(Path("killed.txt"), append) ? 0 : 1);
        }
        ::usleep(random.bounded(60000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QByteArray now = ReadBytes(Path("killed.txt"));
        QVERIFY2(now == old || now == whole,
                 qPrintable(QStringLiteral("trial %1: %2 bytes").arg(trial).arg(now.size())));
        for (const QString& name : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY(name.startsWith(QStringLiteral("killed.txt")));
            if (name != QStringLiteral("killed.txt")) {
                ++leftBehind;
                QVERIFY(QFile::remove(Path(name)));
            }
        }
    }
    if (UnnamedFilesAllowed(m_dir->path())) {
        QVERIFY2(leftBehind <= 2, qPrintable(QStringLiteral("%1 files left").arg(leftBehind)));
    }
}

void tst_ListFiles::saveNamesNoFileBeforeItsEnd_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("append");
    QTest::newRow("replace") << true << false;
    QTest::newRow("append") << true << true;
    QTest::newRow("new file") << false << false;
}

// While a save writes, the folder holds the list file alone, where the file
// system takes unnamed files.
void tst_ListFiles::saveNamesNoFileBeforeItsEnd() {
    QFETCH(bool, exists);
    QFETCH(bool, append);
    if (!UnnamedFilesAllowed(m_dir->path())) {
        QSKIP("the file system takes no unnamed files");
    }
    if (exists) {
        QVERIFY(WriteBytes(Path("list.txt"), "old\r\n"));
    }
    BoundList list(ManyItems(100000));
    QStringList seen;
    list.lb.OnProgress([&](qint64, qint64) {
        seen = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        return true;
    });
    QVERIFY(list.lb.SaveListToFile(Path("list.txt"), append));
    QCOMPARE(seen, exists ? QStringList{"list.txt"} : QStringList{});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"});
    QCOMPARE(
        ReadBytes(Path("list.txt")).size(), (append ? 5 : 0) + [&] {
            qsizetype size = 0;
            for (const QString& item : list.Items()) {
                size += item.toUtf8().size() + 2;
            }
            return size;
        }());
}

void tst_ListFiles::saveThroughLinkKeepsLinkAndPermissions() {
    QVERIFY(WriteBytes(Path("target.txt"), "old\r\n"));
    QFile::setPermissions(Path("target.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup);
    QVERIFY(QFile::link(Path("target.txt"), Path("link.txt")));
    BoundList list({"x"});
    QVERIFY(list.lb.SaveListToFile(Path("link.txt")));
    QVERIFY(QFileInfo(Path("link.txt")).isSymLink());
    QCOMPARE(ReadBytes(Path("target.txt")), QByteArray("x\r\n"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(Path("target.txt")).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
}

void tst_ListFiles::fileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << "my list .txt";
    QTest::newRow("quotes") << "it's \"quoted\".txt";
    QTest::newRow("newline") << "two\nlines.txt";
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße 日本.txt");
    QTest::newRow("leading dash") << "-rf.txt";
}

void tst_ListFiles::fileNames() {
    QFETCH(QString, name);
    BoundList list({"one", "two"});
    QVERIFY(list.lb.SaveListToFile(Path(name)));
    QVERIFY(list.lb.SaveListToFile(Path(name)));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    BoundList loaded({});
    QString path = Path(name);
    QVERIFY(loaded.lb.LoadListFromFile(path));
    QCOMPARE(loaded.Items(), QStringList({"one", "two"}));
}

void tst_ListFiles::loadWithinAMemoryLimit_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("loads");
    // Regression: the bytes after a line's NUL were kept, so that a file of
    // no line ends (512 MiB of zeros here) was held in memory whole.
    QTest::newRow("NUL, then 512 MiB without a line end")
        << QByteArray("a\0", 2) << (qint64{512} << 20) << true;
    // Regression: std::bad_alloc terminated the program.
    QTest::newRow("a line larger than the memory")
        << QByteArray(1 << 20, 'a') << (qint64{384} << 20) << false;
}

// A load in a child process whose address space is its size now and 256 MiB
// more: a file of zeros after a NUL loads within it, and a line that cannot
// fit fails as a failed load does, with the system's reason.
void tst_ListFiles::loadWithinAMemoryLimit() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("the sanitizers reserve far more address space than any limit here");
#endif
    QFETCH(QByteArray, head);
    QFETCH(qint64, size);
    QFETCH(bool, loads);
    const QString path = Path("big.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (head.at(head.size() - 1) == '\0') {
            QCOMPARE(file.write(head), qint64(head.size()));
            QVERIFY(file.resize(size));
            file.seek(size);
        } else {
            for (qint64 written = 0; written < size; written += head.size()) {
                QCOMPARE(file.write(head), qint64(head.size()));
            }
        }
        QCOMPARE(file.write("\r\nb"), qint64(3));
    }
    BoundList list({"keep"});
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
            (256u << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        QString given = path;
        const bool loaded = list.lb.LoadListFromFile(given);
        const QStringList items = list.Items();
        bool right = false;
        if (loaded) {
            right = items == QStringList({"keep", "a", "b"});
        } else {
            right = list.lb.ErrorString() == QString::fromLocal8Bit(std::strerror(ENOMEM)) &&
                    items.first() == QStringLiteral("keep");
        }
        ::_exit(right ? (loaded ? 10 : 11) : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the load ended the process");
    QCOMPARE(WEXITSTATUS(status), loads ? 10 : 11);
}

void tst_ListFiles::oneLineOf100Megabytes() {
    const qsizetype size = 100 * 1024 * 1024;
    {
        QFile file(Path("big.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, 'x');
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(file.write(block), block.size());
        }
    }
    BoundList list({});
    QString path = Path("big.txt");
    QVERIFY(list.lb.LoadListFromFile(path));
    QCOMPARE(list.lb.ListCount(), 1);
    QCOMPARE(SendMessageA(list.box->hWnd(), LB_GETTEXTLEN, 0, 0), LRESULT(size));
    QVERIFY(list.lb.SaveListToFile(Path("big2.txt")));
    QCOMPARE(QFileInfo(Path("big2.txt")).size(), size + 2);
}

void tst_ListFiles::millionShortLines() {
    {
        QFile file(Path("many.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes;
        for (int i = 0; i < 1000000; ++i) {
            bytes += QByteArray::number(i % 1000) + "\r\n";
        }
        QCOMPARE(file.write(bytes), bytes.size());
    }
    BoundList list({});
    QString path = Path("many.txt");
    QVERIFY(list.lb.LoadListFromFile(path, false));
    QCOMPARE(list.lb.ListCount(), 1000);
    path = Path("many.txt");
    QVERIFY(list.lb.LoadListFromFile(path, true));
    QCOMPARE(list.lb.ListCount(), 1001000);
    QCOMPARE(list.lb.List(1000999), QStringLiteral("999"));
}

QTEST_MAIN(tst_ListFiles)
#include "tst_listfiles.moc"
