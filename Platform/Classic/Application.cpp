// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/Application.h"

#include "Platform/Classic/MsgBox.h"

#include <QTimer>

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    QString description;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        description = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        description = QStringLiteral("Unknown failure");
    }
    emit FailureCaught(description);
    // Shown once the failed handler has unwound, not from inside it.
    QTimer::singleShot(0, this, [description] {
        MsgBox(description, MsgBoxStyle::Information, QStringLiteral("Error"));
    });
    return false;
}
