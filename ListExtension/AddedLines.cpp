// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "ListExtension/AddedLines.h"

#include <deque>

void AddedLines::Added(int32_t position) {
    ++m_count;
    if (m_extend && !m_runs.empty()) {
        Run& last = m_runs.back();
        if (position == last.first + last.length) {
            ++last.length;
            return;
        }
    }
    m_runs.push_back({position, 1});
    m_extend = true;
}

void AddedLines::Changed(int32_t first, int32_t count) {
    if (count != 0) {
        m_others.push_back({first, count, m_runs.size()});
        m_extend = false;
    }
}

bool AddedLines::TakeOut(const std::function<void(int32_t)>& remove,
                         const std::function<bool(int64_t, int64_t)>& report) {
    // The other changes made after the run being taken out, in the order they
    // were made, each moved to where it would have been without the items
    // taken out so far.
    std::deque<Other> later;
    size_t next = m_others.size();
    int64_t done = 0;
    for (size_t run = m_runs.size(); run-- > 0;) {
        while (next > 0 && m_others[next - 1].before > run) {
            later.push_front(m_others[--next]);
        }
        const Run taken = m_runs[run];
        for (int32_t k = taken.length; k-- > 0;) {
            // Where the item went when it was added, carried through every
            // change made after it; a removal that took it leaves nothing to
            // take out, and no longer counts it.
            int32_t position = taken.first + k;
            bool gone = false;
            for (Other& other : later) {
                if (other.count > 0) {
                    if (other.first <= position) {
                        position += other.count;
                    } else {
                        --other.first;
                    }
                } else if (other.first - other.count <= position) {
                    position += other.count;
                } else if (other.first > position) {
                    --other.first;
                } else {
                    ++other.count;
                    gone = true;
                    break;
                }
            }
            if (!gone) {
                remove(position);
            }
            if (++done % 1024 == 0 && !report(done, m_count)) {
                return false;
            }
        }
    }
    m_runs.clear();
    m_others.clear();
    m_count = 0;
    return true;
}
