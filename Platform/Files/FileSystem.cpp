// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Files/FileSystem.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString LinkLoopError(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 && errno == ELOOP) {
        return QString::fromLocal8Bit(std::strerror(ELOOP));
    }
    return QString();
}

void StartWriteback(QFileDevice& written, qint64 from) {
    if (const int fd = written.handle(); fd >= 0 && from >= 0) {
        // A length of 0 reaches the end of the file.
        (void)::sync_file_range(fd, from, 0, SYNC_FILE_RANGE_WRITE);
    }
}
