// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/ListMessages.h"

#include <algorithm>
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

    // The items and the selection of the list control with handle, read
    // back through its messages byte for byte: for a list that an undo or a
    // redo changed, which the model does not follow itself.
    static ModelList Read(HWND handle);

    // The comparison key of a text: each character that a valid UTF-8
    // sequence encodes, case-folded, and each other byte as itself (a value
    // above every character), so that only texts equal apart from letter case
    // compare equal.
    static std::vector<std::uint32_t> Key(const std::string& text);

    std::vector<std::string> items;
    std::intptr_t selected = -1;
};

// The messages of ModelList and those for ported code, over vectors: each
// item's value moves with it, and the caret follows its item as the selection
// does.
struct ClassicModel : ModelList {
    std::vector<std::intptr_t> data;
    std::intptr_t caret = -1;

    static std::intptr_t Shifted(std::intptr_t mark, std::intptr_t removed) {
        return mark == removed ? -1 : mark > removed ? mark - 1 : mark;
    }
    LRESULT Add(const std::string& text) { return InsertAt(-1, text); }
    LRESULT InsertAt(std::intptr_t position, const std::string& text) {
        const LRESULT answer = Insert(position, text);
        if (answer >= 0) {
            data.insert(data.begin() + answer, 0);
            if (caret >= answer) {
                ++caret;
            }
        }
        return answer;
    }
    LRESULT DeleteAt(std::intptr_t index) {
        const LRESULT answer = Delete(index);
        if (answer >= 0) {
            data.erase(data.begin() + index);
            caret = Shifted(caret, index);
        }
        return answer;
    }
    LRESULT Select(std::intptr_t index) {
        const LRESULT answer = SetCurSel(index);
        if (answer >= 0) {
            caret = answer;
        }
        return answer;
    }
    void Reset() {
        items.clear();
        data.clear();
        selected = caret = -1;
    }
    bool Valid(std::intptr_t index) const { return index >= 0 && index < Count(); }
    LRESULT FindPrefix(std::intptr_t start, const std::string& prefix) const {
        if (!Valid(start)) {
            start = -1;
        }
        const std::vector<std::uint32_t> wanted = Key(prefix);
        for (std::intptr_t k = 1; k <= Count(); ++k) {
            const std::intptr_t i = (start + k) % Count();
            const std::vector<std::uint32_t> key = Key(items[static_cast<size_t>(i)]);
            if (key.size() >= wanted.size() &&
                std::equal(wanted.begin(), wanted.end(), key.begin())) {
                return i;
            }
        }
        return LB_ERR;
    }
};
