// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QString>

class QFont;

// The screen's pixel size in twips (1440 twips to the inch), read from the
// primary screen's logical dots per inch on every call: 15 at 96 dpi. Without
// a screen both answer 15.
namespace Screen {
LISTEXT_PLATFORM_EXPORT float TwipsPerPixelX();
LISTEXT_PLATFORM_EXPORT float TwipsPerPixelY();

// The most characters of font that a screen can show: as many lines of the
// font as fit the primary screen's height, each as wide as the screen at the
// font's average character width (at least 1,000).
LISTEXT_PLATFORM_EXPORT qsizetype ScreenfulOfCharacters(const QFont& font);

// Text as far as a screenful of font shows it: whole when it is no longer,
// else its first ScreenfulOfCharacters(font) characters and an ellipsis.
LISTEXT_PLATFORM_EXPORT QString Screenful(const QString& text, const QFont& font);
} // namespace Screen
