// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/CommonDialog.h"

#include <QFileDialog>
#include <QFileInfo>

CommonDialog::CommonDialog(QWidget* parent) : QObject(parent), m_parent(parent) {}

QString CommonDialog::FileTitle() const {
    return QFileInfo(m_fileName).fileName();
}

QStringList CommonDialog::NameFilters(const QString& Filter) {
    QStringList filters;
    const QStringList parts = Filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    return filters;
}

void CommonDialog::ShowOpen() {
    Show(false);
}

void CommonDialog::ShowSave() {
    Show(true);
}

void CommonDialog::Show(bool save) {
    QFileDialog dialog(m_parent, m_title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(QString());
    if (!m_initDir.isEmpty()) {
        dialog.setDirectory(m_initDir);
    }
    const QStringList filters = NameFilters(m_filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        if (m_cancelError) {
            throw CancelErrorException();
        }
        return;
    }
    m_fileName = dialog.selectedFiles().constFirst();
}
