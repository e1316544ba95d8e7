// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/Form1.h"
#include "DemoWindow/OperationProgress.h"
#include "ModalScript.h"
#include "Platform/Classic/Application.h"
#include "Platform/ListJournal.h"
#include "Platform/Screen.h"
#include "TestFiles.h"
#include "TestLists.h"
#include "TestWindows.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QUrl>

#include <memory>
#include <sys/stat.h>

namespace {

// A list file of count lines "line number 0" and on, each ended by CR LF.
QByteArray NumberedLines(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += "line number " + QByteArray::number(i) + "\r\n";
    }
    return bytes;
}

// An object whose handler fails, to see that a failure escaping a handler is
// reported and does not end the program.
class FailingObject : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("Overflow");
        }
        return QObject::event(event);
    }
};

QByteArray InitialBytes() {
    QByteArray bytes;
    for (const QString& line : kInitial) {
        bytes += line.toUtf8() + "\r\n";
    }
    return bytes;
}

} // namespace

// Long commands show their progress dialog at once, for as long as it
// lives, where the program waits half a second.
struct ProgressAtOnce {
    ProgressAtOnce() : kept(std::exchange(OperationProgress::kDelayMs, 0)) {}
    ~ProgressAtOnce() { OperationProgress::kDelayMs = kept; }
    ProgressAtOnce(const ProgressAtOnce&) = delete;
    ProgressAtOnce& operator=(const ProgressAtOnce&) = delete;
    int kept;
};

class tst_Form1 : public QObject {
    Q_OBJECT

private slots:
    void startUp();
    void layoutAndNames();
    void accessibleNames();
    void labelsFollowTheSelection();
    void hugeItemIsReadWholeAndShownAsFarAsAScreenShowsIt();
    void tickWithoutChangeDoesNothing();
    void deletingTheListStopsTheStatusDisplay();
    void toolTipOfALongItemIsOneLine();
    void menuKeyOpensTheMenuOverTheSelectedItem_data();
    void menuKeyOpensTheMenuOverTheSelectedItem();
    void setIndex_data();
    void setIndex();
    void getItem_data();
    void getItem();
    void insertItem_data();
    void insertItem();
    void modifyItem_data();
    void modifyItem();
    void removeSelected();
    void clearList();
    void userTextIsShownAsPlainText();
    void failureInHandlerIsReported();
    void saveToNewFile();
    void saveOverExistingFile_data();
    void saveOverExistingFile();
    void cancelInFileDialogs();
    void loadAppends();
    void fileFailuresAreReported_data();
    void fileFailuresAreReported();
    void fileVanishingAfterTheDialog();
    void longOperationsShowProgressAndCancel_data();
    void longOperationsShowProgressAndCancel();
    void removalShowsProgressAndEscStopsIt();
    void undoAndRedoShowProgress();
    void deletingTheWindowDuringALoad();
    void closingStopsALongCommand_data();
    void closingStopsALongCommand();
    void changesWaitForALongCommand_data();
    void changesWaitForALongCommand();
    void pasteOfManyLinesShowsProgressAndEscTakesThemOut();
};

void tst_Form1::startUp() {
    auto window = MakeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("List extention example by Tolvex"));
    QCOMPARE(ItemsOf(*window->List1), kInitial);
    QTRY_COMPARE(window->lblSelected->text(), QStringLiteral("Selected: "));
    QCOMPARE(window->lblSIndex->text(), QStringLiteral("Index: -1"));
    QCOMPARE(window->lblCount->text(), QStringLiteral("Count: 7"));
    QCOMPARE(Form::TopOf(window->lblSelected), 2160.0f);
    QCOMPARE(Form::TopOf(window->lblSIndex), 2355.0f);
    QCOMPARE(Form::TopOf(window->lblCount), 2550.0f);
}

void tst_Form1::layoutAndNames() {
    auto window = MakeWindow();
    QCOMPARE(window->size(), QSize(440, 246));
    QCOMPARE(window->List1->geometry(), QRect(8, 8, 305, 121));
    QCOMPARE(window->Command4->text(), QStringLiteral("Remove All Dups"));
    QCOMPARE(window->Command4->toolTip(), QStringLiteral("remoce duplicates"));
    QCOMPARE(window->List1->toolTip(), QStringLiteral("Tolvex inc"));
    QCOMPARE(window->Label1->toolTip(), QStringLiteral("Tolvex inc"));
    QCOMPARE(window->children().indexOf(window->Label1), 0);
    for (const char* name : {"List1", "ckHScroll", "Command1", "ckDup", "lblCount", "Timer1", "CD1",
                             "mnuMenu", "mnuM3"}) {
        QVERIFY2(window->findChild<QObject*>(QLatin1String(name)) != nullptr, name);
    }
    // Focus moves through the controls in the designed tab order.
    const QList<QWidget*> order{window->List1,    window->ckHScroll, window->Command1,
                                window->Command2, window->Command3,  window->ckDup,
                                window->Command4, window->Command5,  window->Command6,
                                window->Command7, window->Command8,  window->Command9};
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->List1->setFocus();
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QCOMPARE(QApplication::focusWidget(), order[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), order.last());
    // Every caption fits its control.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width() - 4,
                 qPrintable(button->text()));
    }
}

