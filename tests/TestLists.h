// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/Document/ListDocument.h"
#include "Platform/ListBox.h"
#include "SmallTuning.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

// A fresh list control holding items, in the order given.
std::unique_ptr<ListBox> MakeList(const QStringList& items);

// A fresh list control holding items, shown in a window of its own with the
// keyboard focus; nullptr when the window did not become active.
std::unique_ptr<ListBox> FocusedList(const QStringList& items);

// Every item of a list control, read through its messages.
QStringList ItemsOf(const ListBox& box);

// The case-folded texts of the non-empty items.
QSet<QString> FoldedTexts(const QStringList& items);

// Hints a search of text to the box's document, as the box's own load does
// for its next lines; the control hands out its document only to read.
inline void HintSearch(ListBox& box, std::string_view text) {
    const_cast<ListDocument&>(box.Document()).AnticipateSearch(text);
}

// While it lives, the store is checked after every change (in the sanitizer
// build; ListDocument::SetSelfCheck).
class StoreSelfCheck {
public:
    StoreSelfCheck() : m_before(ListDocument::SetSelfCheck(true)) {}
    ~StoreSelfCheck() { ListDocument::SetSelfCheck(m_before); }
    StoreSelfCheck(const StoreSelfCheck&) = delete;
    StoreSelfCheck& operator=(const StoreSelfCheck&) = delete;

private:
    bool m_before;
};
