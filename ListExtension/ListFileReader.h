// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/Files/PageBuffer.h"
#include "Platform/Files/ReadOnlyFile.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// Streams the lines of a list text file. A carriage return ends a line; a line
// feed right after it belongs to the same line end, while a lone line feed is
// an ordinary character, unless SetLineFeedEndsLine(true) makes it end a line
// too. The last line may end at the end of the file without
// a line end. The file is opened as a ReadOnlyFile, so that what is not a
// stored regular file is refused instead of blocking or never ending, and the
// bytes read are at most those the file held when it was opened. The file is
// closed when the reader ends.
class ListFileReader {
public:
    explicit ListFileReader(const QString& path);
    explicit ListFileReader(const QByteArray& nativePath);

    // Opens the file; false when it cannot be opened or is refused.
    bool Open();

    // Whether a lone line feed ends a line (false at first).
    void SetLineFeedEndsLine(bool ends) { m_lineFeedEnds = ends; }

    // Reads the next line, without its line end, into line; returns false
    // at the end of the file and on a failed read (then Failed() is true).
    // With holdsNul given, the line ends at its first NUL byte, the rest up
    // to the line end is skipped without being kept, and *holdsNul tells
    // whether there was one (each buffer of the file is searched for NULs
    // once, not each line).
    bool NextLine(std::string& line, bool* holdsNul = nullptr);

    bool Failed() const { return m_failed; }

    // The bytes of the file passed so far, and its size when opened (0 for
    // a file that reports none).
    int64_t Position() const { return m_file.BytesRead() - static_cast<int64_t>(m_end - m_pos); }
    int64_t Size() const { return m_file.Size(); }
    QString ErrorString() const { return m_error; }

    // Line as UTF-8: unchanged when it is valid UTF-8, else read as
    // Windows-1252 (its five unassigned bytes as the control characters of the
    // same value).
    static std::string ToUtf8(std::string_view line);

    // Every byte of line read as Windows-1252, for a line that is not valid
    // UTF-8 (the caller has checked that once).
    static std::string FromWindows1252(std::string_view line);

    // Whether bytes is valid UTF-8 (no overlong forms, surrogates or code
    // points above U+10FFFF). Our own scan rather than QStringDecoder: it
    // only reads, while the decoder builds a UTF-16 copy of every line.
    static bool IsValidUtf8(std::string_view bytes);

private:
    static constexpr size_t kNulUnknown = SIZE_MAX;

    bool Fill();
    // Whether a NUL lies in the buffer from m_pos to end.
    bool NulAhead(size_t end);

    ReadOnlyFile m_file;
    PageBuffer m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    // The first NUL in the buffer at or after m_pos once searched for (m_end
    // when there is none), else before m_pos or kNulUnknown.
    size_t m_nul = kNulUnknown;
    bool m_eof = false;
    bool m_failed = false;
    bool m_skipLineFeed = false;
    bool m_lineFeedEnds = false;
    QString m_error;
};
