#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// Streams the lines of a list text file. A carriage return ends a line; a line
// feed right after it belongs to the same line end, while a lone line feed is
// an ordinary character. The last line may end at the end of the file without
// a line end. Only regular files (or links to them) are opened, so that a
// folder, a pipe or a device is refused instead of blocking or never ending.
// The file is closed when the reader ends.
class ListFileReader {
public:
    explicit ListFileReader(const QString& Path);
    ~ListFileReader();
    ListFileReader(const ListFileReader&) = delete;
    ListFileReader& operator=(const ListFileReader&) = delete;

    // Opens the file; false when it cannot be opened or is not a regular file.
    bool Open();

    // Reads the next line, without its line end, into Line. Answers false at
    // the end of the file and on a failed read (then Failed() is true).
    bool NextLine(std::string& Line);

    bool Failed() const { return m_failed; }
    QString ErrorString() const { return m_error; }

    // Line as UTF-8: unchanged when it is valid UTF-8, else read as
    // Windows-1252 (its five unassigned bytes as the control characters of the
    // same value).
    static std::string ToUtf8(std::string_view Line);

    // Whether Bytes is valid UTF-8 (no overlong forms, surrogates or code
    // points above U+10FFFF).
    static bool IsValidUtf8(std::string_view Bytes);

private:
    bool Fill();
    void Fail(int error);

    QString m_path;
    int m_fd = -1;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_skipLineFeed = false;
    QString m_error;
};
