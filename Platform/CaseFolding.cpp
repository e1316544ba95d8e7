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

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = kOnes * 0x80;

// Eight bytes of text at once, for the ASCII paths.
uint64_t LoadWord(const char* p) {
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

} // namespace

bool IsAscii(std::string_view text) {
    size_t i = 0;
    uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) {
        high |= LoadWord(text.data() + i);
    }
    for (; i < text.size(); ++i) {
        high |= static_cast<unsigned char>(text[i]);
    }
    return (high & kHighBits) == 0;
}

void FoldInto(std::string_view text, std::string& out) {
    // The ASCII start of a text, the whole of most texts, folds eight bytes
    // at a time; the rest character by character.
    const size_t n = text.size();
    out.resize(n);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t word = LoadWord(text.data() + i);
        if ((word & kHighBits) != 0) {
            break;
        }
        const uint64_t lower = LowerAsciiWord(word);
        std::memcpy(out.data() + i, &lower, sizeof lower);
    }
    for (; i < n && static_cast<unsigned char>(text[i]) < 0x80; ++i) {
        out[i] = LowerAscii(text[i]);
    }
    if (i == n) {
        return;
    }
    out.resize(i);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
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
    // ASCII folds byte for byte, so an ASCII text of another length, or whose
    // ASCII start differs, cannot match; other text is folded whole.
    const size_t size = text.size();
    if (size != folded.size()) {
        return !IsAscii(text) && Fold(text) == folded;
    }
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint64_t word = LoadWord(text.data() + i);
        if ((word & kHighBits) != 0) {
            return Fold(text) == folded;
        }
        if (LowerAsciiWord(word) != LoadWord(folded.data() + i)) {
            return false;
        }
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return Fold(text) == folded;
        }
        if (LowerAscii(text[i]) != folded[i]) {
            return false;
        }
    }
    return true;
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
