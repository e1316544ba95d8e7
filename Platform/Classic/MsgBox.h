// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QString>

class QWidget;

// Buttons-and-icon values of MsgBox, and the buttons it returns.
namespace MsgBoxStyle {
inline constexpr int OkOnly = 0;
inline constexpr int YesNo = 4;
inline constexpr int Information = 64;
} // namespace MsgBoxStyle

namespace MsgBoxResult {
inline constexpr int Ok = 1;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MsgBoxResult

// Shows a modal message box (a QMessageBox) and returns the button pressed.
// Buttons is 0 (OK), 4 (Yes and No) or either plus 64 (information icon).
// The text is shown as plain text, a CR LF pair as one line break. An empty
// title shows the application's name. Closing a Yes/No box returns No.
LISTEXT_PLATFORM_EXPORT int MsgBox(const QString& Prompt, int Buttons = MsgBoxStyle::OkOnly,
                                   const QString& Title = QString(), QWidget* Parent = nullptr);
