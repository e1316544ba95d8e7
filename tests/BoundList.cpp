// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "BoundList.h"

BoundList::BoundList(const QStringList& items) : form(std::make_unique<Form>()) {
    box = MakeList(items).release();
    box->setParent(form.get());
    box->setGeometry(8, 8, 300, 120);
    lb.BindList(box);
}
