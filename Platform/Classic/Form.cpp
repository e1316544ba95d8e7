// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Form.h"

#include "Platform/Classic/FormAccessible.h"
#include "Platform/Classic/Screen.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QMenu>

#include <cmath>
#include <stdexcept>

namespace {

// The length of one unit of a scale mode in twips, horizontally.
double TwipsPerUnit(int16_t scale) {
    switch (scale) {
    case Form::vbTwips:
        return 1.0;
    case Form::vbPoints:
        return 20.0;
    case Form::vbPixels:
        return Screen::TwipsPerPixelX();
    case Form::vbCharacters:
        return 120.0;
    case Form::vbInches:
        return 1440.0;
    case Form::vbMillimeters:
        return 1440.0 / 25.4;
    case Form::vbCentimeters:
        return 1440.0 / 2.54;
    default:
        throw std::invalid_argument("Invalid scale mode");
    }
}

} // namespace

Form::Form(QWidget* parent) : QWidget(parent) {
    FormAccessible::InstallFactory();
}

void Form::HideFromAccessibility(QWidget* child) {
    FormAccessible::Hide(child);
}

float Form::TextWidth(const QString& Text) const {
    const QFontMetricsF metrics(font());
    return static_cast<float>(metrics.horizontalAdvance(Text) * Screen::TwipsPerPixelX());
}

float Form::ScaleX(float Width, int16_t FromScale, int16_t ToScale) const {
    const double from = TwipsPerUnit(FromScale);
    const double to = TwipsPerUnit(ToScale);
    return static_cast<float>(static_cast<double>(Width) * from / to);
}

void Form::PopupMenu(QMenu& Menu) {
    Menu.exec(m_popupAt.value_or(QCursor::pos()));
}

int Form::PixelsX(double Twips) {
    return static_cast<int>(std::lround(Twips / Screen::TwipsPerPixelX()));
}

int Form::PixelsY(double Twips) {
    return static_cast<int>(std::lround(Twips / Screen::TwipsPerPixelY()));
}

void Form::Place(QWidget* child, int Left, int Top, int Width, int Height) {
    child->setGeometry(PixelsX(Left), PixelsY(Top), PixelsX(Width), PixelsY(Height));
}

void Form::SetClientSize(int Width, int Height) {
    setFixedSize(PixelsX(Width), PixelsY(Height));
}

float Form::TopOf(const QWidget* child) {
    return static_cast<float>(child->y() * Screen::TwipsPerPixelY());
}

float Form::HeightOf(const QWidget* child) {
    return static_cast<float>(child->height() * Screen::TwipsPerPixelY());
}

void Form::SetTop(QWidget* child, float Top) {
    child->move(child->x(), PixelsY(Top));
}
