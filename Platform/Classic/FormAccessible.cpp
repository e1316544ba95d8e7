// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/FormAccessible.h"

#include <QWidget>

namespace {

constexpr char kHidden[] = "listextension_accessibleHidden";

QAccessibleInterface* Factory(const QString& key, QObject* object) {
    if (key == QLatin1String("Form") && object != nullptr && object->isWidgetType()) {
        return new FormAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

FormAccessible::FormAccessible(QWidget* widget)
    : QAccessibleWidget(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client) {}

void FormAccessible::InstallFactory() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(&Factory);
        installed = true;
    }
}

void FormAccessible::Hide(QWidget* widget) {
    widget->setProperty(kHidden, true);
}

bool FormAccessible::IsHidden(const QObject* widget) {
    return widget != nullptr && widget->property(kHidden).toBool();
}

QList<QAccessibleInterface*> FormAccessible::Shown() const {
    QList<QAccessibleInterface*> shown;
    const int count = QAccessibleWidget::childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = QAccessibleWidget::child(i);
        if (child != nullptr && !IsHidden(child->object())) {
            shown << child;
        }
    }
    return shown;
}

int FormAccessible::childCount() const {
    return static_cast<int>(Shown().size());
}

QAccessibleInterface* FormAccessible::child(int index) const {
    const QList<QAccessibleInterface*> shown = Shown();
    return index >= 0 && index < shown.size() ? shown.at(index) : nullptr;
}

int FormAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return static_cast<int>(Shown().indexOf(const_cast<QAccessibleInterface*>(child)));
}
