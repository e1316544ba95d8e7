// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/NumberConversion.h"

#include <cmath>
#include <stdexcept>

std::optional<int32_t> ToInt32(const QString& Text, const QLocale& Locale) {
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = Locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    if (rounded < -2147483648.0 || rounded > 2147483647.0) {
        return std::nullopt;
    }
    return static_cast<int32_t>(rounded);
}

int32_t RoundToInt32(double Value) {
    const double rounded = std::nearbyint(Value);
    if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0) {
        throw std::overflow_error("Overflow");
    }
    return static_cast<int32_t>(rounded);
}
