// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/EventLoop/IdleQueue.h"
#include "Platform/PlatformExport.h"

#include <memory>

class ListItems;
class TextIndex;

// Gives back the memory of item stores, and of what else holds millions of
// items' worth (a history's removed texts, a dropped search index), a part
// at a time between passes of the event loop (IdleQueue), so that dropping
// it (a clear, a history's trim, a closed list) never keeps the loop from
// running for long. A small store, or anything dropped without a running
// application, is freed at once; what is still pending when the application
// ends is freed then.
class LISTEXT_PLATFORM_EXPORT StoreDisposal {
public:
    // Memory freed a part at a time.
    class Leftover : public IdleQueue::Task {
    public:
        Leftover();
        ~Leftover() override;
        Leftover(const Leftover&) = delete;
        Leftover& operator=(const Leftover&) = delete;
        // Frees a part of a few milliseconds; returns true once nothing is
        // left but what the destructor frees at once.
        virtual bool ReleaseSome() = 0;
        bool RunSome() final { return ReleaseSome(); }
    };

    // Takes store and frees it, at once when it holds fewer than
    // StoreTuning::deferredFrom items, else a part each event-loop pass.
    static void Dispose(std::unique_ptr<ListItems> store);

    // Takes a search index that its store dropped (ListItems::TakeIndex) and
    // frees it a part each event-loop pass.
    static void Dispose(std::unique_ptr<TextIndex> index);

    // Takes leftover and frees it a part each event-loop pass, or at once
    // without a running application.
    static void Dispose(std::unique_ptr<Leftover> leftover);

    // What is not freed yet.
    static int Pending();
};
