// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// Arbitrary sequences of list messages with arbitrary indexes and texts,
// answered by the list control and by the plain vector model alike, in and
// out of change blocks, with a history of three commands undone and redone,
// and with the sizes from which work is done in parts set small, so that a
// few hundred items take the paths of millions.
#include "FuzzApplication.h"
#include "ModelList.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/Document/StoreDisposal.h"
#include "Platform/ListBox.h"
#include "Platform/ListChange.h"
#include "Platform/ListItemModel.h"
#include "Platform/ListJournal.h"
#include "Platform/Store/StoreTuning.h"
#include "TestLists.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// What a list sets up once for the process (the font database, each
// character's font) is set up before the first input, so that the leak check
// of an input never counts it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzApplication();
    ListBox list;
    std::string every;
    for (int c = 1; c < 256; ++c) {
        every.push_back(static_cast<char>(c));
    }
    SendMessageA(list.hWnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(every.c_str()));
    SendMessageA(list.hWnd(), LB_ITEMFROMPOINT, 0, 0);
    QCoreApplication::processEvents();
    return 0;
}

namespace {

void Run(const uint8_t* data, size_t size) {
    // The store checks itself after every change, and the list after every
    // step, while the texts are small: with mebibytes in it, a check reads
    // them all, and the list is checked once at the end instead.
    constexpr size_t kCheckedBytes = size_t{64} << 10;
    ListDocument::SetSelfCheck(true);
    ListBox box;
    box.SetJournal(true);
    box.Journal()->SetLimits(3, int64_t{1} << 40);
    const HWND h = box.hWnd();
    // The list as a Qt model follows every step; Qt's model tester ends the
    // run at the first signal that does not add up.
    ListItemModel rows(&box);
    const QAbstractItemModelTester tester(&rows,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    ModelList model;
    Reader in{data, size};
    std::string buffer;
    std::optional<ListChange> block;
    while (!in.Empty()) {
        const uint8_t op = in.Byte() % 13;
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
                HintSearch(box, in.Text());
            }
            break;
        case 6:
            SendMessageA(h, LB_ITEMFROMPOINT, 0, static_cast<LPARAM>(i * 4099));
            break;
        case 7:
            // A change block opens or closes: one command in the history.
            if (block) {
                block.reset();
            } else {
                block.emplace(&box, QStringLiteral("Block"));
            }
            break;
        case 8: {
            // Undo, or redo; an undo and a redo in turn give the list back.
            if (block) {
                block.reset();
            }
            const ModelList before = model;
            if ((i & 1) == 0) {
                box.Journal()->Undo();
                model = ModelList::Read(h);
            } else if (box.Journal()->Undo()) {
                Check(box.CheckInvariants(), "invariants after an undo");
                Check(box.Journal()->Redo(), "redo after an undo");
                // The items come back; the selection is the one before the
                // command, where its item still is.
                model = ModelList::Read(h);
                Check(model.items == before.items, "undo and redo");
            } else {
                box.Journal()->Redo();
                model = ModelList::Read(h);
            }
            break;
        }
        case 9:
            // A pass of the event loop: the work left for passes goes on, and
            // changes outside a block become a command.
            QCoreApplication::processEvents();
            break;
        case 11: {
            // A move, which the selection follows.
            const std::intptr_t to = in.Index();
            const bool valid = i >= 0 && i < model.Count() && to >= 0 && to < model.Count();
            Check(box.MoveItem(
                      static_cast<int32_t>(std::clamp<std::intptr_t>(i, -2, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<std::intptr_t>(to, -2, INT32_MAX))) == valid,
                  "move");
            if (valid && i != to) {
                const std::string text = model.items[static_cast<size_t>(i)];
                const bool wasSelected = model.selected == i;
                model.Delete(i);
                model.Insert(to, text);
                if (wasSelected) {
                    model.selected = to;
                }
            }
            break;
        }
        case 12: {
            // The messages of the classic control's conformance facts.
            const auto height = static_cast<LPARAM>(i);
            const bool taken = (height & 0xFFFF) >= 1 && (height & 0xFFFF) <= 255;
            Check(SendMessageA(h, LB_SETITEMHEIGHT, 0, height) == (taken ? 0 : LB_ERR), "height");
            Check(SendMessageA(h, LB_SETCOUNT, w, 0) == LB_ERR, "count without LBS_NODATA");
            Check(SendMessageA(h, LB_GETLISTBOXINFO, 0, 0) >= 1, "rows in a column");
            const LRESULT room = SendMessageA(h, LB_INITSTORAGE, w & 0xFFFF, 0);
            Check(room == LB_ERRSPACE || room == model.Count() + static_cast<LRESULT>(w & 0xFFFF),
                  "room");
            break;
        }
        default:
            if ((i & 4) != 0) {
                // Appends of many texts, each new, as a load makes.
                for (std::intptr_t k = 0; k < (i & 0x18) * 2 + 8; ++k) {
                    const std::string text = "run " + std::to_string(model.Count());
                    Check(
                        SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())) ==
                            model.Insert(-1, text),
                        "append of many");
                }
                break;
            }
            // A removal of many items at once: every second to fifth.
            for (std::intptr_t k = model.Count() - 1, every = (i & 3) + 2; k >= 0; --k) {
                if (k % every == 0) {
                    Check(SendMessageA(h, LB_DELETESTRING, WPARAM(k), 0) == model.Delete(k),
                          "removal of many");
                }
            }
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication();
    StoreTuning::Current() = StoreTuning::Small();
    Run(data, size);
    // What the list left to free between passes is freed before the next
    // input: the leaves lie in pages of their own, which the leak check of
    // an input does not read.
    while (StoreDisposal::Pending() > 0) {
        QCoreApplication::processEvents();
    }
    return 0;
}
