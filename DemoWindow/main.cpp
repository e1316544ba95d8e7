// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/Form1.h"
#include "Platform/Application.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Tolvex example"));
    Application::setDesktopFileName(QStringLiteral("list-extension-demo"));
    Form1 window;
    window.show();
    return Application::exec();
}
