// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Control/HandleRegistry.h"

#include <QHash>

namespace {

QHash<HWND, ListBox*>& Registry() {
    static QHash<HWND, ListBox*> registry;
    return registry;
}

// The control the last message went to: a run of messages to one control,
// the usual case, skips the registry. A control forgets it as it ends.
struct FoundHandle {
    HWND handle = 0;
    ListBox* box = nullptr;
};
constinit FoundHandle lastFound;

} // namespace

HWND HandleRegistry::Add(ListBox* box) {
    static HWND next = 0;
    const HWND handle = ++next;
    Registry().insert(handle, box);
    return handle;
}

void HandleRegistry::Remove(HWND handle) {
    Registry().remove(handle);
    if (lastFound.handle == handle) {
        lastFound = {};
    }
}

ListBox* HandleRegistry::Find(HWND handle) {
    if (handle != 0 && handle == lastFound.handle) {
        return lastFound.box;
    }
    ListBox* box = Registry().value(handle, nullptr);
    if (box != nullptr) {
        lastFound = {handle, box};
    }
    return box;
}