void tst_Form1::accessibleNames() {
    auto window = MakeWindow();
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("Count: 7"));
    auto name = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face != nullptr ? face->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    QCOMPARE(name(window->List1), QStringLiteral("List"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->List1);
    QCOMPARE(list->role(), QAccessible::List);
    window->cLB().ListIndex(2);
    QCOMPARE(list->text(QAccessible::Value), kInitial[2]);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        QCOMPARE(name(button), button->text());
    }
    for (QLabel* label : {window->lblSelected, window->lblSIndex, window->lblCount}) {
        QCOMPARE(name(label), label->text());
    }
}

void tst_Form1::labelsFollowTheSelection() {
    auto window = MakeWindow();
    window->cLB().ListIndex(3);
    QTRY_COMPARE(window->lblSelected->text(), QStringLiteral("Selected: ") + kInitial[3]);
    QCOMPARE(window->lblSIndex->text(), QStringLiteral("Index: 3"));
    QVERIFY(window->lblSelected->height() > window->lblCount->height());
    QTRY_COMPARE(window->lblSIndex->y(), window->lblSelected->geometry().bottom() + 1);
    QCOMPARE(window->lblCount->y(), window->lblSIndex->geometry().bottom() + 1);
}

// Regression: a 10,000,000-character item froze the window: its row, its
// tooltip and the status label each laid out the whole text.
void tst_Form1::hugeItemIsReadWholeAndShownAsFarAsAScreenShowsIt() {
    auto window = MakeWindow();
    const QString huge(10'000'000, QLatin1Char('h'));
    window->cLB().AddItem(huge, 0);
    window->cLB().ListIndex(0);
    QCOMPARE(window->cLB().Text(), huge);
    QCOMPARE(window->cLB().List(0), huge);
    QTRY_VERIFY(window->lblSelected->text().endsWith(QChar(0x2026)));
    QVERIFY(window->lblSelected->text().size() <
            Screen::ScreenfulOfCharacters(window->lblSelected->font()) + 20);
    QVERIFY(window->lblSelected->text().startsWith(QStringLiteral("Selected: hhhh")));
    window->List1->repaint();

    // The tooltip holds what a screen could show, read only that far.
    window->cLB().ExtendToolTip(0, 100, 100);
    QCOMPARE(window->List1->toolTip(), Screen::Screenful(huge, QToolTip::font()));
    const QPoint local(10, window->List1->RowHeight() / 2);
    QHelpEvent help(QEvent::ToolTip, local, window->List1->viewport()->mapToGlobal(local));
    QCoreApplication::sendEvent(window->List1->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().size() < Screen::ScreenfulOfCharacters(QToolTip::font()) + 1000);
    QVERIFY(QToolTip::text().contains(QChar(0x2026)));
    QToolTip::hideText();
}

// Regression: code that deleted the list left the status tick reading it
// through a dangling pointer.
void tst_Form1::deletingTheListStopsTheStatusDisplay() {
    auto window = MakeWindow();
    QTRY_VERIFY(window->Timer1->isActive());
    delete window->List1.data();
    QVERIFY(window->List1 == nullptr);
    window->Timer1_Timer();
    QVERIFY(!window->Timer1->isActive());
    QTest::qWait(20);
}

// The status tick reads nothing while neither the items nor the selection
// changed, and catches up at the first change.
void tst_Form1::tickWithoutChangeDoesNothing() {
    auto window = MakeWindow();
    window->cLB().ListIndex(1);
    QTRY_COMPARE(window->lblSIndex->text(), QStringLiteral("Index: 1"));
    window->lblSIndex->setText(QStringLiteral("untouched"));
    window->Timer1_Timer();
    QCOMPARE(window->lblSIndex->text(), QStringLiteral("untouched"));
    window->cLB().ListIndex(2);
    QTRY_COMPARE(window->lblSIndex->text(), QStringLiteral("Index: 2"));
}

