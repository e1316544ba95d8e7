// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/CommandLine.h"
#include "DemoWindow/Form1.h"
#include "DemoWindow/ProgramIdentity.h"
#include "Platform/Classic/Application.h"

#include <QTimer>

int main(int argc, char** argv) {
    ProgramIdentity::SetNames();
    CommandLine commandLine;
    if (const std::optional<int> exitCode = commandLine.Parse(argc, argv)) {
        return *exitCode;
    }
    Application app(argc, argv);
    Application::setWindowIcon(ProgramIdentity::Icon());
    Form1 window;
    window.show();
    if (!commandLine.NativeFiles().isEmpty()) {
        // Loaded once the window is placed, so that an error box stands over it.
        window.LoadFilesOnceShown(commandLine.NativeFiles(), commandLine.LineFeedEndsLine());
    }
    return Application::exec();
}
