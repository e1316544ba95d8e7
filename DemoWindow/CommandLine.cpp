// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/CommandLine.h"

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

// The options of Qt's own that the window's application object reads, as
// --help-all lists them; --help leaves them out. A null value name marks a
// switch.
struct QtOption {
    const char* name;
    const char* valueName;
    const char* description;
};

const QtOption kQtOptions[] = {
    {"platform", "platformName[:options]",
     "The platform plugin (xcb, wayland, offscreen, ...), with its options."},
    {"platformpluginpath", "path", "Where the platform plugins are."},
    {"platformtheme", "theme", "The platform theme."},
    {"plugin", "plugin", "One more plugin to load; may be given more than once."},
    {"display", "display", "The X display to show the window on, in place of $DISPLAY."},
    {"qwindowgeometry", "geometry", "The window's geometry, as X11 writes it: 100x100+50+50."},
    {"qwindowicon", "icon", "The windows' icon."},
    {"qwindowtitle", "title", "The first window's title."},
    {"reverse", nullptr, "Lays the window out right to left."},
    {"session", "session", "Restores the program from an earlier session."},
    {"style", "style", "The widget style (Fusion, Windows, ...)."},
    {"stylesheet", "file", "A style sheet for the widgets."},
};

void AddQtOptions(QCommandLineParser& parser, bool shown) {
    for (const QtOption& option : kQtOptions) {
        QCommandLineOption qtOption(
            QString::fromLatin1(option.name), QString::fromLatin1(option.description),
            option.valueName ? QString::fromLatin1(option.valueName) : QString());
        if (!shown) {
            qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        }
        parser.addOption(qtOption);
    }
}

} // namespace

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    bool helpAll = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        helpAll = helpAll || std::strcmp(argv[i], "--help-all") == 0;
    }
    // A core application only: it needs no display, and it is gone before
    // the window's application object is made.
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption lineFeed = LineFeedOption();
    Describe(parser, lineFeed);
    AddQtOptions(parser, helpAll);
    if (helpAll) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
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