// Regression: the tooltip wrapped a 62-character item into four short lines.
void tst_Form1::toolTipOfALongItemIsOneLine() {
    auto window = MakeWindow();
    QCOMPARE(kInitial[3].size(), 62);
    const int row = 3;
    const float y =
        static_cast<float>((row * window->List1->RowHeight() + window->List1->RowHeight() / 2) *
                           Screen::TwipsPerPixelY());
    window->cLB().ExtendToolTip(0, 100, y);
    QCOMPARE(window->List1->toolTip(), kInitial[3]);
    const QPoint local(10, row * window->List1->RowHeight() + window->List1->RowHeight() / 2);
    QHelpEvent help(QEvent::ToolTip, local, window->List1->viewport()->mapToGlobal(local));
    QCoreApplication::sendEvent(window->List1->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            tip = widget;
        }
    }
    QVERIFY(tip != nullptr);
    QVERIFY2(tip->height() < 2 * QFontMetrics(QToolTip::font()).lineSpacing(),
             qPrintable(QString::number(tip->height())));
    QVERIFY(tip->width() > QFontMetrics(QToolTip::font()).horizontalAdvance(kInitial[3]));
    QToolTip::hideText();
}

void tst_Form1::menuKeyOpensTheMenuOverTheSelectedItem_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("row");
    QTest::newRow("item 4 selected") << 4 << 4;
    QTest::newRow("nothing selected: the first visible item") << -1 << 0;
}

// The keyboard's way to the right-click menu: it opens at the selected row,
// whatever the pointer does.
void tst_Form1::menuKeyOpensTheMenuOverTheSelectedItem() {
    QFETCH(int, selected);
    QFETCH(int, row);
    auto window = MakeWindow();
    window->activateWindow();
    window->List1->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->cLB().ListIndex(selected);
    QCursor::setPos(window->mapToGlobal(QPoint(window->width() - 2, window->height() - 2)));
    QPointer<QWidget> shown;
    QPoint at;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = popup;
            at = popup->pos();
            popup->close();
        }
    });
    poll.start();
    QTest::keyClick(window->List1, Qt::Key_Menu);
    poll.stop();
    QCOMPARE(shown.data(), static_cast<QWidget*>(window->mnuMenu));
    QCOMPARE(window->cLB().ListIndex(), row);
    const int height = window->List1->RowHeight();
    const QPoint centre = window->List1->viewport()->mapToGlobal(
        QPoint(window->List1->viewport()->width() / 2, row * height + height / 2));
    QVERIFY2((at - centre).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                                                  .arg(at.x())
                                                                  .arg(at.y())
                                                                  .arg(centre.x())
                                                                  .arg(centre.y())));
}

void tst_Form1::setIndex_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("selected");
    QTest::newRow("2") << false << "2" << 2;
    QTest::newRow("-1 clears") << false << "-1" << -1;
    QTest::newRow("empty") << false << "" << 0;
    QTest::newRow("letters") << false << "abc" << 0;
    QTest::newRow("spaces only") << false << "   " << 0;
    QTest::newRow("2.5 to even") << false << "2.5" << 2;
    QTest::newRow("3.5 to even") << false << "3.5" << 4;
    QTest::newRow("beyond the list") << false << "99" << 5;
    QTest::newRow("cancel changes nothing") << true << "" << 5;
}

void tst_Form1::setIndex() {
    QFETCH(bool, cancel);
    QFETCH(QString, answer);
    QFETCH(int, selected);
    QLocale::setDefault(QLocale::c());
    auto window = MakeWindow();
    window->cLB().ListIndex(5);
    ModalScript script;
    cancel ? script.Cancel() : script.Type(answer);
    window->Command1->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().at(0).title, QStringLiteral("Set Index"));
    QCOMPARE(script.SeenBoxes().at(0).text, QStringLiteral("Enter New Index:"));
    QCOMPARE(window->cLB().ListIndex(), selected);
}

void tst_Form1::getItem_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("default answer")
        << false << "0"
        << "The Item with the index of 0 is:\r\n\r\nThis is a normal listbox.";
    QTest::newRow("last") << false << "6"
                          << "The Item with the index of 6 is:\r\n\r\n" + kInitial[6];
    QTest::newRow("outside the list") << false << "7"
                                      << "The Item with the index of 7 is:\r\n\r\n";
    QTest::newRow("letters show item 0")
        << false << "x"
        << "The Item with the index of 0 is:\r\n\r\nThis is a normal listbox.";
    QTest::newRow("cancel shows nothing") << true << ""
                                          << "";
}

void tst_Form1::getItem() {
    QFETCH(bool, cancel);
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    auto window = MakeWindow();
    ModalScript script;
    if (cancel) {
        script.Cancel();
    } else {
        script.Type(answer).Press(QStringLiteral("OK"));
    }
    window->Command2->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().at(0).title, QStringLiteral("Find Item"));
    QCOMPARE(script.SeenBoxes().size(), size_t(cancel ? 1 : 2));
    if (!cancel) {
        const ModalScript::Seen& box = script.SeenBoxes().at(1);
        QCOMPARE(box.title, QStringLiteral("Tolvex example"));
        QCOMPARE(box.text, shown);
        QCOMPARE(box.icon, int(QMessageBox::NoIcon));
    }
}

