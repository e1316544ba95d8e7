// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/CommandLine.h"
#include "DemoWindow/Form1.h"
#include "DemoWindow/ProgramIdentity.h"
#include "Platform/Classic/Application.h"

#include <QByteArray>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// While the application object starts, the platform plugin's complaints are
// kept, and a failure to start it (no display, say) ends the program with
// one line on standard error and exit code 1, where Qt would abort with its
// whole report.
QtMessageHandler g_usual = nullptr;
QByteArray g_program;
QByteArray g_reason;

void ReportFailedStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool platform = context.category && qstrncmp(context.category, "qt.qpa", 6) == 0;
    if (platform && type != QtFatalMsg) {
        if (g_reason.isEmpty()) {
            g_reason = message.trimmed().toLocal8Bit();
        }
        return;
    }
    if (type == QtFatalMsg) {
        const QByteArray reason =
            g_reason.isEmpty() ? message.section(QLatin1Char('.'), 0, 0).toLocal8Bit() : g_reason;
        std::fprintf(stderr, "%s: cannot show the window: %s\n", g_program.constData(),
                     reason.constData());
        ::_exit(1);
    }
    if (g_usual) {
        g_usual(type, context, message);
    }
}

} // namespace

int main(int argc, char** argv) {
    ProgramIdentity::SetNames();
    CommandLine commandLine;
    if (const std::optional<int> exitCode = commandLine.Parse(argc, argv)) {
        return *exitCode;
    }
    g_program = QByteArray(argv[0]).mid(QByteArray(argv[0]).lastIndexOf('/') + 1);
    g_usual = qInstallMessageHandler(ReportFailedStart);
    Application app(argc, argv);
    qInstallMessageHandler(g_usual);
    Application::setWindowIcon(ProgramIdentity::Icon());
    Form1 window;
    window.show();
    if (!commandLine.NativeFiles().isEmpty()) {
        // Loaded once the window is placed, so that an error box stands over it.
        window.LoadFilesOnceShown(commandLine.NativeFiles(), commandLine.LineFeedEndsLine());
    }
    return Application::exec();
}
