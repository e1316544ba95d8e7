// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/CaseFolding.h"

#include "Platform/Store/Utf8.h"

#include <QChar>

#include <bit>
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

// The hash of a folded text, eight bytes at a time: each word (the last one
// padded with zero bytes) mixed in by a multiply and a shift, the length
// first and a finalizer last, so that every byte reaches the low bits by
// which the table is indexed.
constexpr uint64_t kHashMultiplier = 0xBF58476D1CE4E5B9ULL;

uint64_t HashStart(size_t length) {
    return (length + 1) * 0x9E3779B97F4A7C15ULL;
}

uint64_t HashMix(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * kHashMultiplier;
    return hash ^ (hash >> 29);
}

uint32_t HashEnd(uint64_t hash) {
    hash ^= hash >> 32;
    hash *= 0x94D049BB133111EBULL;
    return static_cast<uint32_t>(hash ^ (hash >> 31));
}

// The last n % 8 bytes of the n at p, as a word padded with zero bytes.
uint64_t TailWord(const char* p, size_t n) {
    const size_t rest = n % 8;
    if (n >= 8) {
        // The last eight bytes, shifted past the ones already taken.
        return LoadWord(p + n - 8) >> (8 * (8 - rest));
    }
    uint64_t word = 0;
    for (size_t i = 0; i < rest; ++i) {
        word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return word;
}

} // namespace

uint32_t FoldInto(std::string_view text, std::string& out) {
    // An ASCII text, the common case, folds and hashes eight bytes at a time
    // in one pass; other text is folded character by character, then hashed.
    const size_t n = text.size();
    out.assign(text);
    char* p = out.data();
    uint64_t hash = HashStart(n);
    size_t i = 0;
    bool ascii = true;
    for (; i + 8 <= n; i += 8) {
        const uint64_t word = LoadWord(p + i);
        if ((word & kHighBits) != 0) {
            ascii = false;
            break;
        }
        const uint64_t lower = LowerAsciiWord(word);
        std::memcpy(p + i, &lower, sizeof lower);
        hash = HashMix(hash, lower);
    }
    if (ascii && i < n) {
        const uint64_t tail = TailWord(p, n);
        if ((tail & kHighBits) == 0) {
            const uint64_t lower = LowerAsciiWord(tail);
            if (n >= 8) {
                // The last eight bytes lowered again: those already lowered
                // stay as they are.
                const uint64_t last = LowerAsciiWord(LoadWord(p + n - 8));
                std::memcpy(p + n - 8, &last, sizeof last);
            } else {
                for (size_t k = 0; k < n; ++k) {
                    p[k] = static_cast<char>(lower >> (8 * k));
                }
            }
            hash = HashMix(hash, lower);
            i = n;
        } else {
            ascii = false;
        }
    }
    if (ascii) {
        return HashEnd(hash);
    }
    // The folded ASCII start stays; the rest is folded from the text.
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
    return HashOf(out);
}

std::string Fold(std::string_view text) {
    std::string out;
    FoldInto(text, out);
    return out;
}

uint32_t HashOf(std::string_view folded) {
    const size_t n = folded.size();
    uint64_t hash = HashStart(n);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        hash = HashMix(hash, LoadWord(folded.data() + i));
    }
    if (i < n) {
        hash = HashMix(hash, TailWord(folded.data(), n));
    }
    return HashEnd(hash);
}

bool EqualsFolded(std::string_view text, std::string_view folded) {
    // ASCII folds byte for byte, so an ASCII text of another length, or whose
    // ASCII start differs, cannot match; other text is folded whole.
    const size_t size = text.size();
    if (size != folded.size()) {
        return !Utf8::IsAscii(text) && Fold(text) == folded;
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

int Compare(std::string_view a, std::string_view b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a.data());
    const auto* q = reinterpret_cast<const unsigned char*>(b.data());
    size_t i = 0;
    // ASCII starts, eight bytes at a time: a character each, lowered.
    for (; i + 8 <= a.size() && i + 8 <= b.size(); i += 8) {
        const uint64_t x = LoadWord(a.data() + i);
        const uint64_t y = LoadWord(b.data() + i);
        if (((x | y) & kHighBits) != 0) {
            break;
        }
        const uint64_t differ = LowerAsciiWord(x) ^ LowerAsciiWord(y);
        if (differ != 0) {
            const int shift = std::countr_zero(differ) / 8 * 8;
            return ((LowerAsciiWord(x) >> shift) & 0xFF) < ((LowerAsciiWord(y) >> shift) & 0xFF)
                       ? -1
                       : 1;
        }
    }
    size_t j = i;
    while (i < a.size() && j < b.size()) {
        const char32_t x = FoldedUnit(p, a.size(), i);
        const char32_t y = FoldedUnit(q, b.size(), j);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

int CompareStart(std::string_view text, std::u32string_view key) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    for (const char32_t wanted : key) {
        if (i == text.size()) {
            return -1;
        }
        const char32_t unit = FoldedUnit(s, text.size(), i);
        if (unit != wanted) {
            return unit < wanted ? -1 : 1;
        }
    }
    return 0;
}

uint64_t OrderKey(std::string_view text) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
        const auto byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
        if (byte >= 0x80) {
            return 0;
        }
        key = (key << 8) | static_cast<unsigned char>(LowerAscii(static_cast<char>(byte)));
    }
    return key;
}

uint32_t HeadOf(std::string_view text) {
    uint32_t head = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i) {
        head |= static_cast<uint32_t>(static_cast<unsigned char>(LowerAscii(text[i]))) << (8 * i);
    }
    return head;
}

} // namespace CaseFolding
