// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

// Handles the window events that are waiting, then returns.
LISTEXT_PLATFORM_EXPORT void DoEvents();
