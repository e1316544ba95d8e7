// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QWidget>

#include <QPoint>

#include <cstdint>
#include <optional>

class QMenu;

// The base of every window: a widget whose geometry is given in twips (1440
// to the inch, Screen::TwipsPerPixelX/Y to a pixel), with text measuring,
// scale conversion and popup menus.
class LISTEXT_PLATFORM_EXPORT Form : public QWidget {
    Q_OBJECT

public:
    explicit Form(QWidget* parent = nullptr);

    // Scale mode codes of ScaleX.
    static constexpr int16_t vbTwips = 1;
    static constexpr int16_t vbPoints = 2;
    static constexpr int16_t vbPixels = 3;
    static constexpr int16_t vbCharacters = 4;
    static constexpr int16_t vbInches = 5;
    static constexpr int16_t vbMillimeters = 6;
    static constexpr int16_t vbCentimeters = 7;

    // The form's scale mode: always twips (1).
    int16_t ScaleMode() const { return vbTwips; }

    // The width of Text in the form's font, in twips.
    float TextWidth(const QString& Text) const;

    // Width converted as a horizontal length from scale mode FromScale to
    // ToScale (the codes above). An unknown code throws std::invalid_argument.
    float ScaleX(float Width, int16_t FromScale, int16_t ToScale) const;

    // Opens Menu at the pointer (or at the position set with PopupNextAt) and
    // returns when it closes.
    virtual void PopupMenu(QMenu& Menu);

    // Makes popup menus open at Global, in screen pixels, instead of at the
    // pointer, until it is set back to std::nullopt: a control opens the
    // menu of a keyboard request where the keyboard focus is.
    void PopupNextAt(std::optional<QPoint> Global) { m_popupAt = Global; }

    // Places child at Left, Top with size Width x Height, all in twips,
    // rounded to whole pixels.
    void Place(QWidget* child, int Left, int Top, int Width, int Height);

    // Fixes the client area to Width x Height twips.
    void SetClientSize(int Width, int Height);

    // A child's top edge and height in twips, and a move of its top edge.
    static float TopOf(const QWidget* child);
    static float HeightOf(const QWidget* child);
    static void SetTop(QWidget* child, float Top);

    // Twips to whole pixels, horizontally and vertically.
    static int PixelsX(double Twips);
    static int PixelsY(double Twips);

    // Takes child out of what assistive technology sees of the window: for a
    // widget that only decorates and has no text of its own.
    static void HideFromAccessibility(QWidget* child);

private:
    std::optional<QPoint> m_popupAt;
};
