// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/OperationProgress.h"

#include "ListExtension/clsLB.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace {

// The bar's range: Done out of Total scaled to it, whatever their size.
constexpr int kSteps = 10000;

} // namespace

OperationProgress::OperationProgress(QWidget* window, clsLB& component, const QString& caption,
                                     Kind kind)
    : OperationProgress(window, caption, kind) {
    m_component = &component;
    // An operation started during another's yields (the removal's) reports
    // to its own dialog, and the other's comes back after it.
    m_previous = component.ProgressHandler();
    component.OnProgress([this](qint64 done, qint64 total) { return Report(done, total); });
}

OperationProgress::OperationProgress(QWidget* window, const QString& caption, Kind kind)
    : m_window(window), m_caption(caption), m_kind(kind) {
    m_started.start();
    if (m_kind != Restoring) {
        qApp->installEventFilter(this);
    }
}

OperationProgress::~OperationProgress() {
    qApp->removeEventFilter(this);
    // A handler of the event loop may have deleted the window, and the
    // component with it.
    if (m_window == nullptr) {
        return;
    }
    if (m_component != nullptr) {
        m_component->OnProgress(m_previous);
    }
    if (m_dialog != nullptr) {
        delete m_dialog.data();
    }
    if (m_window != nullptr) {
        m_window->unsetCursor();
    }
}

void OperationProgress::Show() {
    m_dialog = new QProgressDialog(m_caption, QStringLiteral("Cancel"), 0, kSteps, m_window);
    m_dialog->setWindowTitle(m_caption);
    m_dialog->setWindowModality(m_kind == Yielding ? Qt::NonModal : Qt::WindowModal);
    if (m_kind == Restoring) {
        m_dialog->setCancelButton(nullptr);
    }
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    m_dialog->show();
    if (m_window != nullptr) {
        m_window->setCursor(Qt::BusyCursor);
    }
}

bool OperationProgress::Report(qint64 done, qint64 total) {
    if (m_dialog == nullptr && !m_cancelled && m_started.elapsed() >= kDelayMs) {
        Show();
    }
    if (m_dialog != nullptr) {
        const double part =
            total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                      : 0.0;
        m_dialog->setValue(static_cast<int>(part * kSteps));
    }
    if (m_kind == Blocking) {
        // setValue runs the event loop only when the value changed; until
        // the modal dialog shows, the user's input waits.
        QCoreApplication::processEvents(m_dialog != nullptr ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
    } else if (m_kind == Restoring) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_dialog != nullptr && m_dialog->wasCanceled()) {
        m_cancelled = true;
    }
    return !m_cancelled && m_window != nullptr;
}

bool OperationProgress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const QWidget* top = widget != nullptr ? widget->window() : nullptr;
        if (top != nullptr && (top == m_window || top == m_dialog)) {
            m_cancelled = true;
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
