// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// Built by another project against the component: binds a clsLB and checks
// that three operations work, then exits.
#include "ListExtension/clsLB.h"

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Form window;
    auto* list = new ListBox(&window);
    clsLB items;
    if (!items.BindList(list)) {
        return 1;
    }
    items.AddItem(QStringLiteral("one"));
    items.AddItem(QStringLiteral("ONE"), -1, true);
    items.AddItem(QStringLiteral("two"), 0);
    return items.ListCount() == 2 && items.List(0) == QStringLiteral("two") ? 0 : 1;
}
