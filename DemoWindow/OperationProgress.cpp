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
                                     Kind kind, Label label)
    : OperationProgress(window, caption, kind, std::move(label)) {
    m_component = &component;
    // An operation started during another's yields (the removal's) reports
    // to its own dialog, and the other's comes back after it.
    m_previous = component.ProgressHandler();
    component.OnProgress([this](qint64 done, qint64 total) { return Report(done, total); });
}

OperationProgress::OperationProgress(QWidget* window, const QString& caption, Kind kind,
                                     Label label)
    : m_window(window), m_caption(caption), m_kind(kind), m_label(std::move(label)) {
    m_started.start();
    qApp->installEventFilter(this);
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

QString OperationProgress::LabelFor(qint64 done, qint64 total) const {
    return m_label ? m_label(done, total) : m_caption;
}

void OperationProgress::Show() {
    m_dialog = new QProgressDialog(m_caption, QStringLiteral("Cancel"), 0, kSteps, m_window);
    m_dialog->setWindowTitle(m_caption);
    // Modeless, so that a close of the window reaches it (Qt drops the close
    // of a window that a modal one blocks); the window refuses the commands
    // that would change the list meanwhile.
    m_dialog->setWindowModality(Qt::NonModal);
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
    // The component lives while the window does.
    const bool rollingBack =
        m_window != nullptr && m_component != nullptr && m_component->RollingBack();
    if (m_dialog == nullptr && !m_closed && m_started.elapsed() >= kDelayMs) {
        Show();
    }
    if (m_dialog != nullptr) {
        if (rollingBack && m_kind != Restoring) {
            // Taking the lines out again cannot be cancelled in turn.
            m_kind = Restoring;
            m_dialog->setCancelButton(nullptr);
        }
        const double part =
            total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                      : 0.0;
        const QString label = LabelFor(done, total);
        if (m_dialog->labelText() != label) {
            m_dialog->setLabelText(label);
        }
        m_dialog->setValue(static_cast<int>(part * kSteps));
    }
    if (m_kind != Yielding) {
        // setValue runs the event loop only while the dialog is modal.
        QCoreApplication::processEvents();
    }
    if (m_dialog != nullptr && m_dialog->wasCanceled()) {
        m_cancelled = true;
    }
    if (m_window == nullptr || m_closed) {
        return false;
    }
    return rollingBack || !m_cancelled;
}

bool OperationProgress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == m_window) {
        m_closed = true;
        m_cancelled = true;
    } else if (m_kind != Restoring && event->type() == QEvent::KeyPress &&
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
