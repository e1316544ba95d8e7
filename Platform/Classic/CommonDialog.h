// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <stdexcept>

class QWidget;

// Thrown by ShowOpen and ShowSave when the user cancels and CancelError is set.
class LISTEXT_PLATFORM_EXPORT CancelErrorException : public std::runtime_error {
public:
    CancelErrorException() : std::runtime_error("Cancel was selected.") {}
};

// A common file dialog over QFileDialog: set the title, the filter and the
// cancel signal, open it, then read the chosen path. The dialog asks nothing
// of its own: no overwrite question and no default suffix.
class LISTEXT_PLATFORM_EXPORT CommonDialog : public QObject {
    Q_OBJECT

public:
    explicit CommonDialog(QWidget* parent = nullptr);

    QString DialogTitle() const { return m_title; }
    void DialogTitle(const QString& Title) { m_title = Title; }

    // Filter in the form "Text Files|*.txt|All Files|*": label and pattern
    // pairs separated by bars; several patterns of one label by semicolons.
    QString Filter() const { return m_filter; }
    void Filter(const QString& Filter) { m_filter = Filter; }

    // When true, Cancel throws CancelErrorException; else it leaves FileName
    // as it was.
    bool CancelError() const { return m_cancelError; }
    void CancelError(bool CancelError) { m_cancelError = CancelError; }

    // The folder the dialog opens in; empty for the current folder.
    QString InitDir() const { return m_initDir; }
    void InitDir(const QString& InitDir) { m_initDir = InitDir; }

    // The full path chosen, and its name without the folder.
    QString FileName() const { return m_fileName; }
    void FileName(const QString& FileName) { m_fileName = FileName; }
    QString FileTitle() const;

    // Opens the modal open dialog, for an existing file.
    void ShowOpen();

    // Opens the modal save dialog.
    void ShowSave();

    // The filter turned into QFileDialog's form ("Text Files (*.txt)").
    static QStringList NameFilters(const QString& Filter);

private:
    void Show(bool save);

    QPointer<QWidget> m_parent;
    QString m_title;
    QString m_filter;
    QString m_initDir;
    bool m_cancelError = false;
    QString m_fileName;
};
