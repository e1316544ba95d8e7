// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/CaseFolding.h"

#include "Platform/Utf8.h"

#include <QChar>

#include <cstring>
#include <functional>

namespace CaseFolding {

namespace {

// The unit of text at s[i] as the folding compares it, and i moved past it:
// a valid sequence's folded character, or a byte that starts none as
// 0x110000 plus the byte, above every character.
char32_t FoldedUnit(const unsigned char* s, size_t n, size_t& i) {
    if (s[i] < 0x80) {
        return static_cast<char32_t>(LowerAscii(static_cast<char>(s[i++])));
    }
    char32_t cp = 0;
    const size_t length = Utf8::Decode(s + i, n - i, cp);
    if (length == 0) {
        return 0x110000 + s[i++];
    }
    i += length;
    return QChar::toCaseFolded(cp);
}

} // namespace

bool IsAscii(std::string_view text) {
    size_t i = 0;
    uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        high |= word;
    }
    for (; i < text.size(); ++i) {
        high |= static_cast<unsigned char>(text[i]);
    }
    return (high & 0x8080808080808080ULL) == 0;
}

void FoldInto(std::string_view text, std::string& out) {
    out.clear();
    if (IsAscii(text)) {
        out.assign(text);
        for (char& c : out) {
            c = LowerAscii(c);
        }
        return;
    }
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        char32_t cp = 0;
        const size_t length = Utf8::Decode(s + i, n - i, cp);
        if (length == 0) {
            // A byte that starts no valid sequence stands for itself, so that
            // texts of different invalid bytes never compare equal.
            out.push_back(static_cast<char>(s[i]));
            ++i;
            continue;
        }
        Utf8::Append(out, cp < 0x80 ? static_cast<char32_t>(LowerAscii(static_cast<char>(cp)))
                                    : QChar::toCaseFolded(cp));
        i += length;
    }
}

std::string Fold(std::string_view text) {
    std::string out;
    FoldInto(text, out);
    return out;
}

uint32_t HashOf(std::string_view folded) {
    const size_t h = std::hash<std::string_view>{}(folded);
    if constexpr (sizeof(size_t) > sizeof(uint32_t)) {
        return static_cast<uint32_t>(h ^ (static_cast<uint64_t>(h) >> 32));
    } else {
        return static_cast<uint32_t>(h);
    }
}

bool EqualsFolded(std::string_view text, std::string_view folded) {
    if (IsAscii(text)) {
        if (text.size() != folded.size()) {
            return false;
        }
        for (size_t i = 0; i < text.size(); ++i) {
            if (LowerAscii(text[i]) != folded[i]) {
                return false;
            }
        }
        return true;
    }
    return Fold(text) == folded;
}

std::u32string KeyOf(std::string_view prefix) {
    std::u32string key;
    const auto* p = reinterpret_cast<const unsigned char*>(prefix.data());
    for (size_t i = 0; i < prefix.size();) {
        key.push_back(FoldedUnit(p, prefix.size(), i));
    }
    return key;
}

bool StartsWithKey(std::string_view text, std::u32string_view key) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    for (const char32_t wanted : key) {
        if (i == n || FoldedUnit(s, n, i) != wanted) {
            return false;
        }
    }
    return true;
}

uint32_t HeadOf(std::string_view text) {
    uint32_t head = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i) {
        head |= static_cast<uint32_t>(static_cast<unsigned char>(LowerAscii(text[i]))) << (8 * i);
    }
    return head;
}

} // namespace CaseFolding
