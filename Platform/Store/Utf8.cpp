// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/Utf8.h"

#include <cstdint>
#include <cstring>

namespace Utf8 {

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {

uint64_t LoadWord(const unsigned char* p) {
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

} // namespace

bool IsAscii(std::string_view bytes) {
    // The last eight bytes overlap the word before them.
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    uint64_t high = 0;
    if (n >= 8) {
        for (size_t i = 0; i + 8 <= n; i += 8) {
            high |= LoadWord(s + i);
        }
        high |= LoadWord(s + n - 8);
    } else {
        for (size_t i = 0; i < n; ++i) {
            high |= s[i];
        }
    }
    return (high & kHighBits) == 0;
}

bool IsValid(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return true;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            if ((LoadWord(s + i) & kHighBits) == 0) {
                i += 8;
                continue;
            }
        }
        char32_t cp = 0;
        const size_t length = Decode(s + i, n - i, cp);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace Utf8
