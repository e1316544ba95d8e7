// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"
#include "Platform/Document/ListDocument.h"

namespace {

// Time per message at n items, in nanoseconds, over a mix of random
// positions.
struct MessageCosts {
    double insert, remove, find, text, select, hit;
    double firstFind, indexPasses;
    double add, top, rect, data, caret, prefixMiss, prefixNearMiss, selectStringMiss, typeAheadMiss;
};

MessageCosts MeasureMessages(size_t n) {
    const std::vector<std::string> lines = Generate(n, 7);
    ListBox box;
    box.resize(300, 200);
    const HWND h = box.hWnd();
    for (const std::string& line : lines) {
        SendMessageA(h, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(line.c_str()));
    }
    std::mt19937 random(3);
    constexpr int kOps = 100000;
    auto perOp = [&](const std::function<void()>& op) {
        return Millis([&] {
                   for (int i = 0; i < kOps; ++i) {
                       op();
                   }
               }) *
               1e6 / kOps;
    };
    MessageCosts costs{};
    std::string buffer(128, '\0');
    costs.text = perOp([&] {
        SendMessageA(h, LB_GETTEXT, random() % n, reinterpret_cast<LPARAM>(buffer.data()));
    });
    // The first exact find indexes the appended items, or from 16,384 on
    // scans them and leaves the index to the passes that follow; both are
    // timed apart.
    costs.firstFind =
        Millis([&] {
            SendMessageA(h, LB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(lines[0].c_str()));
        }) *
        1e6;
    const ListDocument& document = box.Document();
    costs.indexPasses = Millis([&] {
                            while (document.IndexedCount() < document.Count()) {
                                QCoreApplication::processEvents();
                            }
                        }) *
                        1e6;
    costs.find = perOp([&] {
        SendMessageA(h, LB_FINDSTRINGEXACT, 0,
                     reinterpret_cast<LPARAM>(lines[random() % n].c_str()));
    });
    costs.select = perOp([&] {
        SendMessageA(h, LB_SETCURSEL, random() % n, 0);
        SendMessageA(h, LB_GETCURSEL, 0, 0);
    });
    costs.hit = perOp([&] { SendMessageA(h, LB_ITEMFROMPOINT, 0, (20 << 16) | 10); });
    // Inserts and deletes alternate so the size stays n.
    costs.insert = perOp([&] {
        SendMessageA(h, LB_INSERTSTRING, random() % n,
                     reinterpret_cast<LPARAM>(lines[random() % n].c_str()));
        SendMessageA(h, LB_DELETESTRING, random() % n, 0);
    });
    costs.remove = costs.insert;
    costs.add = perOp([&] {
        SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[random() % n].c_str()));
        SendMessageA(h, LB_DELETESTRING, n, 0);
    });
    costs.top = perOp([&] {
        SendMessageA(h, LB_SETTOPINDEX, random() % n, 0);
        SendMessageA(h, LB_GETTOPINDEX, 0, 0);
    });
    int32_t rect[4] = {};
    costs.rect = perOp(
        [&] { SendMessageA(h, LB_GETITEMRECT, random() % n, reinterpret_cast<LPARAM>(rect)); });
    costs.data = perOp([&] {
        SendMessageA(h, LB_SETITEMDATA, random() % n, 42);
        SendMessageA(h, LB_GETITEMDATA, random() % n, 0);
    });
    costs.caret = perOp([&] {
        SendMessageA(h, LB_SETCARETINDEX, random() % n, 0);
        SendMessageA(h, LB_GETCARETINDEX, 0, 0);
    });
    // The worst prefix searches: nothing matches, so every item is read.
    // The median of a few runs: the machine's noise is larger than a scan.
    constexpr int kScans = 21;
    auto perScan = [&](const std::function<void()>& op) {
        std::vector<double> times;
        for (int i = 0; i < kScans; ++i) {
            times.push_back(Millis(op) * 1e6);
        }
        std::nth_element(times.begin(), times.begin() + kScans / 2, times.end());
        return times[kScans / 2];
    };
    const std::string missing = "#no item starts so";
    costs.prefixMiss = perScan([&] {
        SendMessageA(h, LB_FINDSTRING, random() % n, reinterpret_cast<LPARAM>(missing.c_str()));
    });
    costs.selectStringMiss = perScan([&] {
        SendMessageA(h, LB_SELECTSTRING, random() % n, reinterpret_cast<LPARAM>(missing.c_str()));
    });
    // The worst for the scan: every item starts with the prefix's first five
    // characters, more than a leaf keeps of each item, so that every item is
    // read.
    {
        ListBox same;
        for (const std::string& line : lines) {
            const std::string text = "#####" + line;
            SendMessageA(same.hWnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        const std::string nearMiss = "#####~";
        costs.prefixNearMiss = perScan([&] {
            SendMessageA(same.hWnd(), LB_FINDSTRING, random() % n,
                         reinterpret_cast<LPARAM>(nearMiss.c_str()));
        });
    }
    QApplication::setKeyboardInputInterval(0);
    costs.typeAheadMiss = perScan([&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_NumberSign, Qt::NoModifier, QStringLiteral("#"));
        QCoreApplication::sendEvent(&box, &key);
    });
    return costs;
}

} // namespace

void PrintMessageTable(size_t maxItems) {
    std::printf(
        "\n| message | ns/op at 10,000 | ns/op at 1,000,000 | ratio |\n|---|---:|---:|---:|\n");
    const MessageCosts small = MeasureMessages(10000);
    const MessageCosts large = MeasureMessages(std::min<size_t>(maxItems, 1000000));
    auto line = [](const char* name, double a, double b) {
        std::printf("| %s | %.0f | %.0f | %.2f |\n", name, a, b, b / a);
    };
    line("LB_GETTEXT", small.text, large.text);
    line("LB_FINDSTRINGEXACT", small.find, large.find);
    line("the first LB_FINDSTRINGEXACT after the load (indexes it, or scans)", small.firstFind,
         large.firstFind);
    line("the passes that then index the rest, in all", small.indexPasses, large.indexPasses);
    line("LB_SETCURSEL + LB_GETCURSEL", small.select, large.select);
    line("LB_ITEMFROMPOINT", small.hit, large.hit);
    line("LB_INSERTSTRING + LB_DELETESTRING", small.insert, large.insert);
    line("LB_ADDSTRING + LB_DELETESTRING", small.add, large.add);
    line("LB_SETTOPINDEX + LB_GETTOPINDEX", small.top, large.top);
    line("LB_GETITEMRECT", small.rect, large.rect);
    line("LB_SETITEMDATA + LB_GETITEMDATA", small.data, large.data);
    line("LB_SETCARETINDEX + LB_GETCARETINDEX", small.caret, large.caret);
    line("LB_FINDSTRING, no match", small.prefixMiss, large.prefixMiss);
    line("LB_FINDSTRING, no match, 5 characters shared by every item", small.prefixNearMiss,
         large.prefixNearMiss);
    line("LB_SELECTSTRING, no match", small.selectStringMiss, large.selectStringMiss);
    line("type-ahead key press, no match", small.typeAheadMiss, large.typeAheadMiss);
}