void tst_Form1::insertItem_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("checkDup");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("where");
    QTest::addColumn<QString>("item");
    // An answer "<cancel>" presses Cancel in that box.
    QTest::newRow("empty position appends") << QStringList{"new", ""} << false << 8 << 7 << "new";
    QTest::newRow("position 0") << QStringList{"new", "0"} << false << 8 << 0 << "new";
    QTest::newRow("position 2.5 to even") << QStringList{"new", "2.5"} << false << 8 << 2 << "new";
    QTest::newRow("letters insert nothing") << QStringList{"new", "abc"} << false << 7 << -1 << "";
    QTest::newRow("spaces are no empty position")
        << QStringList{"new", " "} << false << 7 << -1 << "";
    QTest::newRow("both empty append an empty item")
        << QStringList{"", ""} << false << 8 << 7 << "";
    QTest::newRow("duplicate check refuses a case variant")
        << QStringList{"THIS IS A NORMAL LISTBOX.", ""} << true << 7 << -1 << "";
    QTest::newRow("duplicate check lets a new text in")
        << QStringList{"other", "1"} << true << 8 << 1 << "other";
    QTest::newRow("cancel in the first box") << QStringList{"<cancel>"} << false << 7 << -1 << "";
    QTest::newRow("cancel in the second box")
        << QStringList{"new", "<cancel>"} << false << 7 << -1 << "";
}

void tst_Form1::insertItem() {
    QFETCH(QStringList, answers);
    QFETCH(bool, checkDup);
    QFETCH(int, count);
    QFETCH(int, where);
    QFETCH(QString, item);
    QLocale::setDefault(QLocale::c());
    auto window = MakeWindow();
    window->ckDup->setChecked(checkDup);
    ModalScript script;
    for (const QString& answer : answers) {
        answer == QLatin1String("<cancel>") ? script.Cancel() : script.Type(answer);
    }
    window->Command3->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().at(0).text, QStringLiteral("Enter Item Text:"));
    if (answers.size() > 1) {
        QCOMPARE(script.SeenBoxes().at(1).text, QStringLiteral("Enter Item Index (Optional):"));
        QCOMPARE(script.SeenBoxes().at(1).title, QStringLiteral("Insert Item"));
    }
    QCOMPARE(window->cLB().ListCount(), count);
    if (where >= 0) {
        QCOMPARE(window->cLB().List(where), item);
    }
}

void tst_Form1::modifyItem_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("item");
    QTest::newRow("replaces the selected item") << 2 << "changed"
                                                << "changed";
    QTest::newRow("empty answer empties it") << 2 << ""
                                             << "";
    QTest::newRow("cancel keeps it") << 2 << "<cancel>" << kInitial[2];
    QTest::newRow("no selection asks nothing") << -1 << "<error>"
                                               << "";
}

void tst_Form1::modifyItem() {
    QFETCH(int, selected);
    QFETCH(QString, answer);
    QFETCH(QString, item);
    auto window = MakeWindow();
    window->cLB().ListIndex(selected);
    ModalScript script;
    if (answer == QLatin1String("<error>")) {
        script.Press(QStringLiteral("OK"));
    } else {
        answer == QLatin1String("<cancel>") ? script.Cancel() : script.Type(answer);
    }
    window->Command5->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().size(), size_t(1));
    const ModalScript::Seen& box = script.SeenBoxes().at(0);
    if (selected < 0) {
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("You must select an item to modify."));
        QCOMPARE(box.icon, int(QMessageBox::Information));
        QCOMPARE(ItemsOf(*window->List1), kInitial);
        return;
    }
    QCOMPARE(box.title, QStringLiteral("Modify Item"));
    QCOMPARE(box.text, QStringLiteral("Enter New Text:"));
    QCOMPARE(window->cLB().ListCount(), 7);
    QCOMPARE(window->cLB().List(selected), item);
}

void tst_Form1::removeSelected() {
    auto window = MakeWindow();
    {
        ModalScript script;
        script.Press(QStringLiteral("OK"));
        window->Command6->click();
        QVERIFY(script.Done());
        QCOMPARE(script.SeenBoxes().at(0).title, QStringLiteral("Error"));
        QCOMPARE(script.SeenBoxes().at(0).text,
                 QStringLiteral("You must select an item to remove."));
        QCOMPARE(window->cLB().ListCount(), 7);
    }
    window->cLB().ListIndex(1);
    window->Command6->click();
    QCOMPARE(window->cLB().ListCount(), 6);
    QCOMPARE(window->cLB().List(1), kInitial[2]);
}

void tst_Form1::clearList() {
    auto window = MakeWindow();
    QTest::mouseClick(window->Command9, Qt::LeftButton);
    QCOMPARE(window->cLB().ListCount(), 0);
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("Count: 0"));
}

