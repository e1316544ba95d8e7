// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/CommandLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

const char* const kLineEndRule =
    "A line of a list file ends at a carriage return (CR or CR LF); a lone line feed is text "
    "unless --lf is given.";

// The program's own options and arguments, as --help shows them.
void Describe(QCommandLineParser& parser, const QCommandLineOption& lineFeed) {
    // Qt's own options keep their single dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Reads, inserts, removes, loads, saves and de-duplicates the items of a "
                       "list.\n") +
        QString::fromLatin1(kLineEndRule));
    parser.addOption(lineFeed);
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("List files to append to the list at start, in order."),
        QStringLiteral("[files...]"));
}

QCommandLineOption LineFeedOption() {
    return QCommandLineOption(
        QStringLiteral("lf"),
        QStringLiteral("A lone line feed ends a line too, in the files named here (as files "
                       "written on Linux end their lines)."));
}

// --help-all: the usage with Qt's own options, which only a QApplication
// adds, made offscreen so that no display is needed, and with the messages
// of starting it (a missing runtime folder, say) left out.
int PrintHelpAll(int argc, char** argv) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption lineFeed = LineFeedOption();
    Describe(parser, lineFeed);
    // The widget options that QApplication reads but does not list.
    parser.addOption(QCommandLineOption(QStringLiteral("style"),
                                        QStringLiteral("The widget style (Fusion, Windows, ...)."),
                                        QStringLiteral("style")));
    parser.addOption(QCommandLineOption(QStringLiteral("stylesheet"),
                                        QStringLiteral("A style sheet for the widgets."),
                                        QStringLiteral("file")));
    // Prints the usage with Qt's options and exits 0.
    parser.process(app);
    return 0;
}

} // namespace

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            break;
        }
        if (std::strcmp(argv[i], "--help-all") == 0) {
            return PrintHelpAll(argc, argv);
        }
    }
    // A core application only: it needs no display, and it is gone before
    // the window's application object is made.
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption lineFeed = LineFeedOption();
    Describe(parser, lineFeed);
    // Qt's own options, which the window's application object reads.
    for (const char* name : {"platform", "style", "stylesheet", "display", "qwindowgeometry",
                             "qwindowtitle", "qwindowicon"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return 1;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    m_lineFeedEndsLine = parser.isSet(lineFeed);
    m_files = parser.positionalArguments();
    // Each file is the next argument, in order, that decodes to its name.
    int next = 1;
    for (const QString& file : m_files) {
        while (next < argc && QString::fromLocal8Bit(argv[next]) != file) {
            ++next;
        }
        m_nativeFiles << (next < argc ? QByteArray(argv[next++]) : QFile::encodeName(file));
    }
    return std::nullopt;
}
