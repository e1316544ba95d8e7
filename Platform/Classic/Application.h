// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QApplication>

// The program's application object. A failure (a C++ exception) that escapes
// an event handler does not end the program: it is caught where the event was
// dispatched and shown in a message box titled "Error" with its description,
// and the event loop goes on.
class LISTEXT_PLATFORM_EXPORT Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    // Emitted with the description of each failure caught at dispatch.
    void FailureCaught(const QString& Description);
};
