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

void KeepOwner(QFileDevice& written, const QString& original) {
    const QByteArray name = QFile::encodeName(original);
    struct stat info {};
    const int fd = written.handle();
    if (fd < 0 || ::stat(name.constData(), &info) != 0) {
        return;
    }
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_uid == info.st_uid && now.st_gid == info.st_gid) {
        return;
    }
    // Refused (EPERM) for a process that may not give the file away: it then
    // stays the writer's, as any new file would.
    [[maybe_unused]] const int changed = ::fchown(fd, info.st_uid, info.st_gid);
}

void StartWriteback(QFileDevice& written, qint64 from) {
    if (const int fd = written.handle(); fd >= 0 && from >= 0) {
        // A length of 0 reaches the end of the file.
        (void)::sync_file_range(fd, from, 0, SYNC_FILE_RANGE_WRITE);
    }
}