void tst_Form1::userTextIsShownAsPlainText() {
    auto window = MakeWindow();
    window->cLB().AddItem(QStringLiteral("<b>bold</b>"), 0);
    window->cLB().ListIndex(0);
    QTRY_COMPARE(window->lblSelected->text(), QStringLiteral("Selected: <b>bold</b>"));
    QCOMPARE(window->lblSelected->textFormat(), Qt::PlainText);
    ModalScript script;
    script.Type(QStringLiteral("0")).Then([](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        QVERIFY(message != nullptr);
        QCOMPARE(message->textFormat(), Qt::PlainText);
        message->accept();
    });
    window->Command2->click();
    QVERIFY(script.Done());
}

void tst_Form1::failureInHandlerIsReported() {
    auto* app = qobject_cast<Application*>(QCoreApplication::instance());
    QVERIFY(app != nullptr);
    QSignalSpy caught(app, &Application::FailureCaught);
    ModalScript script;
    script.Press(QStringLiteral("OK"));
    FailingObject failing;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_VERIFY(script.Done());
    QCOMPARE(caught.size(), 1);
    QCOMPARE(script.SeenBoxes().at(0).title, QStringLiteral("Error"));
    QCOMPARE(script.SeenBoxes().at(0).text, QStringLiteral("Overflow"));
}

void tst_Form1::saveToNewFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new list.txt"));
    auto window = MakeWindow();
    ModalScript script;
    script.Then([](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Text Files (*.txt)")});
        QVERIFY(dialog->defaultSuffix().isEmpty());
        dialog->reject();
    });
    window->Command7->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().at(0).title, QStringLiteral("Save List"));

    ModalScript save;
    save.Choose(path);
    window->Command7->click();
    QVERIFY(save.Done());
    QCOMPARE(save.SeenBoxes().size(), size_t(1));
    QCOMPARE(ReadBytes(path), InitialBytes());
}

void tst_Form1::saveOverExistingFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("Yes writes the file anew") << "list.txt"
                                              << "&Yes" << true;
    QTest::newRow("No leaves it") << "list.txt"
                                  << "&No" << false;
    QTest::newRow("hidden file asks too") << ".hidden.txt"
                                          << "&No" << false;
}

void tst_Form1::saveOverExistingFile() {
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(WriteBytes(path, "old\r\n"));
    auto window = MakeWindow();
    ModalScript script;
    script.Choose(path).Press(answer);
    window->Command7->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().size(), size_t(2));
    const ModalScript::Seen& question = script.SeenBoxes().at(1);
    QCOMPARE(question.title, QStringLiteral("Confirm Overwrite"));
    QCOMPARE(question.text,
             QStringLiteral("The file ") + name +
                 QStringLiteral(" already exists.\r\nAre you sure you want to overwrite it?"));
    QCOMPARE(question.icon, int(QMessageBox::NoIcon));
    QCOMPARE(ReadBytes(path), written ? InitialBytes() : QByteArray("old\r\n"));
}

void tst_Form1::cancelInFileDialogs() {
    auto window = MakeWindow();
    ModalScript script;
    script.Cancel();
    window->Command7->click();
    QVERIFY(script.Done());
    ModalScript load;
    load.Cancel();
    window->Command8->click();
    QVERIFY(load.Done());
    QCOMPARE(script.SeenBoxes().size() + load.SeenBoxes().size(), size_t(2));
    QCOMPARE(load.SeenBoxes().at(0).title, QStringLiteral("Load List"));
    QCOMPARE(ItemsOf(*window->List1), kInitial);
}

void tst_Form1::loadAppends() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(WriteBytes(path, "first\r\n\r\nThis is a normal listbox.\r\nlast"));
    auto window = MakeWindow();
    ModalScript script;
    script.Choose(path);
    window->Command8->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().size(), size_t(1));
    QCOMPARE(ItemsOf(*window->List1),
             kInitial + QStringList({"first", "This is a normal listbox.", "last"}));
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("Count: 10"));
}

void tst_Form1::fileFailuresAreReported_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("message");
    QTest::newRow("save") << true << "The list could not be saved to %1: Not a regular file";
    QTest::newRow("load") << false << "The list could not be loaded from %1: Not a regular file";
}

// Regression: a failed save ended quietly, so the user believed it was saved.
void tst_Form1::fileFailuresAreReported() {
    QFETCH(bool, save);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    auto window = MakeWindow();
    ModalScript script;
    script.Choose(path).Press(QStringLiteral("OK"));
    (save ? window->Command7 : window->Command8)->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().size(), size_t(2));
    QCOMPARE(script.SeenBoxes().at(1).title, QStringLiteral("Error"));
    QCOMPARE(script.SeenBoxes().at(1).text, message.arg(path));
    QCOMPARE(script.SeenBoxes().at(1).icon, int(QMessageBox::Information));
    QCOMPARE(ItemsOf(*window->List1), kInitial);
}

