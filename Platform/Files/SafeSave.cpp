// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Files/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

SafeSave::SafeSave(const QString& path, Mode mode) : m_mode(mode) {
    // A link is followed: the file it names is saved, and the link stays.
    const QFileInfo info(path);
    QString target = path;
    if (info.isSymLink()) {
        target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    }
    m_target = QFile::encodeName(target);
}

SafeSave::~SafeSave() {
    if (!m_committed) {
        if (m_inPlace && m_out >= 0) {
            // Back to what the file held, so that no partial tail stays.
            [[maybe_unused]] const int truncated = ::ftruncate(m_out, m_oldSize);
        }
        struct stat ours {};
        struct stat named {};
        if (!m_temporary.isEmpty() && m_out >= 0 && ::fstat(m_out, &ours) == 0 &&
            ::lstat(m_temporary.constData(), &named) == 0 && SameFile(ours, named)) {
            ::unlink(m_temporary.constData());
        }
    }
    CloseIfOpen(m_out);
    CloseIfOpen(m_checked);
}

bool SafeSave::Fail(int error) {
    return Fail(QString::fromLocal8Bit(std::strerror(error)));
}

bool SafeSave::Fail(const QString& reason) {
    m_error = reason;
    return false;
}

bool SafeSave::Open() {
    if (m_target.isEmpty()) {
        return Fail(QStringLiteral("No file name was given"));
    }
    if (!OpenTarget()) {
        return false;
    }
    if (m_mode == Append && m_exists) {
        // In place unless the file can be copied whole into a temporary file
        // that keeps all it is.
        if (m_links == 1 && MakeTemporary() && KeepOwnerAndMode(true) && CopyOldBytes()) {
            CloseIfOpen(m_checked);
            return true;
        }
        if (!m_temporary.isEmpty()) {
            ::unlink(m_temporary.constData());
            m_temporary.clear();
        }
        m_unnamed = false;
        CloseIfOpen(m_out);
        m_error.clear();
        m_inPlace = true;
        m_out = m_checked;
        m_checked = -1;
        return true;
    }
    if (!MakeTemporary()) {
        return false;
    }
    if (m_exists) {
        KeepOwnerAndMode(false);
    }
    return true;
}

// Opens the target without any access first (which opens no pipe or device
// for reading or writing), checks that it is a regular file, then opens that
// same file for writing through its descriptor: a write check that also
// proves the file may be changed, as a save must.
bool SafeSave::OpenTarget() {
    const int path = ::open(m_target.constData(), O_PATH | O_CLOEXEC);
    if (path < 0) {
        if (errno == ENOENT) {
            m_exists = false;
            return true;
        }
        return Fail(errno);
    }
    struct stat info {};
    if (::fstat(path, &info) != 0) {
        const int error = errno;
        ::close(path);
        return Fail(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(path);
        return S_ISDIR(info.st_mode) ? Fail(EISDIR) : Fail(QStringLiteral("Not a regular file"));
    }
    const QByteArray same = QByteArray("/proc/self/fd/") + QByteArray::number(path);
    const int flags = O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(same.constData(), O_RDWR | flags);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(same.constData(), O_WRONLY | flags);
    }
    if (fd < 0 && errno == ENOENT) {
        // Without /proc the name is opened again, and must name the same file.
        fd = ::open(m_target.constData(), O_WRONLY | flags);
    }
    const int error = errno;
    ::close(path);
    if (fd < 0) {
        return Fail(error);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !SameFile(opened, info)) {
        ::close(fd);
        return Fail(QStringLiteral("The file was replaced by another during the save"));
    }
    m_checked = fd;
    m_exists = true;
    m_device = opened.st_dev;
    m_inode = opened.st_ino;
    m_permissions = opened.st_mode & 07777;
    m_owner = opened.st_uid;
    m_group = opened.st_gid;
    m_links = opened.st_nlink;
    m_oldSize = opened.st_size;
    return true;
}

// Where the file system allows, the temporary file has no name until just
// before it takes the target's place, so that a process killed meanwhile
// leaves nothing behind. It is named through /proc, which needs no
// capability; without /proc it gets a name at once.
bool SafeSave::MakeTemporary() {
    const int slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : m_target.left(slash + 1);
    const int unnamed = ::open(folder.isEmpty() ? "." : folder.constData(),
                               O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        struct stat info {};
        if (::stat(ProcPath(unnamed).constData(), &info) == 0) {
            m_out = unnamed;
            m_unnamed = true;
            return true;
        }
        ::close(unnamed);
    }
    return NameTemporary(-1);
}

QByteArray SafeSave::ProcPath(int fd) {
    return QByteArray("/proc/self/fd/") + QByteArray::number(fd);
}

