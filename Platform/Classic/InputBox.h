// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QString>

#include <optional>

class QWidget;

// Shows a modal prompt box (a QInputDialog) with a prompt, a title and a text
// field pre-filled with Default. Answers the text in the field when OK is
// pressed, possibly empty, and no value when Cancel is pressed or the box is
// closed. An empty title shows the application's name.
LISTEXT_PLATFORM_EXPORT std::optional<QString> InputBox(const QString& Prompt,
                                                        const QString& Title = QString(),
                                                        const QString& Default = QString(),
                                                        QWidget* Parent = nullptr);
