// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/ListMessages.h"

class ListBox;

// The window handles of the live list controls: each control gets a handle
// greater than 0 that no other control of the process ever gets, and a
// message finds its control by it.
class HandleRegistry {
public:
    // Returns a new handle for box.
    static HWND Add(ListBox* box);

    // Forgets handle, whose control is ending; an unknown handle changes
    // nothing.
    static void Remove(HWND handle);

    // Returns the live control with handle, or nullptr when none has it.
    static ListBox* Find(HWND handle);
};
