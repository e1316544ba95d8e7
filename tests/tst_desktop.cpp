// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/Form1.h"
#include "DemoWindow/ProgramIdentity.h"
#include "ModalScript.h"
#include "TestFiles.h"
#include "TestLists.h"
#include "TestWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QMimeData* FilesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data->setUrls(urls);
    return data;
}

// Whether the window accepts a drag of data, and drops it when it does.
bool Drop(Form1& window, QMimeData* data) {
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

} // namespace

class tst_Desktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QSettings().clear(); }
    void filesLoadInOrderAndFailuresAreReported();
    void droppedFilesLoad();
    void fileNamedInLatin1Loads();
    void startFilesLoadOnceTheWindowIsShown();
    void manyFailuresInOneBox();
    void settingsFileThatIsADeviceIsKept();
    void otherDropsAreRefused_data();
    void otherDropsAreRefused();
    void shortcutsRunTheCommands();
    void dialogOpensInTheLastFolder();
    void programIconIsBuiltIn();
};

void tst_Desktop::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(QStringLiteral("Tolvex tests"));
    QApplication::setApplicationName(QStringLiteral("tst_desktop"));
}

void tst_Desktop::filesLoadInOrderAndFailuresAreReported() {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    QVERIFY(WriteBytes(first, "one\r\ntwo\r\n"));
    QVERIFY(WriteBytes(second, "three\r\n"));
    auto window = MakeWindow();
    ModalScript script;
    script.Press(QStringLiteral("OK"));
    window->LoadFiles({first, dir.filePath(QStringLiteral("missing.txt")), second});
    QVERIFY(script.Done());
    QCOMPARE(ItemsOf(*window->List1), kInitial + QStringList({"one", "two", "three"}));
    QCOMPARE(script.SeenBoxes().size(), size_t(1));
    QCOMPARE(script.SeenBoxes().at(0).title, QStringLiteral("Error"));
    QVERIFY2(script.SeenBoxes().at(0).text.startsWith(
                 QStringLiteral("The list could not be loaded from %1: ")
                     .arg(dir.filePath(QStringLiteral("missing.txt")))),
             qPrintable(script.SeenBoxes().at(0).text));
}

// Regression: a name in Latin-1 given under a UTF-8 locale said "No such file
// or directory", as it did not survive the trip through QString.
void tst_Desktop::fileNamedInLatin1Loads() {
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "latin\r\n", 7), ssize_t(7));
    ::close(fd);
    auto window = MakeWindow();
    window->LoadFiles(QList<QByteArray>{name});
    QCOMPARE(ItemsOf(*window->List1), kInitial + QStringList({"latin"}));
}

// Regression: the files given at start loaded before the window manager had
// placed the window, so that the first error box stood at the screen's
// corner. They load once the window is exposed; --lf ends their lines at line
// feeds too, and only theirs.
void tst_Desktop::startFilesLoadOnceTheWindowIsShown() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("linux.txt"));
    QVERIFY(WriteBytes(file, "one\ntwo\n"));
    Form1 window;
    window.LoadFilesOnceShown({QFile::encodeName(file)}, true);
    QCoreApplication::processEvents();
    QCOMPARE(ItemsOf(*window.List1), kInitial);
    window.show();
    QTRY_COMPARE(ItemsOf(*window.List1), kInitial + QStringList({"one", "two"}));
    QVERIFY(!window.cLB().LineFeedEndsLine());
    window.LoadFiles({file});
    QCOMPARE(ItemsOf(*window.List1).last(), QStringLiteral("one\ntwo\n"));
}

// Regression: 2,000 missing files gave 2,000 boxes, one after another.
void tst_Desktop::manyFailuresInOneBox() {
    QTemporaryDir dir;
    QStringList missing;
    for (int i = 0; i < 25; ++i) {
        missing << dir.filePath(QStringLiteral("missing%1.txt").arg(i));
    }
    auto window = MakeWindow();
    ModalScript script;
    script.Press(QStringLiteral("OK"));
    window->LoadFiles(missing);
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().size(), size_t(1));
    const QStringList lines = script.SeenBoxes().at(0).text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 21);
    QVERIFY(lines.at(0).startsWith(
        QStringLiteral("The list could not be loaded from %1: ").arg(missing.at(0))));
    QVERIFY(lines.at(19).startsWith(
        QStringLiteral("The list could not be loaded from %1: ").arg(missing.at(19))));
    QCOMPARE(lines.at(20), QStringLiteral("(and 5 more)"));
}

