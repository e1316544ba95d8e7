// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Control/HandleRegistry.h"

#include <QHash>

namespace {

QHash<HWND, ListBox*>& Registry() {
    static QHash<HWND, ListBox*> registry;
    return registry;
}

} // namespace

HWND HandleRegistry::Add(ListBox* box) {
    static HWND next = 0;
    const HWND handle = ++next;
    Registry().insert(handle, box);
    return handle;
}

void HandleRegistry::Remove(HWND handle) {
    Registry().remove(handle);
}

ListBox* HandleRegistry::Find(HWND handle) {
    return Registry().value(handle, nullptr);
}
