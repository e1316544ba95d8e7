// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// Shows the demonstration window, lets it settle, and saves a picture of it to
// the file named on the command line.
#include "DemoWindow/Form1.h"
#include "Platform/Classic/Application.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Tolvex example"));
    Form1 window;
    window.show();
    const QString output = QString::fromLocal8Bit(argv[1]);
    int status = 1;
    QTimer::singleShot(500, &app, [&] {
        window.cLB().ListIndex(3);
        QTimer::singleShot(300, &app, [&] {
            status = window.grab().save(output) ? 0 : 1;
            Application::quit();
        });
    });
    Application::exec();
    return status;
}
