// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// Answers the modal boxes that code under test opens, in order, as a user
// would: it waits for each new modal widget (or modeless progress dialog),
// records what it shows, then types and presses a button. Start it before the
// call that opens the boxes.
class ModalScript : public QObject {
    Q_OBJECT

public:
    // What a box showed: its title, its text or prompt, and its icon (for
    // message boxes, QMessageBox::Icon as an int).
    struct Seen {
        QString title;
        QString text;
        int icon = 0;
        QString kind;
    };

    ModalScript();
    ~ModalScript() override;

    // Types Text into the next prompt box and presses OK.
    ModalScript& Type(const QString& Text);
    // Presses Cancel in the next prompt box or file dialog.
    ModalScript& Cancel();
    // Presses the button with this text ("OK", "&Yes", "&No") in the next
    // message box.
    ModalScript& Press(const QString& Button);
    // Chooses Path in the next file dialog and accepts it.
    ModalScript& Choose(const QString& Path);
    // Runs Action on the next modal widget or progress dialog.
    ModalScript& Then(std::function<void(QWidget*)> Action);

    // The boxes answered so far.
    const std::vector<Seen>& SeenBoxes() const { return m_seen; }
    // Whether every scripted answer was used.
    bool Done() const { return m_actions.empty(); }

private:
    static QWidget* NextBox();
    void Poll();

    std::vector<std::function<void(QWidget*)>> m_actions;
    std::vector<Seen> m_seen;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};
