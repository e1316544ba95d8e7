// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/Form1.h"
#include "DemoWindow/OperationProgress.h"

#include "Platform/Classic/InputBox.h"
#include "Platform/Classic/MsgBox.h"
#include "Platform/Classic/NumberConversion.h"
#include "Platform/ListChange.h"
#include "Platform/ListJournal.h"
#include "Platform/Screen.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QUndoStack>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// A handler step whose failure is skipped: the handler goes on with its next
// step.
template <typename Step> void ContinueOnError(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

// A handler body that any failure ends silently, as Cancel in its file
// dialog does: the whole body is one step.
template <typename Body> void QuietExit(Body&& body) {
    ContinueOnError(std::forward<Body>(body));
}

// The window's texts keep their odd spellings ("extention", "greately",
// "remoce") as the window has always shown them.
const char* const kInitialLines[] = {
    "This is a normal listbox.",
    "The listbox is a very useful control,",
    "however it can be limited.",
    "But with the help of a little API you can do much more with it",
    "than it does by itself.",
    "This Class Module will greately improve the",
    "standard listbox's functionality.coded by Tolvex example",
};

// A count as the user's language writes it ("6,345,734").
QString Count(qint64 n) {
    return QLocale().toString(n);
}

// What a load's progress dialog says: the lines added so far and the bytes
// read of the file's; while a cancelled load takes its lines out again, how
// many of them are out.
OperationProgress::Label LoadLabel(const clsLB& lb, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qint64 before = lb.ListCount();
    return [&lb, name, before](qint64 done, qint64 total) {
        if (lb.RollingBack()) {
            return QStringLiteral("Taking the lines of %1 out again: %2 of %3 lines")
                .arg(name, Count(done), Count(total));
        }
        const QLocale locale;
        return QStringLiteral("Loading %1: %2 lines (%3 of %4)")
            .arg(name, Count(lb.ListCount() - before),
                 locale.formattedDataSize(done, 0, QLocale::DataSizeSIFormat),
                 locale.formattedDataSize(total, 0, QLocale::DataSizeSIFormat));
    };
}

// What the other long commands' dialogs say: what they do, and Done of
// Total in units.
OperationProgress::Label CountLabel(const QString& what, const QString& units) {
    return [what, units](qint64 done, qint64 total) {
        return QStringLiteral("%1: %2 of %3 %4").arg(what, Count(done), Count(total), units);
    };
}

constexpr int kButtonLeft = 4800;
constexpr int kButtonWidth = 1755;
constexpr int kButtonHeight = 255;
constexpr int kCheckHeight = 195;
constexpr int kLabelHeight = 195;

} // namespace

