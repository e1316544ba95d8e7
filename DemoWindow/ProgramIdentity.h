// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QIcon>
#include <QString>

// The program's names as the desktop knows them: the reverse-DNS id of its
// desktop entry, AppStream metainfo and icon, and its version.
namespace ProgramIdentity {

// The id, "com.tolvex.ListExtensionDemo".
QString Id();

// The project's version, from the build.
QString Version();

// The window icon: the installed theme's icon of the id when there is one,
// else the one built into the program, which also shows from the build tree.
QIcon Icon();

// Sets the application's name, version, organisation and desktop file name,
// before or after the application object exists; the icon needs one.
void SetNames();

} // namespace ProgramIdentity
