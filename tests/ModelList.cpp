// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "ModelList.h"

#include "Platform/ListBox.h"

#include <array>

#include <QList>
#include <QString>

ModelList ModelList::Read(HWND handle) {
    ModelList model;
    const LRESULT count = SendMessageA(handle, LB_GETCOUNT, 0, 0);
    for (LRESULT k = 0; k < count; ++k) {
        const auto index = static_cast<WPARAM>(k);
        std::string text(static_cast<size_t>(SendMessageA(handle, LB_GETTEXTLEN, index, 0)) + 1,
                         '\0');
        text.resize(static_cast<size_t>(
            SendMessageA(handle, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
        model.items.push_back(text);
    }
    model.selected = SendMessageA(handle, LB_GETCURSEL, 0, 0);
    return model;
}

std::vector<std::uint32_t> ModelList::Key(const std::string& text) {
    // ASCII characters by a table of Qt's folding of each: texts of
    // mebibytes are folded at every search.
    static const auto ascii = [] {
        std::array<std::uint32_t, 128> folded{};
        for (char16_t c = 0; c < 128; ++c) {
            folded[c] = QChar(c).toCaseFolded().unicode();
        }
        return folded;
    }();
    std::vector<std::uint32_t> key;
    size_t i = 0;
    while (i < text.size()) {
        if (const auto c = static_cast<unsigned char>(text[i]); c < 0x80) {
            key.push_back(ascii[c]);
            ++i;
            continue;
        }
        // The shortest run of bytes from i that Qt decodes to one character
        // and encodes back to the same bytes is a valid sequence.
        size_t length = 0;
        QString decoded;
        for (size_t n = 1; n <= 4 && i + n <= text.size(); ++n) {
            const QByteArray bytes(text.data() + i, static_cast<qsizetype>(n));
            const QString candidate = QString::fromUtf8(bytes);
            if (candidate.toUtf8() == bytes && candidate.toUcs4().size() == 1) {
                length = n;
                decoded = candidate;
                break;
            }
        }
        if (length == 0) {
            key.push_back(0x110000u + static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        key.push_back(decoded.toCaseFolded().toUcs4().at(0));
        i += length;
    }
    return key;
}

LRESULT ModelList::Find(std::intptr_t start, const std::string& text) const {
    if (start < 0 || start >= Count()) {
        start = -1;
    }
    const std::vector<std::uint32_t> wanted = Key(text);
    for (std::intptr_t k = 1; k <= Count(); ++k) {
        const std::intptr_t i = (start + k) % Count();
        // Each character of a key comes from one to four bytes: an item of
        // another size cannot match, and is not folded.
        const size_t size = items[static_cast<size_t>(i)].size();
        if (size < wanted.size() || size > 4 * wanted.size()) {
            continue;
        }
        if (Key(items[static_cast<size_t>(i)]) == wanted) {
            return i;
        }
    }
    return LB_ERR;
}
