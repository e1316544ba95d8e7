// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QString>

class QFileDevice;

// The reason a save to path must fail before it starts, or an empty text:
// a name whose symbolic links loop ("Too many levels of symbolic links").
LISTEXT_PLATFORM_EXPORT QString LinkLoopError(const QString& path);

// Gives the file written through written the owner and group of the existing
// file at original (links followed), where the process may set them; a
// missing original or a refused change leaves written as it is.
LISTEXT_PLATFORM_EXPORT void KeepOwner(QFileDevice& written, const QString& original);
