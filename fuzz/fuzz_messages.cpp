// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// Arbitrary sequences of list messages with arbitrary indexes and texts,
// answered by the list control and by the plain vector model alike.
#include "FuzzApplication.h"
#include "ModelList.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/ListBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool Empty() const { return pos >= size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    // Mostly small indexes around the list, sometimes far off.
    std::intptr_t Index() {
        const uint8_t b = Byte();
        if (b == 0xFF) {
            return static_cast<std::intptr_t>(static_cast<int32_t>(Byte() << 24 | Byte() << 16));
        }
        return static_cast<int8_t>(b) / 4;
    }
    // A short text of up to 7 bytes; a length byte of 0xE7 makes a run of
    // one ASCII character of up to 2 MiB before it, so that small inputs
    // reach the texts that fill the store's largest buffers (rarely, and not
    // 0xFF, which the fuzzer's mutations write often, so that most inputs
    // stay small and fast).
    std::string Text() {
        const uint8_t head = Byte();
        std::string text;
        if (head == 0xE7) {
            const char c = static_cast<char>((Byte() & 0x7F) | 1);
            const uint8_t scale = Byte();
            const size_t run = (size_t{scale & 7u} + 1) << std::min(scale >> 3, 18);
            text.assign(run + 7, c);
        }
        const size_t length = Byte() % 8;
        for (size_t i = 0; i < length && !Empty(); ++i) {
            const char c = static_cast<char>(Byte());
            if (c != '\0') {
                text.push_back(c);
            }
        }
        return text;
    }
};

void CheckText(HWND h, const ModelList& model, std::intptr_t k, std::string& buffer) {
    const std::string& expected = model.items[static_cast<size_t>(k)];
    buffer.assign(expected.size() + 1, '\x7F');
    Check(SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(k),
                       reinterpret_cast<LPARAM>(buffer.data())) ==
              static_cast<LRESULT>(expected.size()),
          "text length");
    Check(buffer.compare(0, expected.size(), expected) == 0 && buffer[expected.size()] == '\0',
          "text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication();
    // The store checks itself after every change, and the list after every
    // step, while the texts are small: with mebibytes in it, a check reads
    // them all, and the list is checked once at the end instead.
    constexpr size_t kCheckedBytes = size_t{64} << 10;
    ListDocument::SetSelfCheck(true);
    ListBox box;
    const HWND h = box.hWnd();
    ModelList model;
    Reader in{data, size};
    std::string buffer;
    while (!in.Empty()) {
        const uint8_t op = in.Byte() % 7;
        const std::intptr_t i = in.Index();
        const auto w = static_cast<WPARAM>(i);
        switch (op) {
        case 0: {
            const std::string text = in.Text();
            Check(SendMessageA(h, LB_INSERTSTRING, w, reinterpret_cast<LPARAM>(text.c_str())) ==
                      model.Insert(i, text),
                  "insert");
            break;
        }
        case 1:
            Check(SendMessageA(h, LB_DELETESTRING, w, 0) == model.Delete(i), "delete");
            break;
        case 2:
            Check(SendMessageA(h, LB_SETCURSEL, w, 0) == model.SetCurSel(i), "select");
            break;
        case 3: {
            const std::string text = in.Text();
            Check(SendMessageA(h, LB_FINDSTRINGEXACT, w, reinterpret_cast<LPARAM>(text.c_str())) ==
                      model.Find(i, text),
                  "find");
            break;
        }
        case 4:
            Check(SendMessageA(h, LB_GETTEXTLEN, w, 0) == model.TextLen(i), "length");
            break;
        case 5:
            if (const uint8_t how = in.Byte() % 8; how == 0) {
                box.Clear();
                model.items.clear();
                model.selected = -1;
            } else if (how == 1) {
                // A search told ahead changes nothing that can be seen.
                box.AnticipateSearch(in.Text());
            }
            break;
        default:
            SendMessageA(h, LB_ITEMFROMPOINT, 0, static_cast<LPARAM>(i * 4099));
            break;
        }
        size_t bytes = 0;
        for (const std::string& item : model.items) {
            bytes += item.size();
        }
        ListDocument::SetSelfCheck(bytes < kCheckedBytes);
        Check(bytes >= kCheckedBytes || box.CheckInvariants(), "invariants");
        Check(SendMessageA(h, LB_GETCOUNT, 0, 0) == model.Count(), "count");
        Check(SendMessageA(h, LB_GETCURSEL, 0, 0) == model.selected, "selection");
        // Every item's length after each step, and the texts of the items
        // next to the step's index: a run of mebibytes read whole at every
        // step would slow the fuzzer down to a few inputs a second.
        for (std::intptr_t k = 0; k < model.Count(); ++k) {
            Check(SendMessageA(h, LB_GETTEXTLEN, static_cast<WPARAM>(k), 0) ==
                      static_cast<LRESULT>(model.items[static_cast<size_t>(k)].size()),
                  "text length");
        }
        for (std::intptr_t k = std::max<std::intptr_t>(i - 1, 0);
             k < std::min<std::intptr_t>(i + 2, model.Count()); ++k) {
            CheckText(h, model, k, buffer);
        }
    }
    for (std::intptr_t k = 0; k < model.Count(); ++k) {
        CheckText(h, model, k, buffer);
    }
    Check(box.CheckInvariants(), "invariants at the end");
    return 0;
}
