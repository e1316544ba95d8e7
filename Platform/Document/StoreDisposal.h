// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

class ListItems;

// Gives back the memory of item stores a part at a time, between passes of
// the event loop, so that dropping a list of millions of items (a clear, a
// history's trim, a closed list) never keeps the loop from running for
// long: a pass frees kLeavesPerPass leaves, a few milliseconds. A small
// store, or one dropped without a running application, is freed at once;
// the stores still pending when the application ends are freed then.
class LISTEXT_PLATFORM_EXPORT StoreDisposal : public QObject {
public:
    // Leaves (of 64 items) freed in one pass.
    static constexpr int kLeavesPerPass = 4096;
    // Stores of fewer items are freed at once.
    static constexpr int32_t kDeferredFrom = 1 << 20;

    // Takes store and frees it, at once or a part each event-loop pass.
    static void Dispose(std::unique_ptr<ListItems> store);

    // The stores not freed yet.
    static int Pending();

    ~StoreDisposal() override;

private:
    explicit StoreDisposal(QObject* parent);
    void Pass();

    std::deque<std::unique_ptr<ListItems>> m_pending;
    QTimer m_timer;
};
