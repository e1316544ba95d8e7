// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/Screen.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

float TwipsPer(double dpi) {
    return dpi > 0 ? static_cast<float>(1440.0 / dpi) : 15.0f;
}

} // namespace

float Screen::TwipsPerPixelX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? TwipsPer(screen->logicalDotsPerInchX()) : 15.0f;
}

float Screen::TwipsPerPixelY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? TwipsPer(screen->logicalDotsPerInchY()) : 15.0f;
}

qsizetype Screen::ScreenfulOfCharacters(const QFont& font) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->size() : QSize(1920, 1080);
    const QFontMetrics metrics(font);
    const qsizetype perLine = size.width() / std::max(1, metrics.averageCharWidth());
    const qsizetype lines = size.height() / std::max(1, metrics.lineSpacing());
    return std::max<qsizetype>(1000, perLine * lines);
}

QString Screen::Screenful(const QString& text, const QFont& font) {
    const qsizetype most = ScreenfulOfCharacters(font);
    if (text.size() <= most) {
        return text;
    }
    qsizetype cut = most;
    // A surrogate pair stays whole.
    if (text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut) + QChar(0x2026);
}
