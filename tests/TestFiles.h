// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QString>

// The whole content of the file at path, or "<unreadable>".
QByteArray ReadBytes(const QString& path);

// Replaces the file at path with bytes; false when that failed.
bool WriteBytes(const QString& path, const QByteArray& bytes);
