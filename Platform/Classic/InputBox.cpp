// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/InputBox.h"

#include <QApplication>
#include <QInputDialog>

std::optional<QString> InputBox(const QString& Prompt, const QString& Title, const QString& Default,
                                QWidget* Parent) {
    QInputDialog dialog(Parent != nullptr ? Parent : QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(Title.isEmpty() ? QCoreApplication::applicationName() : Title);
    dialog.setLabelText(Prompt);
    dialog.setTextValue(Default);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}
