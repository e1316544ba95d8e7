// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// Number conversion of typed answers: never crashes, and a success is the
// typed number rounded half to even.
#include "Platform/Classic/NumberConversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale& locale : locales) {
        const auto value = ToInt32(text, locale);
        if (!value) {
            continue;
        }
        bool ok = false;
        const double parsed = locale.toDouble(text.trimmed(), &ok);
        if (!ok || std::fabs(parsed - *value) > 0.5 || std::nearbyint(parsed) != *value) {
            std::fprintf(stderr, "conversion of %s gave %d\n", qPrintable(text), *value);
            std::abort();
        }
    }
    return 0;
}
