// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

// Converts a typed answer into a signed 32-bit integer with the conventions of
// the given locale (the default locale unless told). Surrounding spaces are
// allowed; a fraction is rounded to the nearest integer, a half to the even
// neighbour (2.5 gives 2, 3.5 gives 4). An empty text, a text that is not a
// number and a number outside the 32-bit range give no value.
LISTEXT_PLATFORM_EXPORT std::optional<int32_t> ToInt32(const QString& Text,
                                                       const QLocale& Locale = QLocale());

// Value rounded to the nearest integer, a half to the even neighbour. A value
// that is not finite or lies outside the signed 32-bit range throws
// std::overflow_error.
LISTEXT_PLATFORM_EXPORT int32_t RoundToInt32(double Value);
