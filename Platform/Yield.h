// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

// Handles the window events that are waiting, then returns.
void DoEvents();
