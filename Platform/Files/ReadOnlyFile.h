// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// A regular file opened for reading, in a way that never blocks and never
// reads without end. Only a regular file (or a link to one) that lies on a
// file system storing files is opened: a folder, a pipe, a device and the
// kernel's procfs, sysfs and similar files are refused, since their sizes and
// reads are not those of stored bytes. A read gives at most the bytes the file
// held when it was opened, so a file that grows meanwhile cannot make a read
// endless; a file that reports size 0 is read up to kUnsizedLimit bytes. The
// file is closed when the object ends.
class LISTEXT_PLATFORM_EXPORT ReadOnlyFile {
public:
    // The most a file that reports size 0 may give before its read fails.
    static constexpr int64_t kUnsizedLimit = int64_t{64} << 20;

    explicit ReadOnlyFile(const QString& path);
    // The file of the name the system knows it by: any bytes it can open.
    explicit ReadOnlyFile(QByteArray nativePath);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens the file; false, with ErrorString() saying why, when the name is
    // empty, the file cannot be opened or is refused as above.
    bool Open();

    // Reads up to size bytes into buffer. Answers the number read, 0 at the
    // end of the file and -1 on failure (ErrorString() says why): a read
    // error, a read that would block, a file that ended before the size it
    // had when opened, or an unsized file beyond kUnsizedLimit.
    int64_t Read(char* buffer, size_t size);

    // The size the file had when it was opened (0 for an unsized file).
    int64_t Size() const { return m_size; }

    // The bytes read so far.
    int64_t BytesRead() const { return m_read; }

    // The reason of the last failure, empty while none happened.
    QString ErrorString() const { return m_error; }

private:
    int64_t Fail(int error);
    int64_t Fail(const QString& reason);

    QByteArray m_path;
    int m_fd = -1;
    int64_t m_size = 0;
    int64_t m_read = 0;
    QString m_error;
};
