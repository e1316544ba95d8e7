// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>

// The system code page in which texts cross the list control: UTF-8. Every
// character survives a round trip, a leading byte-order mark included.
LISTEXT_PLATFORM_EXPORT QString FromCodePage(std::string_view Bytes);
LISTEXT_PLATFORM_EXPORT QByteArray ToCodePage(const QString& Text);
LISTEXT_PLATFORM_EXPORT QByteArray ToCodePage(QStringView Text);
