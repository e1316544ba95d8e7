// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/ProgramIdentity.h"

#include <QGuiApplication>

namespace ProgramIdentity {

QString Id() {
    return QStringLiteral(LISTEXT_APP_ID);
}

QString Version() {
    return QStringLiteral(LISTEXT_VERSION);
}

QIcon Icon() {
    return QIcon::fromTheme(Id(), QIcon(QStringLiteral(":/icons/%1.svg").arg(Id())));
}

void SetNames() {
    QCoreApplication::setApplicationName(QStringLiteral("Tolvex example"));
    QCoreApplication::setApplicationVersion(Version());
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvex"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tolvex.com"));
    QGuiApplication::setDesktopFileName(Id());
}

} // namespace ProgramIdentity
