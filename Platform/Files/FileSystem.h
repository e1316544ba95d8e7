// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QString>

class QFileDevice;

// The reason a save to path must fail before it starts, or an empty text:
// a name whose symbolic links loop ("Too many levels of symbolic links").
LISTEXT_PLATFORM_EXPORT QString LinkLoopError(const QString& path);

// Starts writing to the disk what was written through written from byte from
// on, without waiting for it, so that the flush to the disk that ends a save
// (QSaveFile::commit) waits for less: the disk works while the rest is made.
// Changes nothing in the file; does nothing where the system cannot.
LISTEXT_PLATFORM_EXPORT void StartWriteback(QFileDevice& written, qint64 from);
