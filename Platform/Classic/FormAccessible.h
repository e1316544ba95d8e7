// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessibleWidget>

// What assistive technology sees of a window: its child widgets, without those
// that Form::HideFromAccessibility took out (a background picture that has no
// text of its own, say).
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* widget);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // Registers the factory that gives every Form this interface, once.
    static void InstallFactory();

    // Takes widget out of the children of its window's interface.
    static void Hide(QWidget* widget);

    // Whether widget is one that assistive technology does not see.
    static bool IsHidden(const QObject* widget);

private:
    QList<QAccessibleInterface*> Shown() const;
};
