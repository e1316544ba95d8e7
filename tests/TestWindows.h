// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "DemoWindow/Form1.h"

#include <QStringList>

#include <memory>

// A fresh window, shown and exposed.
std::unique_ptr<Form1> MakeWindow();

// A fresh window that is the active window, so that its shortcuts fire.
std::unique_ptr<Form1> ActiveWindow();

// The seven lines a fresh window's list starts with.
extern const QStringList kInitial;
