// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "ListExtension/clsLB.h"
#include "TestLists.h"

#include <memory>

// A fresh list control inside a Form, bound to a clsLB: the form owns the
// list, the fixture owns the form.
struct BoundList {
    explicit BoundList(const QStringList& items);
    std::unique_ptr<Form> form;
    ListBox* box;
    clsLB lb;
    QStringList Items() const { return ItemsOf(*box); }
};
