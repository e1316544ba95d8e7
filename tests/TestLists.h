#pragma once

#include "ListExtension/clsLB.h"
#include "Platform/ListBox.h"

#include <QStringList>

#include <memory>

// A fresh list control holding Items, in the order given.
std::unique_ptr<ListBox> MakeList(const QStringList& Items);

// Every item of a list control, read through its messages.
QStringList ItemsOf(const ListBox& Box);

// A fresh list control inside a Form, bound to a clsLB: the form owns the
// list, the fixture owns the form.
struct BoundList {
    explicit BoundList(const QStringList& Items);
    std::unique_ptr<Form> form;
    ListBox* box;
    clsLB lb;
    QStringList Items() const { return ItemsOf(*box); }
};