void tst_Form1::fileVanishingAfterTheDialog() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.txt"));
    QVERIFY(WriteBytes(path, "x\r\n"));
    auto window = MakeWindow();
    ModalScript script;
    script
        .Then([path](QWidget* box) {
            auto* dialog = qobject_cast<QFileDialog*>(box);
            QVERIFY(dialog != nullptr);
            // The file goes once the dialog has chosen it, before the load.
            QObject::connect(dialog, &QDialog::finished, [path] { QFile::remove(path); });
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit != nullptr);
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
        })
        .Press(QStringLiteral("OK"));
    window->Command8->click();
    QVERIFY(script.Done());
    QCOMPARE(script.SeenBoxes().at(1).title, QStringLiteral("Error"));
    QCOMPARE(script.SeenBoxes().at(1).text,
             QStringLiteral("The list could not be loaded from %1: No such file or directory")
                 .arg(path));
    QCOMPARE(ItemsOf(*window->List1), kInitial);
}

void tst_Form1::longOperationsShowProgressAndCancel_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("escape");
    QTest::newRow("load") << false << false;
    QTest::newRow("load, Esc") << false << true;
    QTest::newRow("save") << true << false;
    QTest::newRow("replace save, Esc") << true << true;
}

// Regression: a load or save of millions of lines froze the window with a
// stale picture and nothing to stop it. The event loop runs meanwhile (a
// 10 ms timer ticks), a window-modal progress dialog shows (at once here,
// after half a second in the program), modeless so that the window's close
// reaches it, and Esc cancels: a load leaves the
// list as it was, a replace save the old file and no temporary file; no
// "Error" box follows.
void tst_Form1::longOperationsShowProgressAndCancel() {
    QFETCH(bool, save);
    QFETCH(bool, escape);
    const ProgressAtOnce atOnce;
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(WriteBytes(many, NumberedLines(1'500'000)));
    QVERIFY(WriteBytes(out, "old\r\n"));
    auto window = MakeWindow();
    if (save) {
        QString path = many;
        QVERIFY(window->cLB().LoadListFromFile(path));
    }
    const QStringList before = ItemsOf(*window->List1);
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    bool barShown = false;
    QString label;
    ModalScript script;
    if (save) {
        script.Choose(out).Press(QStringLiteral("&Yes"));
    } else {
        script.Choose(many);
    }
    script.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<QProgressDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->findChild<QProgressBar*>() != nullptr);
        barShown = dialog->findChild<QProgressBar*>()->isVisible();
        QTRY_VERIFY(dialog->labelText() != dialog->windowTitle());
        label = dialog->labelText();
        if (escape) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    (save ? window->Command7 : window->Command8)->click();
    QVERIFY(script.Done());
    QVERIFY(barShown);
    // The dialog says what it does, with counts.
    const QRegularExpression says(
        save ? QStringLiteral("^Saving out\\.txt: [0-9,.]+ of [0-9,.]+ items$")
             : QStringLiteral("^Loading many\\.txt: [0-9,.]+ lines \\(.+ of .+\\)$"));
    QVERIFY2(says.match(label).hasMatch(), qPrintable(label));
    QVERIFY(ticks > 0);
    for (const auto& seen : script.SeenBoxes()) {
        QVERIFY(seen.title != QStringLiteral("Error"));
    }
    QCOMPARE(window->List1->cursor().shape(), Qt::ArrowCursor);
    if (save) {
        QByteArray saved;
        for (const QString& item : before) {
            saved += item.toUtf8() + "\r\n";
        }
        QCOMPARE(ReadBytes(out), escape ? QByteArray("old\r\n") : saved);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"many.txt", "out.txt"}));
    } else {
        QCOMPARE(ItemsOf(*window->List1).size(),
                 escape ? before.size() : before.size() + 1'500'000);
    }
    if (escape) {
        QCOMPARE(ItemsOf(*window->List1), before);
    }
}

// A long undo or redo shows its progress under the action's text in a
// modeless dialog without Cancel, and the event loop keeps running.
void tst_Form1::undoAndRedoShowProgress() {
    const ProgressAtOnce atOnce;
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many.txt"));
    QVERIFY(WriteBytes(many, NumberedLines(1'500'000)));
    auto window = ActiveWindow();
    QString path = many;
    QVERIFY(window->cLB().LoadListFromFile(path));
    QTest::qWait(1);
    int ticks = 0;
    QSet<QString> counts;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        counts.insert(window->lblCount->text());
    });
    ticker.start();
    QStringList captions;
    bool cancellable = true;
    auto look = [&](QWidget* modal) {
        auto* dialog = qobject_cast<QProgressDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->findChild<QProgressBar*>()->isVisible());
        captions << dialog->labelText();
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        cancellable = std::any_of(buttons.begin(), buttons.end(),
                                  [](const QPushButton* button) { return button->isVisible(); });
    };
    ModalScript script;
    script.Then(look).Then(look);
    window->actUndo->trigger();
    QCOMPARE(ItemsOf(*window->List1), kInitial);
    window->actRedo->trigger();
    QCOMPARE(ItemsOf(*window->List1).size(), kInitial.size() + 1'500'000);
    QVERIFY(script.Done());
    QCOMPARE(captions, (QStringList{"Undo Load List From File", "Redo Load List From File"}));
    QVERIFY(!cancellable);
    QVERIFY(ticks > 0);
    // The count label follows the work, not only its end.
    QVERIFY2(counts.size() > 2, qPrintable(QStringList(counts.values()).join(u' ')));
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
}

