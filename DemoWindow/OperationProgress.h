// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <functional>

class clsLB;
class QWidget;

// The progress of one long operation of a component over a window, for its
// lifetime: once the operation has lasted kDelayMs, a QProgressDialog over
// the window with the operation's caption, how far it is and a Cancel button,
// and the busy cursor over the window. Cancel, and Esc wherever the keyboard
// focus is in the window or the dialog, cancel the operation (the component's
// progress handler returns false).
//
// A blocking operation (a load, a save) runs the event loop at each report,
// without the user's input until the window-modal dialog shows, so that the
// window repaints and takes no other command meanwhile. An operation that
// yields to the event loop by itself (the duplicate removal) gets a modeless
// dialog, and the window's buttons keep working. A restoring operation (an
// undo or a redo), which cannot stop half-way, runs the event loop without
// the user's input at each report, under a window-modal dialog without a
// Cancel button.
class OperationProgress : public QObject {
public:
    enum Kind { Blocking, Yielding, Restoring };

    // The time an operation lasts before its dialog shows; tests set it to 0.
    static inline int kDelayMs = 500;

    // The component belongs to the window: it is not touched again once a
    // handler of the event loop has deleted the window.
    OperationProgress(QWidget* window, clsLB& component, const QString& caption, Kind kind);
    // For an operation that reports through Report itself.
    OperationProgress(QWidget* window, const QString& caption, Kind kind);
    ~OperationProgress() override;
    OperationProgress(const OperationProgress&) = delete;
    OperationProgress& operator=(const OperationProgress&) = delete;

    // Shows how far the operation is, Done out of Total, running the event
    // loop as its kind says; returns false once it was cancelled or the
    // window is gone.
    bool Report(qint64 done, qint64 total);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();

    QPointer<QWidget> m_window;
    clsLB* m_component = nullptr;
    std::function<bool(qint64, qint64)> m_previous;
    QString m_caption;
    Kind m_kind;
    QElapsedTimer m_started;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};
