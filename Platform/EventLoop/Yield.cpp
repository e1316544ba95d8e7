// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/EventLoop/Yield.h"

#include <QCoreApplication>

void DoEvents() {
    QCoreApplication::processEvents();
}
