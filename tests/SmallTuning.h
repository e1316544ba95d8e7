// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/Store/StoreTuning.h"

// Sets the sizes from which work is done a part at a time small (StoreTuning),
// for as long as it lives, so that lists of a few hundred items take the
// paths of large ones. Needs only the store.
class SmallTuning {
public:
    SmallTuning() : m_before(StoreTuning::Current()) {
        StoreTuning::Current() = StoreTuning::Small();
    }
    ~SmallTuning() { StoreTuning::Current() = m_before; }
    SmallTuning(const SmallTuning&) = delete;
    SmallTuning& operator=(const SmallTuning&) = delete;

private:
    StoreTuning m_before;
};
