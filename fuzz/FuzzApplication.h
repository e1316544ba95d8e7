// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QApplication>

#include <cstdlib>

// The one application object the list control needs, created on first use
// with the offscreen platform and destroyed when the fuzzer exits, so that
// what Qt and fontconfig hold is given back before the leak check.
inline QApplication& FuzzApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* created = new QApplication(argc, argv);
        std::atexit([] { delete QCoreApplication::instance(); });
        return created;
    }();
    return *app;
}
