// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// A minimal window that binds a clsLB to its own list and uses three of its
// operations: AddItem with the duplicate check, RemoveDuplicateEntries and
// ListCount.
#include "ListExtension/clsLB.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Form window;
    window.setWindowTitle(QStringLiteral("Shopping list"));

    auto* list = new ListBox(&window);
    auto* entry = new QLineEdit(&window);
    auto* add = new QPushButton(QStringLiteral("Add"), &window);
    auto* tidy = new QPushButton(QStringLiteral("Remove duplicates"), &window);
    auto* count = new QLabel(&window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* widget :
         {static_cast<QWidget*>(list), static_cast<QWidget*>(entry), static_cast<QWidget*>(add),
          static_cast<QWidget*>(tidy), static_cast<QWidget*>(count)}) {
        layout->addWidget(widget);
    }

    clsLB items;
    items.BindList(list);
    for (const char* text : {"Bread", "Milk", "bread", "Apples"}) {
        items.AddItem(QString::fromUtf8(text)); // duplicates allowed here
    }
    auto showCount = [&] { count->setText(QStringLiteral("%1 items").arg(items.ListCount())); };

    QObject::connect(add, &QPushButton::clicked, [&] {
        items.AddItem(entry->text(), -1, true); // refused when the list holds it in any case
        entry->clear();
        showCount();
    });
    QObject::connect(tidy, &QPushButton::clicked, [&] {
        items.RemoveDuplicateEntries(); // keeps one item per text, yielding between steps
        showCount();
    });

    showCount();
    window.resize(320, 360);
    window.show();
    return QApplication::exec();
}
