// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

namespace {

void ClickButton(QWidget* box, QDialogButtonBox::StandardButton which) {
    auto* buttons = box->findChild<QDialogButtonBox*>();
    QVERIFY(buttons != nullptr);
    QPushButton* button = buttons->button(which);
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

ModalScript::ModalScript() {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalScript::Poll);
    m_timer.start();
}

ModalScript::~ModalScript() = default;

ModalScript& ModalScript::Then(std::function<void(QWidget*)> Action) {
    m_actions.push_back(std::move(Action));
    return *this;
}

ModalScript& ModalScript::Type(const QString& Text) {
    return Then([Text](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, Text);
        ClickButton(box, QDialogButtonBox::Ok);
    });
}

ModalScript& ModalScript::Cancel() {
    return Then([](QWidget* box) {
        if (auto* dialog = qobject_cast<QFileDialog*>(box)) {
            dialog->reject();
            return;
        }
        ClickButton(box, QDialogButtonBox::Cancel);
    });
}

ModalScript& ModalScript::Press(const QString& Button) {
    return Then([Button](QWidget* box) {
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (button->text() == Button) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("No button ") + Button));
    });
}

ModalScript& ModalScript::Choose(const QString& Path) {
    return Then([Path](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        QVERIFY(dialog != nullptr);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        edit->setText(Path);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// The box to answer: the modal widget, or else a progress dialog, which is
// modeless.
QWidget* ModalScript::NextBox() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QProgressDialog*>(top) != nullptr && top->isVisible()) {
            return top;
        }
    }
    return nullptr;
}

void ModalScript::Poll() {
    QWidget* box = NextBox();
    if (box == nullptr || box == m_last || m_actions.empty() || !box->isVisible()) {
        return;
    }
    m_last = box;
    Seen seen;
    seen.title = box->windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(box)) {
        seen.kind = QStringLiteral("message");
        seen.text = message->text();
        seen.icon = message->icon();
    } else if (auto* input = qobject_cast<QInputDialog*>(box)) {
        seen.kind = QStringLiteral("input");
        seen.text = input->labelText();
    } else if (qobject_cast<QFileDialog*>(box) != nullptr) {
        seen.kind = QStringLiteral("file");
    }
    m_seen.push_back(seen);
    auto action = std::move(m_actions.front());
    m_actions.erase(m_actions.begin());
    action(box);
}
