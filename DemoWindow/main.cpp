// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/CommandLine.h"
#include "DemoWindow/Form1.h"
#include "Platform/Application.h"

#include <QIcon>
#include <QTimer>

int main(int argc, char** argv) {
    Application::setApplicationName(QStringLiteral("Tolvex example"));
    Application::setApplicationVersion(QStringLiteral(LISTEXT_VERSION));
    Application::setOrganizationName(QStringLiteral("Tolvex"));
    Application::setOrganizationDomain(QStringLiteral("tolvex.com"));
    CommandLine commandLine;
    if (const std::optional<int> exitCode = commandLine.Parse(argc, argv)) {
        return *exitCode;
    }
    Application app(argc, argv);
    Application::setDesktopFileName(QStringLiteral(LISTEXT_APP_ID));
    // The installed theme's icon first; the one built in otherwise, so that
    // the window has its icon when run from the build tree too.
    Application::setWindowIcon(QIcon::fromTheme(
        QStringLiteral(LISTEXT_APP_ID), QIcon(QStringLiteral(":/icons/" LISTEXT_APP_ID ".svg"))));
    Form1 window;
    window.show();
    if (!commandLine.Files().isEmpty()) {
        // Loaded once the window shows, so that an error box has its window.
        QTimer::singleShot(0, &window, [&] { window.LoadFiles(commandLine.Files()); });
    }
    return Application::exec();
}
