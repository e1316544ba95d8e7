// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "TestWindows.h"

#include <QApplication>
#include <QTest>

std::unique_ptr<Form1> MakeWindow() {
    auto window = std::make_unique<Form1>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        qWarning("window not exposed");
    }
    return window;
}

std::unique_ptr<Form1> ActiveWindow() {
    auto window = MakeWindow();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get())) {
        qWarning("window not active");
    }
    return window;
}

const QStringList kInitial{
    "This is a normal listbox.",
    "The listbox is a very useful control,",
    "however it can be limited.",
    "But with the help of a little API you can do much more with it",
    "than it does by itself.",
    "This Class Module will greately improve the",
    "standard listbox's functionality.coded by Tolvex example",
};
