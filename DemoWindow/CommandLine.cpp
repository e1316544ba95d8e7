// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    // A core application only: it needs no display, and it is gone before
    // the window's application object is made.
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    // Qt's own options keep their single dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Reads, inserts, removes, loads, saves and de-duplicates the items of a list."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Qt's own options, which the window's application object reads.
    for (const char* name : {"platform", "style", "stylesheet", "display", "qwindowgeometry",
                             "qwindowtitle", "qwindowicon"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("List files to append to the list at start, in order."),
        QStringLiteral("[files...]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return 1;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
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