// The yielding Remove All Dups shows a modeless progress dialog, and Esc with
// the focus on the list stops the removal at its next step, keeping what it
// removed as one undoable change.
void tst_Form1::removalShowsProgressAndEscStopsIt() {
    const ProgressAtOnce atOnce;
    auto window = ActiveWindow();
    for (int i = 0; i < 200000; ++i) {
        window->cLB().AddItem(QStringLiteral("item %1").arg(i % 100));
    }
    QCoreApplication::processEvents();
    const QStringList before = ItemsOf(*window->List1);
    window->List1->setFocus();
    bool modeless = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* dialog = window->findChild<QProgressDialog*>();
        if (dialog != nullptr && dialog->isVisible()) {
            probe.stop();
            modeless = dialog->windowModality() == Qt::NonModal;
            QTest::keyClick(window->List1, Qt::Key_Escape);
        }
    });
    probe.start();
    window->Command4->click();
    QVERIFY(modeless);
    const qsizetype left = ItemsOf(*window->List1).size();
    QVERIFY(left > 107);
    QVERIFY(left < before.size());
    QVERIFY(window->findChild<QProgressDialog*>() == nullptr);
    QVERIFY(window->List1->Journal()->Undo());
    QCOMPARE(ItemsOf(*window->List1), before);
}

// Code that deletes the window while a load runs the event loop for its
// progress ends the load without touching the window or its component again.
void tst_Form1::deletingTheWindowDuringALoad() {
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many.txt"));
    QVERIFY(WriteBytes(many, NumberedLines(1'000'000)));
    QPointer<Form1> window = MakeWindow().release();
    QTimer::singleShot(1, [&] { delete window.data(); });
    window->LoadFiles({many});
    QVERIFY(window == nullptr);
}

void tst_Form1::closingStopsALongCommand_data() {
    QTest::addColumn<QString>("command");
    // How the window is closed: its close (as the title bar's X and the
    // window manager's close do), or Ctrl+Q with the focus in the dialog.
    QTest::addColumn<bool>("quitKey");
    for (const char* command : {"load", "save", "remove duplicates", "undo"}) {
        QTest::addRow("%s, window closed", command) << command << false;
        QTest::addRow("%s, Ctrl+Q in the dialog", command) << command << true;
    }
}

