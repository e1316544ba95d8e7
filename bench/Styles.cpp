// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// The selection styles and the sorted list at n items, beside QListView with
// a QItemSelectionModel over a QStringListModel (the selection) and
// QListWidget with sorting on (the sorted additions).

#include "Bench.h"

#include "Platform/Document/ListDocument.h"

#include <QItemSelectionModel>
#include <QListView>

namespace {

// The benchmark's lines (Generate), in the order of a sorted list.
std::vector<std::string> SortedLines(size_t n, uint32_t seed) {
    std::vector<std::string> lines = Generate(n, seed);
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return CaseFolding::Compare(a, b) < 0;
    });
    return lines;
}

double Micros(const std::function<void()>& work) {
    return Millis(work) * 1000.0;
}

// The selected items of a selection model counted the expert's way: the
// heights of its ranges, not selectedIndexes(), which makes one index each.
qint64 SelectedCount(const QItemSelectionModel& model) {
    qint64 count = 0;
    for (const QItemSelectionRange& range : model.selection()) {
        count += range.height();
    }
    return count;
}

void PrintRow(const char* what, double ours, double peer, bool estimated = false) {
    std::printf("| %s | %.3g | %s%.3g | %.3g |\n", what, ours, estimated ? "~" : "", peer,
                peer / ours);
}

} // namespace

