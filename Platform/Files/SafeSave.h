// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <sys/types.h>

// A save to a regular file that ends with all of the new bytes in it or with
// the file as it was. Every decision is made on the file that was opened,
// never on a path checked earlier, so that a file swapped in meanwhile (a
// pipe, a device) is neither written to nor replaced.
//
// A replace writes a temporary file beside the target (links followed), with
// the target's permissions, owner and group where they can be kept, and at
// Commit() exchanges it with the target. Where the file system allows, that
// file has no name until Commit(), so that a process killed meanwhile leaves
// nothing beside the target. When what it took the place of is not the file
// that was checked, the exchange is undone and the save fails.
//
// An append works the same way, copying the old bytes into the temporary
// file first (the kernel may share them rather than copy), when the file has
// one link, its owner and group can be kept and the folder takes a temporary
// file: a crash then leaves the old bytes or all of the new ones. Otherwise
// it appends in place, and a failed or abandoned append truncates the file
// back to its old size (a crash may leave a partial tail).
//
// Destroyed without a successful Commit(), the save leaves the target as it
// was and removes its temporary file.
class LISTEXT_PLATFORM_EXPORT SafeSave {
public:
    enum Mode { Replace, Append };

    SafeSave(const QString& path, Mode mode);
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // Opens the target and what is written to; false, with ErrorString()
    // saying why, when the name is empty, the target exists but is not a
    // regular file, or it cannot be opened or a temporary file made.
    bool Open();

    // The descriptor to write the new bytes to, at its end; -1 before Open().
    int Handle() const { return m_out; }

    // Whether the append goes into the file itself.
    bool InPlace() const { return m_inPlace; }

    // Makes the written bytes the file's: syncs them to the disk and puts the
    // temporary file in the target's place. False, with the target as it was,
    // when that fails or the target was swapped for another file meanwhile.
    bool Commit();

    // The reason of the last failure, empty while none happened.
    QString ErrorString() const { return m_error; }

private:
    bool Fail(int error);
    bool Fail(const QString& reason);
    bool OpenTarget();
    bool MakeTemporary();
    bool NameTemporary(int unnamed);
    static QByteArray ProcPath(int fd);
    bool CopyOldBytes();
    bool KeepOwnerAndMode(bool required);
    bool PutInPlace();

    QByteArray m_target;
    Mode m_mode;
    // The target as opened (without access, or for appending in place), and
    // its identity and attributes then.
    int m_checked = -1;
    bool m_exists = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    mode_t m_permissions = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    nlink_t m_links = 0;
    int64_t m_oldSize = 0;
    // The descriptor written to: the temporary file, or the target itself.
    int m_out = -1;
    // The temporary file's name; empty while it has none (m_unnamed) or once
    // it took the target's place.
    QByteArray m_temporary;
    bool m_unnamed = false;
    bool m_inPlace = false;
    bool m_committed = false;
    QString m_error;
};
