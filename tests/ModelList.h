// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/ListMessages.h"

#include <cstdint>
#include <string>
#include <vector>

// The message table written out plainly over a vector: the reference that the
// list control must answer exactly like.
class ModelList {
public:
    LRESULT Insert(std::intptr_t position, const std::string& text) {
        if (position == -1) {
            position = Count();
        }
        if (position < 0 || position > Count()) {
            return LB_ERR;
        }
        items.insert(items.begin() + position, text);
        if (selected >= position) {
            ++selected;
        }
        return position;
    }
    LRESULT Delete(std::intptr_t index) {
        if (index < 0 || index >= Count()) {
            return LB_ERR;
        }
        items.erase(items.begin() + index);
        if (selected == index) {
            selected = -1;
        } else if (selected > index) {
            --selected;
        }
        return Count();
    }
    LRESULT SetCurSel(std::intptr_t index) {
        if (index == -1) {
            selected = -1;
            return LB_ERR;
        }
        if (index < 0 || index >= Count()) {
            return LB_ERR;
        }
        selected = index;
        return index;
    }
    LRESULT Find(std::intptr_t start, const std::string& text) const;
    LRESULT TextLen(std::intptr_t index) const {
        return (index < 0 || index >= Count())
                   ? LB_ERR
                   : static_cast<LRESULT>(items[static_cast<size_t>(index)].size());
    }
    std::intptr_t Count() const { return static_cast<std::intptr_t>(items.size()); }

    // The comparison key of a text: each character that a valid UTF-8
    // sequence encodes, case-folded, and each other byte as itself (a value
    // above every character), so that only texts equal apart from letter case
    // compare equal.
    static std::vector<std::uint32_t> Key(const std::string& text);

    std::vector<std::string> items;
    std::intptr_t selected = -1;
};