void PrintStylesTable(size_t n, bool sortedOnly) {
    const auto count = static_cast<int32_t>(n);
    std::vector<std::string> lines = SortedLines(n, 7);
    if (!sortedOnly) {
        std::printf("\n| at %zu items | ours | QListView + QItemSelectionModel | peer/ours |\n"
                    "|---|---:|---:|---:|\n",
                    n);
        ListBox box;
        box.SetStyle(LBS_EXTENDEDSEL);
        box.resize(300, 400);
        const HWND h = box.hWnd();
        for (const std::string& line : lines) {
            SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        QStringList texts;
        texts.reserve(count);
        for (const std::string& line : lines) {
            texts.append(QString::fromStdString(line));
        }
        QStringListModel model(texts);
        texts.clear();
        QListView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The expert's setting for a long list: no item measured but the first.
        view.setUniformItemSizes(true);
        view.resize(300, 400);
        QItemSelectionModel& selection = *view.selectionModel();
        QCoreApplication::processEvents();

        // Select all, half the list, the count: one call each.
        auto [ours, peer] = InTurns(
            [&] {
                SendMessageA(h, LB_SETSEL, 0, -1);
                return Micros([&] { SendMessageA(h, LB_SETSEL, 1, -1); });
            },
            [&] {
                selection.clearSelection();
                return Micros([&] {
                    selection.select(QItemSelection(model.index(0), model.index(count - 1)),
                                     QItemSelectionModel::Select);
                });
            });
        PrintRow("select all (µs)", ours, peer);
        std::tie(ours, peer) = InTurns(
            [&] {
                SendMessageA(h, LB_SETSEL, 0, -1);
                return Micros(
                    [&] { SendMessageA(h, LB_SELITEMRANGEEX, count / 4, count / 4 * 3); });
            },
            [&] {
                selection.clearSelection();
                return Micros([&] {
                    selection.select(
                        QItemSelection(model.index(count / 4), model.index(count / 4 * 3)),
                        QItemSelectionModel::Select);
                });
            });
        PrintRow("select half the list (µs)", ours, peer);
        std::tie(ours, peer) =
            InTurns([&] { return Micros([&] { SendMessageA(h, LB_GETSELCOUNT, 0, 0); }); },
                    [&] { return Micros([&] { (void)SelectedCount(selection); }); });
        PrintRow("LB_GETSELCOUNT (µs)", ours, peer);

        // A million ranges: every twentieth item selected.
        SendMessageA(h, LB_SETSEL, 0, -1);
        selection.clearSelection();
        const int32_t step = std::max(count / 1000000, 2);
        const double buildOurs = Millis([&] {
            for (int32_t i = 0; i < count; i += step) {
                SendMessageA(h, LB_SETSEL, 1, i);
            }
        });
        QItemSelection ranges;
        for (int32_t i = 0; i < count; i += step) {
            ranges.append(QItemSelectionRange(model.index(i)));
        }
        const double buildPeer =
            Millis([&] { selection.select(ranges, QItemSelectionModel::Select); });
        PrintRow("select 1,000,000 single items, each a range (ms)", buildOurs, buildPeer);
        std::mt19937 random(3);
        constexpr int kProbes = 1000;
        std::tie(ours, peer) = InTurns(
            [&] {
                return Micros([&] {
                           for (int k = 0; k < kProbes; ++k) {
                               SendMessageA(h, LB_GETSEL, random() % n, 0);
                           }
                       }) /
                       kProbes;
            },
            [&] {
                return Micros([&] {
                           for (int k = 0; k < 10; ++k) {
                               (void)selection.isSelected(
                                   model.index(static_cast<int>(random() % n)));
                           }
                       }) /
                       10;
            });
        PrintRow("LB_GETSEL with 1,000,000 ranges (µs)", ours, peer);
        std::tie(ours, peer) = InTurns(
            [&] {
                return Micros([&] {
                           for (int k = 0; k < kProbes; ++k) {
                               const auto at = static_cast<WPARAM>(random() % n);
                               SendMessageA(h, LB_INSERTSTRING, at,
                                            reinterpret_cast<LPARAM>("new"));
                               SendMessageA(h, LB_DELETESTRING, at, 0);
                           }
                       }) /
                       kProbes;
            },
            [&] {
                return Micros([&] {
                    const int at = static_cast<int>(random() % n);
                    model.insertRows(at, 1);
                    model.removeRows(at, 1);
                });
            });
        PrintRow("insert and delete one item with 1,000,000 ranges (µs)", ours, peer);
        std::printf("| memory of 1,000,000 ranges (bytes) | %.3g | | |\n",
                    static_cast<double>(box.Document().SelectedRuns().MemoryBytes()));

        // Shift+End from item 0, and the repaint that shows it.
        box.show();
        view.show();
        SendMessageA(h, LB_SETSEL, 0, -1);
        selection.clearSelection();
        auto shiftEnd = [](QWidget* target) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
            QApplication::sendEvent(target, &press);
        };
        std::tie(ours, peer) = InTurns(
            [&] {
                SendMessageA(h, LB_SETSEL, 0, -1);
                SendMessageA(h, LB_SETSEL, 1, 0);
                QCoreApplication::processEvents();
                return Millis([&] {
                    shiftEnd(&box);
                    box.viewport()->repaint();
                });
            },
            [&] {
                view.setCurrentIndex(model.index(0));
                QCoreApplication::processEvents();
                return Millis([&] {
                    shiftEnd(&view);
                    view.viewport()->repaint();
                });
            });
        PrintRow("Shift+End from item 0, repainted (ms)", ours, peer);
    }

    // Sorted additions: 1,000,000 to a sorted list of n, beside as many to an
    // unsorted one and to a QListWidget with sorting on.
    const size_t added = std::min<size_t>(n, 1000000);
    const std::vector<std::string> more = Generate(added, 11);
    auto ourAdds = [&](uint32_t style) {
        ListBox box;
        const HWND h = box.hWnd();
        for (const std::string& line : lines) {
            SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        box.SetStyle(style);
        return Millis([&] {
            for (const std::string& line : more) {
                SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            }
        });
    };
    const double sorted = ourAdds(LBS_SORT);
    const double unsorted = ourAdds(0);
    // The peer: its sorted insert moves every later item, so it runs for at
    // most ten seconds and the rest is extrapolated.
    double peer = kNotRun;
    bool estimated = false;
    if (!sortedOnly) {
        QListWidget widget;
        for (const std::string& line : lines) {
            widget.addItem(QString::fromStdString(line));
        }
        widget.setSortingEnabled(true);
        widget.sortItems();
        size_t done = 0;
        const auto start = Clock::now();
        for (; done < more.size(); ++done) {
            widget.addItem(QString::fromStdString(more[done]));
            if (done % 64 == 0 &&
                std::chrono::duration<double>(Clock::now() - start).count() > 10.0) {
                break;
            }
        }
        peer = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (done < more.size()) {
            estimated = true;
            peer = peer * static_cast<double>(more.size()) / static_cast<double>(done + 1);
        }
    }
    std::printf("\n| %zu additions at %zu items | sorted (ms) | unsorted (ms) | sorted/unsorted "
                "| QListWidget sorted (ms) |\n|---|---:|---:|---:|---:|\n",
                added, n);
    std::printf("| LB_ADDSTRING | %.0f | %.0f | %.1f | %s%.0f |\n", sorted, unsorted,
                sorted / unsorted, estimated ? "~" : "", peer);
}