// Regression: with the settings file a link to a device, remembering the
// folder put a regular file in the device's place.
void tst_Desktop::settingsFileThatIsADeviceIsKept() {
    QTemporaryDir dir;
    const QByteArray node = QFile::encodeName(dir.filePath(QStringLiteral("null")));
    if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        QSKIP("no device node can be made here");
    }
    const QString settings = QSettings().fileName();
    QDir().mkpath(QFileInfo(settings).absolutePath());
    QFile::remove(settings);
    QVERIFY(QFile::link(QFile::decodeName(node), settings));
    const QString file = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(WriteBytes(file, "x\r\n"));
    {
        auto window = MakeWindow();
        window->LoadFiles({file});
    }
    QSettings().sync();
    struct stat info {};
    QCOMPARE(::stat(node.constData(), &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
    QVERIFY(QFileInfo(settings).isSymLink());
    QFile::remove(settings);
}

void tst_Desktop::droppedFilesLoad() {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.txt"));
    const QString second = dir.filePath(QStringLiteral("b.txt"));
    QVERIFY(WriteBytes(first, "alpha\r\n"));
    QVERIFY(WriteBytes(second, "beta\r\ngamma"));
    auto window = MakeWindow();
    std::unique_ptr<QMimeData> data(FilesData({first, second}));
    QVERIFY(Drop(*window, data.get()));
    QTRY_COMPARE(ItemsOf(*window->List1), kInitial + QStringList({"alpha", "beta", "gamma"}));
}

void tst_Desktop::otherDropsAreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("a web address") << "web";
    QTest::newRow("a file and a web address") << "mixed";
}

void tst_Desktop::otherDropsAreRefused() {
    QFETCH(QString, kind);
    auto window = MakeWindow();
    std::unique_ptr<QMimeData> data(new QMimeData);
    if (kind == QLatin1String("text")) {
        data->setText(QStringLiteral("/etc/hostname"));
    } else if (kind == QLatin1String("web")) {
        data->setUrls({QUrl(QStringLiteral("https://example.com/list.txt"))});
    } else {
        data->setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/hostname")),
                       QUrl(QStringLiteral("https://example.com/list.txt"))});
    }
    QVERIFY(!Drop(*window, data.get()));
    // Nor does a load arrive a little later, from the event loop.
    QTest::qWait(20);
    QCOMPARE(ItemsOf(*window->List1), kInitial);
}

void tst_Desktop::shortcutsRunTheCommands() {
    auto window = ActiveWindow();
    const QStringList captions = [&] {
        QStringList all;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            all << button->text() + QLatin1Char('|') + button->toolTip();
        }
        return all;
    }();
    ModalScript script;
    script.Cancel().Cancel();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    // The closed dialog leaves no active window under the offscreen platform.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(script.Done(), qPrintable(QString::number(script.SeenBoxes().size())));
    QCOMPARE(script.SeenBoxes().at(0).title, QStringLiteral("Load List"));
    QCOMPARE(script.SeenBoxes().at(1).title, QStringLiteral("Save List"));
    // Delete removes the selected item while the list has the focus only.
    QApplication::setActiveWindow(window.get());
    window->cLB().ListIndex(1);
    window->List1->setFocus();
    QTest::keyClick(window->List1, Qt::Key_Delete);
    QCOMPARE(ItemsOf(*window->List1).size(), kInitial.size() - 1);
    QCOMPARE(ItemsOf(*window->List1).at(1), kInitial.at(2));
    window->cLB().ListIndex(1);
    window->Command1->setFocus();
    QTest::keyClick(window->Command1, Qt::Key_Delete);
    QCOMPARE(ItemsOf(*window->List1).size(), kInitial.size() - 1);
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!window->isVisible());
    // No caption or tooltip changed for the keys.
    QStringList after;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        after << button->text() + QLatin1Char('|') + button->toolTip();
    }
    QCOMPARE(after, captions);
}

void tst_Desktop::dialogOpensInTheLastFolder() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(WriteBytes(path, "x\n"));
    auto window = MakeWindow();
    QString opened;
    auto seeFolder = [&](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        QVERIFY(dialog != nullptr);
        opened = dialog->directory().absolutePath();
        dialog->reject();
    };
    {
        ModalScript script;
        script.Then(seeFolder);
        window->Command8->click();
        QVERIFY(script.Done());
    }
    QCOMPARE(opened, QDir(Form1::ListFolder()).absolutePath());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(opened,
             QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath()).absolutePath());
    {
        ModalScript script;
        script.Choose(path);
        window->Command8->click();
        QVERIFY(script.Done());
    }
    // Remembered across windows, and runs.
    auto next = MakeWindow();
    {
        ModalScript script;
        script.Then(seeFolder);
        next->Command7->click();
        QVERIFY(script.Done());
    }
    QCOMPARE(opened, QDir(dir.path()).absolutePath());
}

void tst_Desktop::programIconIsBuiltIn() {
    QCOMPARE(ProgramIdentity::Id(), QStringLiteral("com.tolvex.ListExtensionDemo"));
    const QIcon icon = ProgramIdentity::Icon();
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(QSize(48, 48)).isNull());
    QVERIFY(QFile::exists(QStringLiteral(":/icons/com.tolvex.ListExtensionDemo.svg")));
}

QTEST_MAIN(tst_Desktop)
#include "tst_desktop.moc"
