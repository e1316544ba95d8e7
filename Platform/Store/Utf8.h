// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as the list reads and writes it: valid sequences only, so no overlong
// forms, no surrogates and nothing above U+10FFFF.
namespace Utf8 {

// The code point of the valid sequence at s (n bytes available) and its
// length, or 0 when no valid sequence starts there.
inline size_t Decode(const unsigned char* s, size_t n, char32_t& cp) {
    const unsigned char c = s[0];
    size_t extra = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (extra >= n) {
        return 0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        if ((s[k] & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return extra + 1;
}

// Appends the encoding of code point c to out.
LISTEXT_PLATFORM_EXPORT void Append(std::string& out, char32_t c);

// Whether bytes holds only ASCII bytes, read eight at a time.
LISTEXT_PLATFORM_EXPORT bool IsAscii(std::string_view bytes);

// Whether bytes are valid UTF-8 throughout; runs of ASCII are checked eight
// bytes at a time.
LISTEXT_PLATFORM_EXPORT bool IsValid(std::string_view bytes);

} // namespace Utf8
