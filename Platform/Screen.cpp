#include "Platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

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