Form1::Form1(QWidget* parent) : Form(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("List extention example by Tolvex"));
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    SetClientSize(6600, 3690);

    // Created first, so that it lies beneath every other control and its
    // tooltip shows over the bare background only.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(QStringLiteral("Tolvex inc"));
    Label1->setAutoFillBackground(false);
    Place(Label1, 0, 0, 15255, 11175);
    // A background without text of its own: a screen reader has nothing to say of it.
    HideFromAccessibility(Label1);

    List1 = new ListBox(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("List"));
    Place(List1, 120, 120, 4575, 1815);
    List1->ToolTipText(QStringLiteral("Tolvex inc"));
    // Items move by dragging them, or by Alt+Up and Alt+Down.
    List1->SetDragReorder(true);
    for (const char* line : kInitialLines) {
        SendMessageA(List1->hWnd(), LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(line));
    }

    ckHScroll = new QCheckBox(QStringLiteral("Horizontal Scroll"), this);
    ckHScroll->setObjectName(QStringLiteral("ckHScroll"));
    Place(ckHScroll, kButtonLeft, 60, kButtonWidth, kCheckHeight);

    Command1 = Button("Command1", QStringLiteral("Set Index"), 300, QStringLiteral("set index"));
    Command2 = Button("Command2", QStringLiteral("Get Item"), 600, QStringLiteral("get index"));
    Command5 =
        Button("Command5", QStringLiteral("Modify Item"), 960, QStringLiteral("modify item"));
    Command3 =
        Button("Command3", QStringLiteral("Insert Item"), 1320, QStringLiteral("insert item"));

    ckDup = new QCheckBox(QStringLiteral("Check For Dup"), this);
    ckDup->setObjectName(QStringLiteral("ckDup"));
    ckDup->setToolTip(QStringLiteral("check for duplicates"));
    Place(ckDup, kButtonLeft, 1680, kButtonWidth, kCheckHeight);

    Command4 = Button("Command4", QStringLiteral("Remove All Dups"), 1920,
                      QStringLiteral("remoce duplicates"));
    Command6 = Button("Command6", QStringLiteral("Remove Selected"), 2280,
                      QStringLiteral("remove selected"));
    Command8 = Button("Command8", QStringLiteral("Load List"), 2640, QStringLiteral("load list"));
    Command7 = Button("Command7", QStringLiteral("Save List"), 3000, QStringLiteral("save list"));
    Command9 =
        Button("Command9", QStringLiteral("Clear List"), 3360, QStringLiteral("clear list."));

    lblSelected = StatusLabel("lblSelected", 2160, 2775);
    lblSIndex = StatusLabel("lblSIndex", 2520, 2820);
    lblCount = StatusLabel("lblCount", 2880, 2820);
    m_labelHeight = PixelsY(kLabelHeight);

    // Keyboard focus follows the designed tab order; labels take no focus.
    QWidget* order[] = {List1,    ckHScroll, Command1, Command2, Command3, ckDup,
                        Command4, Command5,  Command6, Command7, Command8, Command9};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5);

    CD1 = new CommonDialog(this);
    CD1->setObjectName(QStringLiteral("CD1"));

    mnuMenu = new QMenu(QStringLiteral("Menu"), this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    mnuM1 = mnuMenu->addAction(QStringLiteral("Menu Item 1"));
    mnuM1->setObjectName(QStringLiteral("mnuM1"));
    mnuM2 = mnuMenu->addAction(QStringLiteral("Menu Item 2"));
    mnuM2->setObjectName(QStringLiteral("mnuM2"));
    mnuM3 = mnuMenu->addAction(QStringLiteral("Menu Item 3"));
    mnuM3->setObjectName(QStringLiteral("mnuM3"));

    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    // Each command is one undoable change of the list, named by its caption.
    auto command = [this](QPushButton* button, void (Form1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, button, handler] {
            ListChange change(List1, button->text());
            (this->*handler)();
        });
    };
    command(Command1, &Form1::Command1_Click);
    command(Command2, &Form1::Command2_Click);
    command(Command3, &Form1::Command3_Click);
    command(Command4, &Form1::Command4_Click);
    command(Command5, &Form1::Command5_Click);
    command(Command6, &Form1::Command6_Click);
    command(Command7, &Form1::Command7_Click);
    command(Command8, &Form1::Command8_Click);
    command(Command9, &Form1::Command9_Click);
    connect(ckHScroll, &QCheckBox::clicked, this, &Form1::ckHScroll_Click);
    connect(List1, &ListBox::MouseMove, this, &Form1::List1_MouseMove);
    connect(List1, &ListBox::MouseUp, this, &Form1::List1_MouseUp);
    // A keyboard request for the menu is the right click that follows it,
    // with the menu placed on the selected row rather than at the pointer.
    connect(List1, &ListBox::contextMenuRequested, this,
            [this](const QPoint& pos) { PopupNextAt(List1->mapToGlobal(pos)); });

    // Keys only: no caption changes, and no menu bar.
    actOpen = Shortcut(QKeySequence::Open, this, [this] { Command8->click(); });
    actSave = Shortcut(QKeySequence::Save, this, [this] { Command7->click(); });
    actQuit = Shortcut(QKeySequence::Quit, this, [this] { close(); });
    // Themes of the Windows keyboard scheme (the default one) bind no key to Quit.
    if (actQuit->shortcuts().isEmpty()) {
        actQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    // Wherever the focus is, a long command's progress dialog included.
    actQuit->setShortcutContext(Qt::ApplicationShortcut);
    // Changes of the list that arrive during a long command wait for its end.
    actDelete = Shortcut(QKeySequence::Delete, List1,
                         [this] { RunOrDefer([this] { Command6->click(); }); });
    actCopy = Shortcut(QKeySequence::Copy, this, [this] { CopyItems(); });
    actPaste =
        Shortcut(QKeySequence::Paste, this, [this] { RunOrDefer([this] { PasteItems(); }); });
    setAcceptDrops(true);

    Form_Load();
    Timer1->start();

    // Every later change of the list can be undone; the initial lines cannot.
    List1->SetJournal(true);
    ListJournal* journal = List1->Journal();
    QUndoStack* history = journal->Stack();
    actUndo = history->createUndoAction(this);
    actUndo->setShortcuts(QKeySequence::Undo);
    actRedo = history->createRedoAction(this);
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Both usual redo keys, without binding one twice (which fires neither).
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        if (!redoKeys.contains(key)) {
            redoKeys << key;
        }
    }
    actRedo->setShortcuts(redoKeys);
    for (QAction* action : {actUndo, actRedo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // A long undo or redo shows its progress under the action's text.
    disconnect(actUndo, &QAction::triggered, history, &QUndoStack::undo);
    disconnect(actRedo, &QAction::triggered, history, &QUndoStack::redo);
    // One at a time, and none while another long command runs.
    const auto restore = [this, journal](QAction* action, bool (ListJournal::*step)()) {
        connect(action, &QAction::triggered, this, [this, journal, action, step] {
            if (LongCommandRunning()) {
                return;
            }
            const LongCommand running(*this);
            m_restoring = action->text();
            (journal->*step)();
            m_restoring.clear();
        });
    };
    restore(actUndo, &ListJournal::Undo);
    restore(actRedo, &ListJournal::Redo);
    journal->OnProgress([this](qint64 done, qint64 total) {
        if (!m_restoreProgress) {
            m_restoreProgress = std::make_unique<OperationProgress>(
                this, m_restoring.isEmpty() ? QStringLiteral("Undo") : m_restoring,
                OperationProgress::Restoring);
        }
        m_restoreProgress->Report(done, total);
        if (done >= total) {
            m_restoreProgress.reset();
        }
        return true;
    });
    // Refused while a command runs, such as a removal that yields.
    connect(journal, &ListJournal::OpenChanged, this, &Form1::UpdateUndoActions);
}

Form1::LongCommand::LongCommand(Form1& form) : m_form(&form) {
    if (form.m_longCommands++ == 0) {
        form.EnableCommands(false);
    }
}

Form1::LongCommand::~LongCommand() {
    // The window may have been deleted by a handler during the command.
    if (m_form == nullptr || --m_form->m_longCommands > 0) {
        return;
    }
    Form1* form = m_form;
    form->EnableCommands(true);
    if (!form->m_deferred.empty()) {
        QTimer::singleShot(0, form, [form] {
            for (auto& change : std::exchange(form->m_deferred, {})) {
                form->RunOrDefer(std::move(change));
            }
        });
    }
}

void Form1::RunOrDefer(std::function<void()> Change) {
    if (LongCommandRunning()) {
        m_deferred.push_back(std::move(Change));
    } else {
        Change();
    }
}

void Form1::EnableCommands(bool Enabled) {
    for (QPushButton* button : {Command1, Command2, Command3, Command4, Command5, Command6,
                                Command7, Command8, Command9}) {
        button->setEnabled(Enabled);
    }
    // The list scrolls and reads meanwhile, but its items do not move.
    if (List1 != nullptr) {
        List1->SetDragReorder(Enabled);
    }
    UpdateUndoActions();
}

void Form1::UpdateUndoActions() {
    ListJournal* journal = List1 != nullptr ? List1->Journal() : nullptr;
    const bool free = journal != nullptr && !journal->IsOpen() && !LongCommandRunning();
    actUndo->setEnabled(free && journal->Stack()->canUndo());
    actRedo->setEnabled(free && journal->Stack()->canRedo());
}

void Form1::closeEvent(QCloseEvent* event) {
    // A long command's progress sees the close and stops it; what waited for
    // its end goes with the window.
    m_deferred.clear();
    Form::closeEvent(event);
}

Form1::~Form1() = default;

clsLB& Form1::cLB() {
    if (!m_cLB) {
        m_cLB = std::make_unique<clsLB>();
    }
    return *m_cLB;
}

QPushButton* Form1::Button(const char* Name, const QString& Caption, int Top, const QString& Tip) {
    auto* button = new QPushButton(Caption, this);
    button->setObjectName(QLatin1String(Name));
    button->setToolTip(Tip);
    button->setAutoDefault(false);
    Place(button, kButtonLeft, Top, kButtonWidth, kButtonHeight);
    return button;
}

QLabel* Form1::StatusLabel(const char* Name, int Top, int Width) {
    auto* label = new QLabel(QStringLiteral("Label1"), this);
    label->setObjectName(QLatin1String(Name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMargin(0);
    Place(label, 60, Top, Width, kLabelHeight);
    return label;
}

int Form1::Value(const QCheckBox* Box) {
    switch (Box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void Form1::AutoSize(QLabel* Label, const QString& Caption) {
    if (Label->text() == Caption) {
        return;
    }
    Label->setText(Caption);
    Label->resize(Label->width(), std::max(m_labelHeight, Label->heightForWidth(Label->width())));
}

void Form1::Form_Load() {
    cLB().BindList(List1);
}

void Form1::Timer1_Timer() {
    // Nothing to show anew while neither the items nor the selection changed.
    if (List1 == nullptr) {
        Timer1->stop();
        return;
    }
    // An undo or redo counts its changes once, at its end: the count it
    // moves meanwhile is read too.
    clsLB& lb = cLB();
    const int32_t count = lb.ListCount();
    if (m_shownChange == List1->ChangeCount() && m_shownCount == count) {
        return;
    }
    m_shownChange = List1->ChangeCount();
    m_shownCount = count;
    // A huge item is shown as far as a screen could show it.
    AutoSize(lblSelected,
             QStringLiteral("Selected: ") + List1->ShownText(lb.ListIndex(), lblSelected->font()));
    AutoSize(lblSIndex, QStringLiteral("Index: ") + QString::number(lb.ListIndex()));
    AutoSize(lblCount, QStringLiteral("Count: ") + QString::number(lb.ListCount()));
    SetTop(lblSIndex, HeightOf(lblSelected) + TopOf(lblSelected));
    SetTop(lblCount, HeightOf(lblSIndex) + TopOf(lblSIndex));
}

void Form1::Command1_Click() {
    clsLB& lb = cLB();
    int32_t index = 0;
    const auto answer = InputBox(QStringLiteral("Enter New Index:"), QStringLiteral("Set Index"),
                                 QStringLiteral("0"), this);
    if (!answer) {
        return;
    }
    // An answer that is no number leaves the index at 0.
    if (const auto value = ToInt32(*answer)) {
        index = *value;
    }
    lb.ListIndex(index);
}

void Form1::Command2_Click() {
    clsLB& lb = cLB();
    int32_t index = 0;
    const auto answer = InputBox(QStringLiteral("Enter Index To Find:"),
                                 QStringLiteral("Find Item"), QStringLiteral("0"), this);
    if (!answer) {
        return;
    }
    if (const auto value = ToInt32(*answer)) {
        index = *value;
    }
    // Reading an item too large for memory throws std::bad_alloc; the box is
    // then skipped.
    ContinueOnError([&] {
        const QString item = lb.List(index);
        MsgBox(QStringLiteral("The Item with the index of %1 is:\r\n\r\n%2")
                   .arg(QString::number(index), item),
               MsgBoxStyle::OkOnly, QString(), this);
    });
}

void Form1::Command3_Click() {
    clsLB& lb = cLB();
    const auto item = InputBox(QStringLiteral("Enter Item Text:"), QStringLiteral("Insert Item"),
                               QString(), this);
    if (!item) {
        return;
    }
    const auto position = InputBox(QStringLiteral("Enter Item Index (Optional):"),
                                   QStringLiteral("Insert Item"), QString(), this);
    if (!position) {
        return;
    }
    const bool checkDup = Value(ckDup) != 0;
    int32_t index = -1;
    if (!position->isEmpty()) {
        const auto value = ToInt32(*position);
        if (!value) {
            return;
        }
        index = *value;
    }
    // An item too large for memory throws std::bad_alloc and is not inserted.
    ContinueOnError([&] { lb.AddItem(*item, index, checkDup); });
}

void Form1::Command4_Click() {
    const LongCommand running(*this);
    const OperationProgress progress(
        this, cLB(), Command4->text(), OperationProgress::Yielding,
        CountLabel(QStringLiteral("Removing duplicates"), QStringLiteral("items")));
    cLB().RemoveDuplicateEntries(false);
}

void Form1::Command5_Click() {
    clsLB& lb = cLB();
    if (lb.ListIndex() == -1) {
        MsgBox(QStringLiteral("You must select an item to modify."), MsgBoxStyle::Information,
               QStringLiteral("Error"), this);
        return;
    }
    const auto text =
        InputBox(QStringLiteral("Enter New Text:"), QStringLiteral("Modify Item"), QString(), this);
    if (!text) {
        return;
    }
    // An item too large for memory throws std::bad_alloc and is not inserted.
    ContinueOnError([&] { lb.ModifyItem(lb.ListIndex(), *text); });
}

void Form1::Command6_Click() {
    clsLB& lb = cLB();
    if (lb.ListIndex() == -1) {
        MsgBox(QStringLiteral("You must select an item to remove."), MsgBoxStyle::Information,
               QStringLiteral("Error"), this);
        return;
    }
    lb.RemoveItem(lb.ListIndex());
}

QString Form1::ListFolder() {
    const QString remembered = QSettings().value(QStringLiteral("ListFolder")).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        return remembered;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void Form1::RememberFolder(const QString& Path) {
    QSettings settings;
    // A settings file that is not a regular file (a link to a device, say) is
    // left alone: saving the settings would put a regular file in its place.
    struct stat info {};
    if (::stat(QFile::encodeName(settings.fileName()).constData(), &info) == 0 &&
        !S_ISREG(info.st_mode)) {
        return;
    }
    settings.setValue(QStringLiteral("ListFolder"), QFileInfo(Path).absolutePath());
}

void Form1::LoadFiles(const QStringList& Paths) {
    QList<QByteArray> native;
    for (const QString& path : Paths) {
        native << QFile::encodeName(path);
    }
    LoadFiles(native);
}

void Form1::LoadFiles(const QList<QByteArray>& NativePaths, bool LineFeedEndsLine) {
    ListChange change(List1, Command8->text());
    clsLB& lb = cLB();
    const bool wasLineFeedEndsLine = lb.LineFeedEndsLine();
    lb.LineFeedEndsLine(LineFeedEndsLine);
    QStringList failures;
    QString loaded;
    for (const QByteArray& given : NativePaths) {
        const QString name = QFile::decodeName(given);
        CD1->FileName(name);
        const std::optional<bool> done = WithProgress(Command8->text(), LoadLabel(lb, name), [&] {
            return lb.LoadListFromFile(given, true);
        });
        if (!done) {
            return;
        }
        if (*done) {
            loaded = name;
        } else if (lb.Cancelled()) {
            // A cancel stops the files that follow too, and is no failure.
            break;
        } else {
            failures << QStringLiteral("The list could not be loaded from ") + name +
                            QStringLiteral(": ") + lb.ErrorString();
        }
    }
    lb.LineFeedEndsLine(wasLineFeedEndsLine);
    // The settings are written once, however many files were given.
    if (!loaded.isEmpty()) {
        RememberFolder(loaded);
    }
    if (failures.isEmpty()) {
        return;
    }
    // One box for all: the first twenty, and how many more there were.
    constexpr qsizetype kShown = 20;
    QString text = failures.mid(0, kShown).join(QStringLiteral("\r\n"));
    if (failures.size() > kShown) {
        text += QStringLiteral("\r\n(and %1 more)").arg(failures.size() - kShown);
    }
    MsgBox(text, MsgBoxStyle::Information, QStringLiteral("Error"), this);
}

namespace {

// The local files that a drag carries, by the names the system knows them by,
// or none when it carries anything else.
QList<QByteArray> DraggedFiles(const QMimeData* data) {
    QList<QByteArray> paths;
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        // The name's bytes, which need not be valid in the locale's encoding.
        paths << QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    }
    return paths;
}

} // namespace

void Form1::LoadFilesOnceShown(const QList<QByteArray>& NativePaths, bool LineFeedEndsLine) {
    m_startFiles = NativePaths;
    m_startLineFeedEndsLine = LineFeedEndsLine;
    QWindow* handle = windowHandle();
    if (handle != nullptr && handle->isExposed()) {
        QTimer::singleShot(0, this, &Form1::LoadStartFiles);
        return;
    }
    // Until the window manager has placed and mapped the window, a box
    // opened over it would be placed at the screen's corner.
    winId();
    windowHandle()->installEventFilter(this);
}

void Form1::LoadStartFiles() {
    const QList<QByteArray> files = std::exchange(m_startFiles, {});
    if (!files.isEmpty()) {
        RunOrDefer([this, files] { LoadFiles(files, m_startLineFeedEndsLine); });
    }
}

bool Form1::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == windowHandle() && Event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, &Form1::LoadStartFiles);
    }
    return Form::eventFilter(Watched, Event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void Form1::dragMoveEvent(QDragMoveEvent* event) {
    if (!DraggedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Form1::dropEvent(QDropEvent* event) {
    const QList<QByteArray> paths = DraggedFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Loaded once the drop has ended, so that the dragging program is not
    // kept waiting by a long load or an error box, and once a long command
    // running ends.
    QTimer::singleShot(0, this, [this, paths] { RunOrDefer([this, paths] { LoadFiles(paths); }); });
}

void Form1::CopyItems() {
    clsLB& lb = cLB();
    QString text;
    if ((List1->Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) == 0) {
        if (lb.ListIndex() == -1) {
            return;
        }
        text = lb.Text();
    } else {
        std::vector<int> selected(static_cast<size_t>(std::max(lb.SelCount(), 0)));
        if (selected.empty()) {
            return;
        }
        SendMessageA(List1->hWnd(), LB_GETSELITEMS, selected.size(),
                     reinterpret_cast<LPARAM>(selected.data()));
        for (const int index : selected) {
            text += lb.List(index) + QLatin1Char('\n');
        }
    }
    QGuiApplication::clipboard()->setText(text);
}

void Form1::PasteItems() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        return;
    }
    clsLB& lb = cLB();
    const bool checkDup = Value(ckDup) != 0;
    const ListChange change(List1, QStringLiteral("Paste"));
    // Many lines take a while: their progress shows, and a cancel takes
    // them out again. Memory running out keeps the lines added before.
    const LongCommand running(*this);
    const OperationProgress progress(
        this, lb, QStringLiteral("Paste"), OperationProgress::Blocking,
        [&lb, before = lb.ListCount(),
         out = CountLabel(QStringLiteral("Taking the pasted lines out again"),
                          QStringLiteral("lines"))](qint64 done, qint64 total) {
            if (lb.RollingBack()) {
                return out(done, total);
            }
            // Done and Total count the text's characters.
            return QStringLiteral("Pasting: %1 lines (%2%)")
                .arg(Count(lb.ListCount() - before), Count(total > 0 ? done * 100 / total : 0));
        });
    lb.AddLines(text, checkDup);
}

QAction* Form1::Shortcut(QKeySequence::StandardKey Key, QWidget* Owner, std::function<void()> Run) {
    auto* action = new QAction(this);
    action->setShortcuts(Key);
    action->setShortcutContext(Owner == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
    Owner->addAction(action);
    connect(action, &QAction::triggered, this, std::move(Run));
    return action;
}

void Form1::ShowListDialog(const QString& Title, bool Save) {
    CD1->InitDir(ListFolder());
    CD1->DialogTitle(Title);
    CD1->Filter(QStringLiteral("Text Files|*.txt"));
    CD1->CancelError(true);
    Save ? CD1->ShowSave() : CD1->ShowOpen();
}

std::optional<bool> Form1::WithProgress(const QString& Caption, OperationProgress::Label Label,
                                        const std::function<bool()>& Operation) {
    // The progress runs the event loop, whose handlers may delete the window.
    const QPointer<Form1> self(this);
    bool done = false;
    {
        const LongCommand running(*this);
        const OperationProgress progress(this, cLB(), Caption, OperationProgress::Blocking,
                                         std::move(Label));
        done = Operation();
    }
    if (self == nullptr) {
        return std::nullopt;
    }
    return done;
}

void Form1::ReportFileFailure(const QString& What) {
    // The whole path: a name alone does not tell which of two files failed.
    MsgBox(What + QDir::toNativeSeparators(CD1->FileName()) + QStringLiteral(": ") +
               cLB().ErrorString(),
           MsgBoxStyle::Information, QStringLiteral("Error"), this);
}

void Form1::Command7_Click() {
    clsLB& lb = cLB();
    // Cancel in the dialog throws and ends the command.
    QuietExit([&] {
        ShowListDialog(QStringLiteral("Save List"), true);
        // Every existing file counts, hidden ones included, so that none is
        // overwritten without the question.
        const QFileInfo existing(CD1->FileName());
        if (existing.exists() && existing.isFile()) {
            const int answer =
                MsgBox(QStringLiteral(
                           "The file %1 already exists.\r\nAre you sure you want to overwrite it?")
                           .arg(CD1->FileTitle()),
                       MsgBoxStyle::YesNo, QStringLiteral("Confirm Overwrite"), this);
            if (answer == MsgBoxResult::No) {
                return;
            }
        }
        const QString path = CD1->FileName();
        const std::optional<bool> saved =
            WithProgress(Command7->text(),
                         CountLabel(QStringLiteral("Saving ") + QFileInfo(path).fileName(),
                                    QStringLiteral("items")),
                         [&] { return lb.SaveListToFile(path, false); });
        if (!saved) {
            return;
        }
        if (*saved) {
            RememberFolder(path);
        } else if (!lb.Cancelled()) {
            ReportFileFailure(QStringLiteral("The list could not be saved to "));
        }
    });
}

void Form1::Command8_Click() {
    clsLB& lb = cLB();
    // Cancel in the dialog throws and ends the command.
    QuietExit([&] {
        ShowListDialog(QStringLiteral("Load List"), false);
        QString path = CD1->FileName();
        const std::optional<bool> loaded = WithProgress(
            Command8->text(), LoadLabel(lb, path), [&] { return lb.LoadListFromFile(path, true); });
        if (!loaded) {
            return;
        }
        if (*loaded) {
            RememberFolder(CD1->FileName());
        } else if (!lb.Cancelled()) {
            ReportFileFailure(QStringLiteral("The list could not be loaded from "));
        }
    });
}

void Form1::Command9_Click() {
    cLB().Clear();
}

void Form1::ckHScroll_Click() {
    cLB().HorizontalScroll(Value(ckHScroll) == 1);
}

void Form1::List1_MouseMove(int16_t Button, int16_t, float X, float Y) {
    cLB().ExtendToolTip(Button, X, Y);
}

void Form1::List1_MouseUp(int16_t Button, int16_t, float X, float Y) {
    if (Button != 2) {
        return;
    }
    // A menu placed by a keyboard request is placed once.
    const struct Placed {
        Form1* form;
        ~Placed() { form->PopupNextAt(std::nullopt); }
    } placed{this};
    cLB().RightClickMenu(*this, *mnuMenu, X, Y);
}
