// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/EventLoop/TimeSlicedYield.h"

#include "Platform/EventLoop/Yield.h"

void TimeSlicedYield::DoEvents() {
    if (m_sinceLastPass.isValid() && m_sinceLastPass.nsecsElapsed() < m_sliceNs) {
        return;
    }
    m_sinceLastPass.start();
    ++m_passes;
    ::DoEvents();
}
