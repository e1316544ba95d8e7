// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "DemoWindow/OperationProgress.h"
#include "ListExtension/clsLB.h"
#include "Platform/Classic/CommonDialog.h"
#include "Platform/Form.h"
#include "Platform/ListBox.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The demonstration window: the list List1, pre-filled with seven lines and
// driven through one clsLB, nine command buttons and two check boxes, three
// status labels kept current by a 5-millisecond timer, a file dialog and a
// popup menu. Every control's objectName is its name below.
class Form1 : public Form {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The window's one list extension, created on first use.
    clsLB& cLB();

    // Guarded: code that deletes the list stops the status display.
    QPointer<ListBox> List1;
    QCheckBox* ckHScroll;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command5;
    QPushButton* Command3;
    QCheckBox* ckDup;
    QPushButton* Command4;
    QPushButton* Command6;
    QPushButton* Command8;
    QPushButton* Command7;
    QPushButton* Command9;
    QLabel* lblSelected;
    QLabel* lblSIndex;
    QLabel* lblCount;
    QLabel* Label1;
    QTimer* Timer1;
    CommonDialog* CD1;
    QMenu* mnuMenu;
    QAction* mnuM1;
    QAction* mnuM2;
    QAction* mnuM3;

public slots:
    // Binds cLB to List1.
    void Form_Load();
    // Shows the selected text, the selected index and the count.
    void Timer1_Timer();
    // Set Index: selects the item whose index the user types.
    void Command1_Click();
    // Get Item: shows the text of the item whose index the user types.
    void Command2_Click();
    // Insert Item: inserts a typed text at a typed position or at the end.
    void Command3_Click();
    // Remove All Dups: removes duplicates, yielding between steps.
    void Command4_Click();
    // Modify Item: replaces the selected item with a typed text.
    void Command5_Click();
    // Remove Selected: removes the selected item.
    void Command6_Click();
    // Save List: saves the list to a file chosen in the save dialog.
    void Command7_Click();
    // Load List: appends the lines of a file chosen in the open dialog.
    void Command8_Click();
    // Clear List: removes every item.
    void Command9_Click();
    // Horizontal Scroll: switches the sideways scroll range on and off.
    void ckHScroll_Click();
    // Shows the item under the pointer as the list's tooltip.
    void List1_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    // Opens the popup menu over the item under a right-button release.
    void List1_MouseUp(int16_t Button, int16_t Shift, float X, float Y);

    // A check box's value: 0 unchecked, 1 checked, 2 grayed.
    static int Value(const QCheckBox* Box);

public:
    // Appends the lines of each file in turn, as Load List does with a file
    // chosen in its dialog (duplicates allowed); a file that fails is
    // reported in the "Error" box and the next one is loaded.
    // A start-up or a drop writes the settings once, and reports all of its
    // failures in one box (the first twenty, then how many more).
    void LoadFiles(const QStringList& Paths);
    // As above, for files named by the bytes the system knows them by; with
    // LineFeedEndsLine, a lone line feed ends their lines too.
    void LoadFiles(const QList<QByteArray>& NativePaths, bool LineFeedEndsLine = false);

    // Loads the files as LoadFiles does once the window is shown and placed
    // (at once when it is), so that every box it opens stands over it.
    void LoadFilesOnceShown(const QList<QByteArray>& NativePaths, bool LineFeedEndsLine);

    // The folder the file dialog opens in: that of the last file loaded or
    // saved, remembered across runs, or at first the documents folder.
    static QString ListFolder();

    // The window's shortcuts: Open runs Load List, Save runs Save List, Quit
    // closes the window, and Delete on the list runs Remove Selected.
    QAction* actOpen;
    QAction* actSave;
    QAction* actQuit;
    QAction* actDelete;
    // Undo and redo of the list's changes, each window command one step
    // (the list's journal): Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y.
    QAction* actUndo;
    QAction* actRedo;
    // Copy (Ctrl+C) puts the selected item's text on the clipboard (on a
    // list that selects many, every selected item's, each ended by a line
    // feed); Paste (Ctrl+V) adds the clipboard's lines as items at the end,
    // checked for duplicates as Check For Dup says, as one undoable command.
    QAction* actCopy;
    QAction* actPaste;

    // What Copy and Paste run. Copy without a selection leaves the clipboard
    // as it is; Paste splits the text at CR LF, LF or CR and drops an empty
    // last line, and without lines changes nothing.
    void CopyItems();
    void PasteItems();

    // Whether a long command (a load, a save, Remove All Dups, a paste, an
    // undo or a redo) runs: its buttons and undo and redo are disabled
    // meanwhile, and the window's own changes of the list wait for its end.
    bool LongCommandRunning() const { return m_longCommands > 0; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // A close during a long command stops the command at its next report,
    // without putting the list back, and the window closes at once.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Marks a long command for its lifetime (see LongCommandRunning).
    class LongCommand {
    public:
        explicit LongCommand(Form1& form);
        ~LongCommand();
        LongCommand(const LongCommand&) = delete;
        LongCommand& operator=(const LongCommand&) = delete;

    private:
        QPointer<Form1> m_form;
    };
    // Runs Change now, or once the long command running ends.
    void RunOrDefer(std::function<void()> Change);
    void EnableCommands(bool Enabled);
    // Undo and redo as the history allows, refused while a command is open
    // or a long command runs.
    void UpdateUndoActions();
    void LoadStartFiles();
    void AutoSize(QLabel* Label, const QString& Caption);
    // Opens CD1 for a list file; Cancel throws.
    void ShowListDialog(const QString& Title, bool Save);
    // Runs a load or a save of the list with its progress shown (see
    // OperationProgress) and returns its result, or nothing when the window
    // was deleted meanwhile (then nothing of it may be touched).
    std::optional<bool> WithProgress(const QString& Caption, OperationProgress::Label Label,
                                     const std::function<bool()>& Operation);
    // Tells the user why the last load or save failed.
    void ReportFileFailure(const QString& What);
    // Remembers the folder of a file that was loaded or saved.
    static void RememberFolder(const QString& Path);
    QAction* Shortcut(QKeySequence::StandardKey Key, QWidget* Owner, std::function<void()> Run);
    QPushButton* Button(const char* Name, const QString& Caption, int Top, const QString& Tip);
    QLabel* StatusLabel(const char* Name, int Top, int Width);

    std::unique_ptr<clsLB> m_cLB;
    int m_labelHeight = 0;
    // The list's change count when the labels were last brought up to date.
    quint64 m_shownChange = ~quint64{0};
    int32_t m_shownCount = -1;
    // The files given at start, until the window is placed.
    QList<QByteArray> m_startFiles;
    // The progress of a long undo or redo, and the action's text it shows.
    std::unique_ptr<OperationProgress> m_restoreProgress;
    QString m_restoring;
    bool m_startLineFeedEndsLine = false;
    int m_longCommands = 0;
    std::vector<std::function<void()>> m_deferred;
};
