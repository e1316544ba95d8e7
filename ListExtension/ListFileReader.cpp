// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "ListExtension/ListFileReader.h"

#include "Platform/Store/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kChunk = size_t{1} << 20;

// Windows-1252 bytes 0x80 to 0x9F; the unassigned ones map to the control
// characters of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The first carriage return or line feed from begin on, or nullptr.
const void* LineEnd(const char* begin, const char* end) {
    const char* found = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    return found != end ? found : nullptr;
}

} // namespace

ListFileReader::ListFileReader(const QString& path) : m_file(path) {}

ListFileReader::ListFileReader(const QByteArray& nativePath) : m_file(nativePath) {}

bool ListFileReader::Open() {
    if (!m_file.Open()) {
        m_failed = true;
        m_error = m_file.ErrorString();
        return false;
    }
    // A small file needs no more buffer than its size.
    const int64_t size = m_file.Size();
    m_buffer = PageBuffer(size > 0 ? static_cast<size_t>(std::clamp<int64_t>(size, 4096, kChunk))
                                   : kChunk);
    return true;
}

bool ListFileReader::Fill() {
    const int64_t got = m_file.Read(m_buffer.data(), m_buffer.size());
    if (got > 0) {
        m_pos = 0;
        m_end = static_cast<size_t>(got);
        m_nul = kNulUnknown;
        return true;
    }
    if (got == 0) {
        m_eof = true;
    } else {
        m_failed = true;
        m_error = m_file.ErrorString();
    }
    return false;
}

bool ListFileReader::NulAhead(size_t end) {
    if (m_nul == kNulUnknown || m_nul < m_pos) {
        const void* nul = std::memchr(m_buffer.data() + m_pos, '\0', m_end - m_pos);
        m_nul = nul != nullptr
                    ? static_cast<size_t>(static_cast<const char*>(nul) - m_buffer.data())
                    : m_end;
    }
    return m_nul < end;
}

bool ListFileReader::NextLine(std::string& line, bool* holdsNul) {
    line.clear();
    if (holdsNul != nullptr) {
        *holdsNul = false;
    }
    if (m_buffer.empty() || m_failed) {
        return false;
    }
    bool any = false;
    while (true) {
        if (m_pos == m_end) {
            if (m_eof || !Fill()) {
                return !m_failed && any;
            }
        }
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (m_buffer.data()[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        const char* start = m_buffer.data() + m_pos;
        const void* cr = m_lineFeedEnds ? LineEnd(start, m_buffer.data() + m_end)
                                        : std::memchr(start, '\r', m_end - m_pos);
        const size_t stop =
            cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - m_buffer.data())
                          : m_end;
        // What lies after a NUL is passed over, not kept.
        size_t keep = stop;
        if (holdsNul != nullptr) {
            if (*holdsNul) {
                keep = m_pos;
            } else if (NulAhead(stop)) {
                *holdsNul = true;
                keep = m_nul;
            }
        }
        line.append(start, keep - m_pos);
        any = true;
        if (cr == nullptr) {
            m_pos = m_end;
            continue;
        }
        m_pos = stop + 1;
        m_skipLineFeed = m_buffer.data()[stop] == '\r';
        return true;
    }
}

bool ListFileReader::IsValidUtf8(std::string_view bytes) {
    return Utf8::IsValid(bytes);
}

std::string ListFileReader::ToUtf8(std::string_view line) {
    return IsValidUtf8(line) ? std::string(line) : FromWindows1252(line);
}

std::string ListFileReader::FromWindows1252(std::string_view line) {
    size_t size = 0;
    for (char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        size += c < 0x80 ? 1 : (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] >= 0x800) ? 3 : 2;
    }
    std::string out;
    out.reserve(size);
    for (char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F) {
            Utf8::Append(out, kCp1252High[c - 0x80]);
        } else {
            Utf8::Append(out, c);
        }
    }
    return out;
}
