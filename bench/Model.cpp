// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// A QListView over the list's model (ListItemModel), opened and scrolled to
// its end, beside the same view over a model that answers a constant: what
// the view itself costs.

#include "Bench.h"

#include "Platform/ListItemModel.h"

#include <QAbstractListModel>
#include <QCollator>
#include <QListView>
#include <QScrollBar>

namespace {

// As many rows as the list, each the same text.
class ConstantModel : public QAbstractListModel {
public:
    explicit ConstantModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex& index, int role) const override {
        return index.isValid() && role == Qt::DisplayRole ? QVariant(m_text) : QVariant();
    }

private:
    int m_rows;
    QString m_text = QStringLiteral("the same text in every row of the list");
};

struct Timings {
    double open = 0;
    double scroll = 0;
    double gap = 0;
};

// Opens a view with uniform item sizes over model and scrolls it to the end,
// with the longest time between two event-loop passes (a 1 ms timer).
Timings OpenAndScroll(QAbstractItemModel& model) {
    QListView view;
    view.setUniformItemSizes(true);
    view.resize(300, 400);
    const GapWatch gaps;
    Timings timings;
    timings.open = Millis([&] {
        view.setModel(&model);
        view.show();
        for (int pass = 0; pass < 5; ++pass) {
            QCoreApplication::processEvents();
        }
        view.viewport()->repaint();
    });
    timings.scroll = Millis([&] {
        view.scrollToBottom();
        for (int pass = 0; pass < 5; ++pass) {
            QCoreApplication::processEvents();
        }
        view.viewport()->repaint();
    });
    timings.gap = gaps.Longest();
    return timings;
}

} // namespace

void PrintModelTable(const std::vector<size_t>& sizes) {
    std::printf("\n| QListView, uniform item sizes | items | open (ms) | to the end (ms) | "
                "longest event-loop gap (ms) |\n|---|---:|---:|---:|---:|\n");
    for (const size_t n : sizes) {
        OurList list;
        Fill(list, Generate(n, 31), false);
        ListItemModel model(list.box);
        const Timings ours = OpenAndScroll(model);
        std::printf("| ListItemModel | %zu | %.1f | %.1f | %.1f |\n", n, ours.open, ours.scroll,
                    ours.gap);
        ConstantModel constant(static_cast<int>(n));
        const Timings reference = OpenAndScroll(constant);
        std::printf("| a constant model | %zu | %.1f | %.1f | %.1f |\n", n, reference.open,
                    reference.scroll, reference.gap);
    }
}

namespace {

// n sorted additions to a fresh sorted list in language's order, by
// LB_ADDSTRING.
double OurSortedAdditions(const std::vector<std::string>& lines, const QLocale& language) {
    OurList list;
    list.box->setLocale(language);
    list.box->SetStyle(LBS_SORT);
    const HWND h = list.box->hWnd();
    return Millis([&] {
        for (const std::string& line : lines) {
            SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
    });
}

// The same kept in a QStringList by QCollator and std::lower_bound, each
// insert moving the later entries; stopped at limitMs and extrapolated from
// the additions done (then *estimated is set).
double ExpertSortedAdditions(const std::vector<std::string>& lines, const QLocale& language,
                             double limitMs, bool* estimated) {
    QCollator collator(language);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList list;
    size_t done = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    for (const std::string& line : lines) {
        const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        const auto at = std::upper_bound(
            list.begin(), list.end(), text,
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        list.insert(at, text);
        ++done;
        if (done % 1024 == 0) {
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (elapsed > limitMs) {
                break;
            }
        }
    }
    elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    *estimated = done < lines.size();
    if (!*estimated) {
        return elapsed;
    }
    // Each insert moves half the entries on average: the time grows with the
    // square of the count.
    const double ratio = static_cast<double>(lines.size()) / static_cast<double>(done);
    return elapsed * ratio * ratio;
}

} // namespace

void PrintCollationTable(size_t n) {
    const std::vector<std::string> lines = Generate(n, 41);
    const QLocale english(QStringLiteral("en_US"));
    const double folded = OurSortedAdditions(lines, QLocale::c());
    const double collated = OurSortedAdditions(lines, english);
    bool estimated = false;
    const double expert = ExpertSortedAdditions(lines, english, 30000, &estimated);
    std::printf("\n| %zu sorted additions to an empty list | ms | against ours by the language |\n"
                "|---|---:|---:|\n",
                n);
    std::printf("| ours, the case folding's order (the C locale) | %.0f | %.2f |\n", folded,
                folded / collated);
    std::printf("| ours, en_US's collation | %.0f | 1.00 |\n", collated);
    std::printf("| QStringList, QCollator and std::upper_bound | %s%.0f | %.2f |\n",
                estimated ? "~" : "", expert, expert / collated);
}
