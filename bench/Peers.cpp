// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"

void ExpertLoad(QStringListModel& model, const QString& path, bool allowDups) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    QStringList items;
    QSet<QString> seen;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf("\r\n", at);
        if (end < 0) {
            end = bytes.size();
        }
        const QString line = QString::fromUtf8(bytes.constData() + at, end - at);
        at = end + 2;
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (!allowDups) {
            const QString folded = line.toCaseFolded();
            if (seen.contains(folded)) {
                continue;
            }
            seen.insert(folded);
        }
        items << line;
    }
    model.setStringList(items);
}

void ExpertRemoveDuplicates(QStringListModel& model) {
    QStringList kept;
    QSet<QString> seen;
    for (const QString& item : model.stringList()) {
        const QString folded = item.toCaseFolded();
        if (item.isEmpty() || !seen.contains(folded)) {
            seen.insert(folded);
            kept << item;
        }
    }
    model.setStringList(kept);
}

void PeerLoad(QListWidget& list, const QString& path, bool allowDups) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        if (!allowDups && !list.findItems(trimmed, Qt::MatchFixedString).isEmpty()) {
            continue;
        }
        list.addItem(line);
    }
}

double PeerRemoveDuplicates(QListWidget& list, bool yield, double limitMs, bool* estimated) {
    const auto start = Clock::now();
    const int total = list.count();
    int count = total;
    int i = 0;
    int steps = 0;
    *estimated = false;
    while (i < count) {
        const double elapsed =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (elapsed > limitMs) {
            *estimated = true;
            return elapsed * total / steps;
        }
        ++steps;
        const QString s = list.item(i)->text();
        if (s.isEmpty()) {
            ++i;
        } else {
            const QList<QListWidgetItem*> found = list.findItems(s, Qt::MatchFixedString);
            if (found.isEmpty() || found.first() == list.item(i)) {
                ++i;
            } else {
                delete list.takeItem(i);
                --count;
            }
        }
        if (yield) {
            QCoreApplication::processEvents();
        }
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
