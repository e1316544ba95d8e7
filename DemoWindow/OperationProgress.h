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
// lifetime: once the operation has lasted kDelayMs, a modeless
// QProgressDialog over the window with the operation's caption as its title,
// a label saying how far it is and a Cancel button, and the busy cursor over
// the window. Cancel, and Esc wherever the keyboard focus is in the window or
// the dialog, cancel the operation (the component's progress handler returns
// false); so does a close of the window, which also stops a cancelled load's
// taking its lines out again (the window is going away).
//
// A blocking operation (a load, a save) and a restoring one (an undo or a
// redo) run the event loop at each report, the user's input included, so
// that the window repaints, scrolls and closes meanwhile; the window itself
// refuses or defers the commands that would change the list. An operation
// that yields to the event loop by itself (the duplicate removal) only shows
// its progress. A restoring operation cannot stop half-way: its dialog has no
// Cancel button.
class OperationProgress : public QObject {
public:
    enum Kind { Blocking, Yielding, Restoring };

    // The label for Done out of Total: what the operation does, with counts.
    using Label = std::function<QString(qint64 Done, qint64 Total)>;

    // The time an operation lasts before its dialog shows; tests set it to 0.
    static inline int kDelayMs = 500;

    // The component belongs to the window: it is not touched again once a
    // handler of the event loop has deleted the window. Without a label the
    // dialog's label is the caption.
    OperationProgress(QWidget* window, clsLB& component, const QString& caption, Kind kind,
                      Label label = {});
    // For an operation that reports through Report itself.
    OperationProgress(QWidget* window, const QString& caption, Kind kind, Label label = {});
    ~OperationProgress() override;
    OperationProgress(const OperationProgress&) = delete;
    OperationProgress& operator=(const OperationProgress&) = delete;

    // Shows how far the operation is, Done out of Total, running the event
    // loop as its kind says; returns false once it was cancelled or the
    // window closed or deleted. While the component takes a cancelled load's
    // lines out, only a close or a deletion of the window stops it.
    bool Report(qint64 done, qint64 total);

    // Whether the window was closed during the operation.
    bool WindowClosed() const { return m_closed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();
    QString LabelFor(qint64 done, qint64 total) const;

    QPointer<QWidget> m_window;
    clsLB* m_component = nullptr;
    std::function<bool(qint64, qint64)> m_previous;
    QString m_caption;
    Kind m_kind;
    Label m_label;
    QElapsedTimer m_started;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
    bool m_closed = false;
};