// Regression: the close of the window and Ctrl+Q were dropped during a load,
// and Ctrl+Q during Remove All Dups, behind the window-modal dialog. The
// window now closes at once; a load, a save or a removal stops at its next
// report (a load without taking its lines out again, a save keeping the old
// file), and an undo, which cannot stop half-way, runs to its end.
void tst_Form1::closingStopsALongCommand() {
    QFETCH(QString, command);
    QFETCH(bool, quitKey);
    const ProgressAtOnce atOnce;
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(WriteBytes(many, NumberedLines(1'500'000)));
    QVERIFY(WriteBytes(out, "old\r\n"));
    auto window = ActiveWindow();
    const qsizetype initial = ItemsOf(*window->List1).size();
    if (command != QLatin1String("load")) {
        window->LoadFiles(QStringList{many});
        if (command == QLatin1String("remove duplicates")) {
            window->LoadFiles(QStringList{many});
        }
    }
    const qsizetype before = ItemsOf(*window->List1).size();
    bool closedDuring = false;
    const auto closeOnProgress = [&](QWidget* dialog) {
        QVERIFY(qobject_cast<QProgressDialog*>(dialog) != nullptr);
        if (quitKey) {
            QApplication::setActiveWindow(dialog);
            QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier);
        } else {
            window->close();
        }
        closedDuring = !window->isVisible();
    };
    ModalScript script;
    if (command == QLatin1String("load")) {
        script.Choose(many).Then(closeOnProgress);
        window->Command8->click();
    } else if (command == QLatin1String("save")) {
        script.Choose(out).Press(QStringLiteral("&Yes")).Then(closeOnProgress);
        window->Command7->click();
    } else if (command == QLatin1String("remove duplicates")) {
        script.Then(closeOnProgress);
        window->Command4->click();
    } else {
        script.Then(closeOnProgress);
        window->actUndo->trigger();
    }
    QVERIFY(closedDuring);
    QVERIFY(!window->isVisible());
    for (const auto& seen : script.SeenBoxes()) {
        QVERIFY(seen.title != QStringLiteral("Error"));
    }
    const qsizetype after = ItemsOf(*window->List1).size();
    if (command == QLatin1String("load")) {
        QVERIFY(after > before);
        QVERIFY(after < before + 1'500'000);
    } else if (command == QLatin1String("save")) {
        QCOMPARE(ReadBytes(out), QByteArray("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"many.txt", "out.txt"}));
    } else if (command == QLatin1String("remove duplicates")) {
        // Stopped while it built its search index, or later on.
        QVERIFY(after <= before);
        QVERIFY(after > before / 2);
    } else {
        QCOMPARE(after, initial);
    }
}

void tst_Form1::changesWaitForALongCommand_data() {
    QTest::addColumn<bool>("undo");
    // The change: a Ctrl+V of two lines, or a drop of a file of two lines.
    QTest::addColumn<bool>("drop");
    QTest::newRow("Ctrl+V during a load") << false << false;
    QTest::newRow("Ctrl+V during an undo") << true << false;
    QTest::newRow("a drop during a load") << false << true;
    QTest::newRow("a drop during an undo") << true << true;
}

// While a long command runs, the window's command buttons and undo are
// disabled, and a Ctrl+V or a drop waits for its end: it then adds its
// lines after the command's, as a command of its own that one Ctrl+Z takes
// out again.
void tst_Form1::changesWaitForALongCommand() {
    QFETCH(bool, undo);
    QFETCH(bool, drop);
    const ProgressAtOnce atOnce;
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many.txt"));
    const QString two = dir.filePath(QStringLiteral("two.txt"));
    QVERIFY(WriteBytes(many, NumberedLines(1'500'000)));
    QVERIFY(WriteBytes(two, "added one\r\nadded two\r\n"));
    auto window = ActiveWindow();
    if (undo) {
        window->LoadFiles(QStringList{many});
    }
    const QStringList before = ItemsOf(*window->List1);
    QGuiApplication::clipboard()->setText(QStringLiteral("added one\nadded two\n"));
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(two)});
    bool disabled = false;
    const auto changeOnProgress = [&](QWidget*) {
        disabled = !window->Command1->isEnabled() && !window->Command9->isEnabled() &&
                   !window->actUndo->isEnabled() && !window->List1->DragReorder() &&
                   window->List1->isEnabled();
        if (drop) {
            const QPoint at(10, 10);
            QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &enter);
            QDropEvent event(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &event);
        } else {
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        }
    };
    ModalScript script;
    if (undo) {
        script.Then(changeOnProgress);
        window->actUndo->trigger();
    } else {
        script.Choose(many).Then(changeOnProgress);
        window->Command8->click();
    }
    QVERIFY(script.Done());
    QVERIFY(disabled);
    QVERIFY(window->Command1->isEnabled());
    QVERIFY(window->List1->DragReorder());
    const QStringList done = ItemsOf(*window->List1);
    QCOMPARE(done.size(), undo ? kInitial.size() : before.size() + 1'500'000);
    QTRY_COMPARE(ItemsOf(*window->List1).size(), done.size() + 2);
    QCOMPARE(ItemsOf(*window->List1).mid(done.size()), (QStringList{"added one", "added two"}));
    QCOMPARE(window->List1->Journal()->Stack()->undoText(),
             drop ? window->Command8->text() : QStringLiteral("Paste"));
    window->actUndo->trigger();
    QCOMPARE(ItemsOf(*window->List1), done);
}

// Regression: a Ctrl+V of millions of lines blocked the window with no
// progress. Its dialog now shows, and Esc takes the lines out again.
void tst_Form1::pasteOfManyLinesShowsProgressAndEscTakesThemOut() {
    const ProgressAtOnce atOnce;
    auto window = ActiveWindow();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(NumberedLines(1'500'000)));
    QString caption;
    QString label;
    ModalScript script;
    script.Then([&](QWidget* box) {
        auto* dialog = qobject_cast<QProgressDialog*>(box);
        QVERIFY(dialog != nullptr);
        caption = dialog->windowTitle();
        QTRY_VERIFY(dialog->labelText().startsWith(QStringLiteral("Pasting: ")));
        label = dialog->labelText();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(caption, QStringLiteral("Paste"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Pasting: [0-9,.]+ lines \\([0-9]+%\\)$"))
                 .match(label)
                 .hasMatch(),
             qPrintable(label));
    QCOMPARE(ItemsOf(*window->List1), kInitial);
    QVERIFY(window->Command1->isEnabled());
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Tolvex example"));
    tst_Form1 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form1.moc"
