// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The program's command line: --help, --version, and list files to load at
// start. It is read before any window exists, so that --help and --version
// work without a display.
class CommandLine {
public:
    // Reads argc/argv. For --help, --help-all (with Qt's own options) or
    // --version, prints to standard output and gives exit code 0; for an unknown option or a
    // missing value, prints the error and the usage to standard error and gives exit code 1;
    // otherwise gives std::nullopt and keeps the files named.
    std::optional<int> Parse(int argc, char** argv);

    // The list files named on the command line, in order.
    const QStringList& Files() const { return m_files; }

    // The same files by the bytes given, which need not be valid in the
    // locale's encoding (a name that QString cannot carry whole).
    const QList<QByteArray>& NativeFiles() const { return m_nativeFiles; }

    // Whether --lf was given: a lone line feed ends a line of those files.
    bool LineFeedEndsLine() const { return m_lineFeedEndsLine; }

private:
    QStringList m_files;
    QList<QByteArray> m_nativeFiles;
    bool m_lineFeedEndsLine = false;
};
