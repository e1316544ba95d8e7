// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"

void WritePlot(const std::vector<Row>& rows, const QString& path) {
    std::vector<std::string> workloads;
    for (const Row& r : rows) {
        if (r.workload.find("µs") == std::string::npos &&
            std::find(workloads.begin(), workloads.end(), r.workload) == workloads.end()) {
            workloads.push_back(r.workload);
        }
    }
    struct Series {
        const char* name;
        const char* colour;
        double Row::*value;
    };
    const Series series[] = {{"ours", "#1f5fbf", &Row::ours},
                             {"QListWidget", "#c0392b", &Row::peer},
                             {"Qt expert", "#27864a", &Row::expert},
                             {"limit", "#777777", &Row::reference}};
    constexpr int kWidth = 300, kHeight = 220, kColumns = 3, kLeft = 50, kTop = 30;
    constexpr int kPlotW = 220, kPlotH = 140;
    const int panels = static_cast<int>(workloads.size());
    const int rowsOfPanels = (panels + kColumns - 1) / kColumns;
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns='http://www.w3.org/2000/svg' width='" << kWidth * kColumns << "' height='"
        << kHeight * rowsOfPanels + 40 << "' font-family='sans-serif' font-size='11'>\n"
        << "<rect width='100%' height='100%' fill='white'/>\n";
    for (int p = 0; p < panels; ++p) {
        const int x0 = (p % kColumns) * kWidth + kLeft;
        const int y0 = (p / kColumns) * kHeight + kTop;
        double low = 1e300, high = 0;
        for (const Row& r : rows) {
            if (r.workload != workloads[p]) {
                continue;
            }
            for (const Series& s : series) {
                const double v = r.*s.value;
                if (!std::isnan(v) && v > 0) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
        }
        const double yLow = std::floor(std::log10(low));
        const double yHigh = std::max(yLow + 1, std::ceil(std::log10(high)));
        auto px = [&](double items) { return x0 + (std::log10(items) - 4) / 2 * kPlotW; };
        auto py = [&](double ms) {
            return y0 + kPlotH - (std::log10(ms) - yLow) / (yHigh - yLow) * kPlotH;
        };
        out << "<text x='" << x0 << "' y='" << y0 - 10 << "' font-weight='bold'>"
            << QString::fromStdString(workloads[p]).toHtmlEscaped() << "</text>\n";
        out << "<rect x='" << x0 << "' y='" << y0 << "' width='" << kPlotW << "' height='" << kPlotH
            << "' fill='none' stroke='#999'/>\n";
        for (double e = yLow; e <= yHigh; ++e) {
            out << "<text x='" << x0 - 4 << "' y='" << py(std::pow(10, e)) + 4
                << "' text-anchor='end'>" << std::pow(10, e) << "</text>\n";
        }
        for (int e = 4; e <= 6; ++e) {
            out << "<text x='" << px(std::pow(10, e)) << "' y='" << y0 + kPlotH + 14
                << "' text-anchor='middle'>1e" << e << "</text>\n";
        }
        for (const Series& s : series) {
            QString points;
            for (const Row& r : rows) {
                const double v = r.*s.value;
                if (r.workload == workloads[p] && !std::isnan(v) && v > 0) {
                    points += QStringLiteral("%1,%2 ")
                                  .arg(px(static_cast<double>(r.items)), 0, 'f', 1)
                                  .arg(py(v), 0, 'f', 1);
                    out << "<circle cx='" << px(static_cast<double>(r.items)) << "' cy='" << py(v)
                        << "' r='2.5' fill='" << s.colour << "'/>\n";
                }
            }
            out << "<polyline points='" << points << "' fill='none' stroke='" << s.colour
                << "'/>\n";
        }
    }
    const int legendY = kHeight * rowsOfPanels + 20;
    for (int k = 0; k < 4; ++k) {
        out << "<rect x='" << kLeft + k * 150 << "' y='" << legendY - 9
            << "' width='12' height='12' fill='" << series[k].colour << "'/><text x='"
            << kLeft + k * 150 + 18 << "' y='" << legendY + 1 << "'>" << series[k].name
            << (k == 3 ? " (FastLag true in the same window for the FastLag false row)" : "")
            << "</text>\n";
    }
    out << "<text x='" << kLeft << "' y='" << legendY + 16
        << "'>time in ms against items, both axes logarithmic</text>\n</svg>\n";
    out.flush();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(svg.toUtf8());
    }
}
