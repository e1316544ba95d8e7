// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/MsgBox.h"

#include <QApplication>
#include <QMessageBox>

int MsgBox(const QString& Prompt, int Buttons, const QString& Title, QWidget* Parent) {
    QMessageBox box(Parent != nullptr ? Parent : QApplication::activeWindow());
    box.setWindowTitle(Title.isEmpty() ? QCoreApplication::applicationName() : Title);
    box.setTextFormat(Qt::PlainText);
    // Shown exactly as given: a CR LF pair is one line break on screen.
    box.setText(Prompt);
    box.setIcon((Buttons & MsgBoxStyle::Information) ? QMessageBox::Information
                                                     : QMessageBox::NoIcon);
    const bool yesNo = (Buttons & 0x0F) == MsgBoxStyle::YesNo;
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.exec();
    if (yesNo) {
        return box.clickedButton() == box.button(QMessageBox::Yes) ? MsgBoxResult::Yes
                                                                   : MsgBoxResult::No;
    }
    return MsgBoxResult::Ok;
}
