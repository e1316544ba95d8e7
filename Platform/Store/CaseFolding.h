// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <cstdint>
#include <string>
#include <string_view>

// The case folding by which the list compares texts: Unicode simple case
// folding of each valid UTF-8 sequence, and each byte that starts none as
// itself, so that texts of different invalid bytes never compare equal.
// ASCII texts, the common case, are folded eight bytes at a time.
namespace CaseFolding {

// c with an ASCII capital lowered.
inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// word, eight ASCII bytes (none above 0x7F), with each capital lowered: a
// byte from 'A' on gains its high bit from the first sum, a byte past 'Z'
// from the second, and no sum carries into the next byte.
inline uint64_t LowerAsciiWord(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    const uint64_t fromA = word + kOnes * (0x80 - 'A');
    const uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
    return word | ((fromA & ~pastZ & (kOnes * 0x80)) >> 2);
}

// Replaces out with the folded form of text and returns its hash (HashOf),
// made in the same pass for an ASCII text.
uint32_t FoldInto(std::string_view text, std::string& out);

// The folded form of text.
std::string Fold(std::string_view text);

// The 32-bit hash of a folded text, eight bytes at a time.
uint32_t HashOf(std::string_view folded);

// Whether text folds to folded; an ASCII text is compared without folding
// it into a buffer.
bool EqualsFolded(std::string_view text, std::string_view folded);

// A prefix as the folded characters it matches, each byte that starts no
// valid sequence as a unit of its own (0x110000 plus the byte).
std::u32string KeyOf(std::string_view prefix);

// Whether text starts with the characters of key, reading text only as far
// as key goes.
bool StartsWithKey(std::string_view text, std::u32string_view key);

// Compares two texts in the order of their folded characters (the units of
// KeyOf), and texts that fold alike by their bytes: negative when a comes
// first, 0 when they are the same, positive when b comes first. Texts whose
// folded characters start with those of a prefix lie side by side in it.
// Exported for the benchmark, which sorts its reference lists in this order.
LISTEXT_PLATFORM_EXPORT int Compare(std::string_view a, std::string_view b);

// Compares the folded characters of text, as far as key goes, with key:
// negative when text comes before every text that starts with key, 0 when it
// starts with key, positive when it comes after them.
int CompareStart(std::string_view text, std::u32string_view key);

// A key of a text in the order of Compare: the first eight bytes of an ASCII
// start, capitals lowered, as a big-endian number, a shorter ASCII text
// padded with zero bytes. A smaller key means a text that comes first; equal
// keys decide nothing, and a text with a byte above 0x7F in its first eight,
// or whose key would be 0, has the key 0.
uint64_t OrderKey(std::string_view text);

// The first four bytes of a text, ASCII capitals lowered and other bytes as
// they are, the first in the lowest bits; a shorter text is padded with zero
// bytes, which no text holds.
uint32_t HeadOf(std::string_view text);

} // namespace CaseFolding
