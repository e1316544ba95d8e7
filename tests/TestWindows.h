// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "DemoWindow/Form1.h"

#include <memory>

// A fresh window, shown and exposed.
std::unique_ptr<Form1> MakeWindow();
