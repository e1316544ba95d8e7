// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Yield.h"

#include <QCoreApplication>

void DoEvents() {
    QCoreApplication::processEvents();
}
