// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Where the items that one operation added lie now, while other changes come
// and go between its steps, so that a cancel takes out exactly those items:
// none that was there before or that something else put in, wherever the
// list's order put each.
//
// It records the operation's inserts in order (runs of neighbours as one
// entry, so that a load of appended lines costs next to nothing) and every
// other change with the place it had in that order. Taking out walks back
// from the last insert, carrying each one's position through the other
// changes made after it. Costs: O(1) a recorded change; taking out O(n) for
// n items without other changes, plus O(n * k) for items added before k
// other changes.
class AddedLines {
public:
    // The operation inserted an item at position just now.
    void Added(int32_t position);

    // Another change: count items inserted from first on (count > 0), or
    // -count items removed from first on. Our own removals are not told.
    void Changed(int32_t first, int32_t count);

    // The number of items added, those others removed since included.
    int64_t Count() const { return m_count; }

    // Removes every item still there that the operation added, the last added
    // first, through remove(index); calls report(done, total) between steps,
    // and stops when it returns false (the rest then stays). Returns whether
    // all were taken out.
    bool TakeOut(const std::function<void(int32_t)>& remove,
                 const std::function<bool(int64_t, int64_t)>& report);

private:
    // An insert run: length items from first on, added in that order. A
    // change of another's: count items inserted (> 0) or removed (< 0) from
    // first on, made after the first `before` runs.
    struct Run {
        int32_t first;
        int32_t length;
    };
    struct Other {
        int32_t first;
        int32_t count;
        size_t before;
    };

    std::vector<Run> m_runs;
    std::vector<Other> m_others;
    int64_t m_count = 0;
    // Whether the next insert may extend the last run (no other change since).
    bool m_extend = false;
};
