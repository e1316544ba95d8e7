// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// The system code page in which texts cross the list control: UTF-8. Every
// character survives a round trip, a leading byte-order mark included.
QString FromCodePage(std::string_view Bytes);
QByteArray ToCodePage(const QString& Text);
