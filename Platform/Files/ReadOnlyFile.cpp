// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Files/ReadOnlyFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// File systems whose files are the kernel's views, not stored bytes: their
// reported sizes are 0 or fixed, and reads may never end or may block.
bool IsKernelFileSystem(decltype(statfs::f_type) type) {
    switch (static_cast<unsigned long>(type)) {
    case 0x9fa0UL:     // procfs
    case 0x62656572UL: // sysfs
    case 0x64626720UL: // debugfs
    case 0x74726163UL: // tracefs
    case 0x73636673UL: // securityfs
    case 0x27e0ebUL:   // cgroup
    case 0x63677270UL: // cgroup2
    case 0xcafe4a11UL: // bpf
    case 0x62656570UL: // configfs
    case 0xde5e81e4UL: // efivarfs
    case 0x6165676cUL: // pstore
        return true;
    default:
        return false;
    }
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString& path) : m_path(QFile::encodeName(path)) {}

ReadOnlyFile::ReadOnlyFile(QByteArray nativePath) : m_path(std::move(nativePath)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int64_t ReadOnlyFile::Fail(int error) {
    return Fail(QString::fromLocal8Bit(std::strerror(error)));
}

int64_t ReadOnlyFile::Fail(const QString& reason) {
    m_error = reason;
    return -1;
}

bool ReadOnlyFile::Open() {
    if (m_path.isEmpty()) {
        Fail(QStringLiteral("No file name was given"));
        return false;
    }
    // Non-blocking, so that opening a named pipe returns at once; it stays so,
    // and a read that would block fails instead of waiting.
    m_fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        Fail(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        Fail(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        Fail(EISDIR);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(QStringLiteral("Not a regular file"));
        return false;
    }
    struct statfs fileSystem {};
    if (::fstatfs(m_fd, &fileSystem) == 0 && IsKernelFileSystem(fileSystem.f_type)) {
        Fail(QStringLiteral("Not a stored file (a file of the kernel's own file system)"));
        return false;
    }
    m_size = static_cast<int64_t>(info.st_size);
    return true;
}

int64_t ReadOnlyFile::Read(char* buffer, size_t size) {
    if (m_fd < 0 || !m_error.isEmpty()) {
        return -1;
    }
    const int64_t limit = m_size > 0 ? m_size : kUnsizedLimit;
    const int64_t left = limit - m_read;
    if (left <= 0) {
        if (m_size > 0) {
            return 0;
        }
        // An unsized file at its bound: it ends here or it is refused.
        char probe = 0;
        const ssize_t more = ::read(m_fd, &probe, 1);
        if (more == 0) {
            return 0;
        }
        return more < 0 ? Fail(errno)
                        : Fail(QStringLiteral("The file reports no size and did not end "
                                              "within %1 MiB")
                                   .arg(kUnsizedLimit >> 20));
    }
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(size)));
    while (true) {
        const ssize_t got = ::read(m_fd, buffer, wanted);
        if (got > 0) {
            m_read += got;
            return got;
        }
        if (got == 0) {
            if (m_size > 0 && m_read < m_size) {
                return Fail(QStringLiteral("The file became shorter while it was read"));
            }
            return 0;
        }
        if (errno != EINTR) {
            return Fail(errno);
        }
    }
}
