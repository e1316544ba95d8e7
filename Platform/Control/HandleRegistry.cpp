// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Control/HandleRegistry.h"

#include <QHash>

namespace {

QHash<HWND, ListBox*>& Registry() {
    static QHash<HWND, ListBox*> registry;
    return registry;
}

// The control found last: a program sends its messages to one list in
// runs (a save asks each of millions of items for its length and its
// text), so most messages find it without a hash lookup.
struct LastFound {
    HWND handle = 0;
    ListBox* box = nullptr;
};
LastFound& Last() {
    static LastFound last;
    return last;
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
    if (Last().handle == handle) {
        Last() = LastFound();
    }
}

ListBox* HandleRegistry::Find(HWND handle) {
    LastFound& last = Last();
    if (handle == last.handle && last.box != nullptr) {
        return last.box;
    }
    ListBox* box = Registry().value(handle, nullptr);
    if (box != nullptr) {
        last = {handle, box};
    }
    return box;
}