// Makes a new name beside the target for the temporary file: creates the file
// under it, or with an unnamed file open (unnamed >= 0) links that file to it.
bool SafeSave::NameTemporary(int unnamed) {
    const int slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : m_target.left(slash + 1);
    const QByteArray name = m_target.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate =
            folder + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        if (unnamed >= 0) {
            if (::linkat(AT_FDCWD, ProcPath(unnamed).constData(), AT_FDCWD, candidate.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                m_temporary = candidate;
                m_unnamed = false;
                return true;
            }
        } else {
            // 0666 less the umask, as any new file.
            const int fd = ::open(candidate.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_out = fd;
                m_temporary = candidate;
                return true;
            }
        }
        if (errno != EEXIST) {
            return Fail(errno);
        }
    }
    return Fail(EEXIST);
}

// Gives the temporary file the target's owner and group where the process may
// set them (else the group alone, as a member of it may), then its
// permissions, with the set-user and set-group bits only where the owner and
// the group were kept. With required, false unless both were kept.
bool SafeSave::KeepOwnerAndMode(bool required) {
    struct stat now {};
    if (::fstat(m_out, &now) != 0) {
        return Fail(errno);
    }
    bool ownerKept = now.st_uid == m_owner;
    bool groupKept = now.st_gid == m_group;
    if (!ownerKept || !groupKept) {
        if (::fchown(m_out, m_owner, m_group) == 0) {
            ownerKept = groupKept = true;
        } else if (!groupKept && ::fchown(m_out, static_cast<uid_t>(-1), m_group) == 0) {
            groupKept = true;
        }
    }
    if (required && !(ownerKept && groupKept)) {
        return false;
    }
    mode_t mode = m_permissions & ~mode_t{S_ISUID | S_ISGID};
    if (ownerKept) {
        mode |= m_permissions & S_ISUID;
    }
    if (groupKept) {
        mode |= m_permissions & S_ISGID;
    }
    return ::fchmod(m_out, mode) == 0 || !required;
}

bool SafeSave::CopyOldBytes() {
    // The descriptor must be readable; one opened for writing only is not.
    if ((::fcntl(m_checked, F_GETFL) & O_ACCMODE) != O_RDWR) {
        return false;
    }
    for (;;) {
        const ssize_t copied =
            ::copy_file_range(m_checked, nullptr, m_out, nullptr, size_t{1} << 30, 0);
        if (copied > 0) {
            continue;
        }
        if (copied == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            return false;
        }
        break;
    }
    // Where the kernel cannot copy between these files, a plain copy.
    std::vector<char> buffer(size_t{1} << 20);
    for (;;) {
        const ssize_t got = ::read(m_checked, buffer.data(), buffer.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::write(m_out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            done += put;
        }
    }
}

bool SafeSave::Commit() {
    if (m_out < 0) {
        return Fail(QStringLiteral("The file is not open"));
    }
    if (m_inPlace) {
        const int fd = std::exchange(m_out, -1);
        if (::close(fd) != 0) {
            return Fail(errno);
        }
        m_committed = true;
        return true;
    }
    if (::fsync(m_out) != 0) {
        return Fail(errno);
    }
    if (!PutInPlace()) {
        return false;
    }
    m_committed = true;
    return true;
}

// Exchanges the temporary file with the target and checks that what it took
// the place of is the file that was checked; if not, exchanges them back.
// What remains is the moment between the check of the displaced file and its
// removal, which touches only the temporary name.
bool SafeSave::PutInPlace() {
    if (m_unnamed && !m_exists) {
        // A new file: the link fails as well when the name was taken
        // meanwhile, and no other name is ever made.
        if (::linkat(AT_FDCWD, ProcPath(m_out).constData(), AT_FDCWD, m_target.constData(),
                     AT_SYMLINK_FOLLOW) != 0) {
            return Fail(errno);
        }
        m_unnamed = false;
        return true;
    }
    if (m_unnamed && !NameTemporary(m_out)) {
        return false;
    }
    const char* temporary = m_temporary.constData();
    const char* target = m_target.constData();
    if (!m_exists) {
        if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_NOREPLACE) == 0) {
            m_temporary.clear();
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return Fail(errno);
        }
        // A file system that cannot rename without replacing: a hard link
        // fails as well when the name was taken meanwhile.
        if (::link(temporary, target) != 0) {
            return Fail(errno);
        }
        ::unlink(temporary);
        m_temporary.clear();
        return true;
    }
    struct stat ours {};
    if (::fstat(m_out, &ours) != 0) {
        return Fail(errno);
    }
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            return Fail(errno);
        }
        // A file system that cannot exchange: the target is checked just
        // before an ordinary rename.
        struct stat named {};
        if (::lstat(target, &named) != 0 || named.st_dev != m_device || named.st_ino != m_inode) {
            return Fail(QStringLiteral("The file was replaced by another during the save"));
        }
        if (::rename(temporary, target) != 0) {
            return Fail(errno);
        }
        m_temporary.clear();
        return true;
    }
    struct stat displaced {};
    if (::lstat(temporary, &displaced) == 0 && displaced.st_dev == m_device &&
        displaced.st_ino == m_inode) {
        ::unlink(temporary);
        m_temporary.clear();
        return true;
    }
    ::renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_EXCHANGE);
    // The destructor removes the temporary name only while it is ours.
    return Fail(QStringLiteral("The file was replaced by another during the save"));
}
