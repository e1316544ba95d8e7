// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/ListItems.h"

#include "Platform/CaseFolding.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A folding buffer grown past this is given back after the operation that
// grew it, so that one huge text does not keep its size in memory.
constexpr size_t kKeptFoldCapacity = size_t{64} << 10;

} // namespace

ListItems::ListItems() = default;

ListItems::~ListItems() {
    m_tree.Clear([](Item* item) { std::free(item); });
}

void ListItems::FoldInto(std::string_view text, std::string& out) {
    CaseFolding::FoldInto(text, out);
}

std::string ListItems::Fold(std::string_view text) {
    return CaseFolding::Fold(text);
}

void ListItems::ReleaseFold() const {
    if (m_fold.capacity() > kKeptFoldCapacity) {
        std::string().swap(m_fold);
    }
}

ListItems::Item* ListItems::NewItem(std::string_view text, uint32_t hash) {
    void* memory = std::malloc(sizeof(Item) + text.size() + 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    Item* item = static_cast<Item*>(memory);
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    *item = Item{nullptr, 0, nullptr, nullptr, m_seed, hash, static_cast<uint32_t>(text.size())};
    char* bytes = reinterpret_cast<char*>(item + 1);
    if (!text.empty()) {
        std::memcpy(bytes, text.data(), text.size());
    }
    bytes[text.size()] = '\0';
    return item;
}

bool ListItems::Insert(int32_t position, std::string_view text) {
    if (position < 0 || position > Count() || Count() == INT32_MAX || text.size() > kMaxText) {
        return false;
    }
    FoldInto(text, m_fold);
    Link(position, NewItem(text, CaseFolding::HashOf(m_fold)));
    ReleaseFold();
    return true;
}

bool ListItems::Put(int32_t position, Taken& item) {
    if (!item || position < 0 || position > Count() || Count() == INT32_MAX) {
        return false;
    }
    FoldInto(item->Text(), m_fold);
    Link(position, item.release());
    ReleaseFold();
    return true;
}

// Links item, whose folded text is in m_fold, in at position: into the order,
// then into the group of its text.
void ListItems::Link(int32_t position, Item* item) {
    const bool last = position == Count();
    m_tree.Insert(position, item);
    m_index.Add(item, m_fold, position, last);
    m_textBytes += item->len;
    if (m_selected >= position) {
        ++m_selected;
    }
    if (m_caret >= position) {
        ++m_caret;
    }
}

bool ListItems::Remove(int32_t index) {
    Taken item = Take(index);
    return static_cast<bool>(item);
}

ListItems::Taken ListItems::Take(int32_t index) {
    Item* item = m_tree.At(index);
    if (item == nullptr) {
        return Taken();
    }
    FoldInto(item->Text(), m_fold);
    m_index.Remove(item, m_fold, index);
    m_tree.Take(index);
    m_textBytes -= item->len;
    m_selected = Shifted(m_selected, index);
    m_caret = Shifted(m_caret, index);
    ReleaseFold();
    return Taken(item);
}

void ListItems::FreeItem::operator()(Item* item) const {
    std::free(item);
}

size_t ListItems::TextSize(const Taken& item) {
    return item ? item->len : 0;
}

void ListItems::Clear() {
    m_tree.Clear([](Item* item) { std::free(item); });
    m_index.Clear();
    std::string().swap(m_fold);
    m_textBytes = 0;
    m_selected = -1;
    m_caret = -1;
}

std::string_view ListItems::Text(int32_t index) const {
    const Item* item = m_tree.At(index);
    return item != nullptr ? item->Text() : std::string_view();
}

int32_t ListItems::FindExact(int32_t start, std::string_view text) const {
    FoldInto(text, m_fold);
    const int32_t found = m_index.Find(m_fold, IsValid(start) ? start : -1);
    ReleaseFold();
    return found;
}

int32_t ListItems::Shifted(int32_t mark, int32_t removed) {
    if (mark == removed) {
        return -1;
    }
    return mark > removed ? mark - 1 : mark;
}

bool ListItems::Select(int32_t index) {
    if (index != -1 && !IsValid(index)) {
        return false;
    }
    m_selected = index;
    if (index != -1) {
        m_caret = index;
    }
    return true;
}

bool ListItems::SetCaret(int32_t index) {
    if (!IsValid(index)) {
        return false;
    }
    m_caret = index;
    return true;
}

intptr_t ListItems::Data(int32_t index) const {
    const Item* item = m_tree.At(index);
    return item != nullptr ? item->data : 0;
}

bool ListItems::SetData(int32_t index, intptr_t data) {
    Item* item = m_tree.At(index);
    if (item == nullptr) {
        return false;
    }
    item->data = data;
    return true;
}

int32_t ListItems::FindPrefix(int32_t start, std::string_view prefix) const {
    const int32_t count = Count();
    if (count == 0) {
        return -1;
    }
    // The prefix as folded characters, so that it matches whole characters
    // only; each item is then read only as far as the prefix goes.
    const std::u32string key = CaseFolding::KeyOf(prefix);
    if (!IsValid(start)) {
        start = -1;
    }
    // From the item after start to the last, then from item 0 up to start.
    int32_t found = -1;
    if (start + 1 < count) {
        found = m_tree.ScanPrefix(start + 1, count - start - 1, key);
    }
    if (found < 0) {
        found = m_tree.ScanPrefix(0, start + 1, key);
    }
    return found;
}

void ListItems::Visit(int32_t first, int32_t count,
                      const std::function<bool(int32_t, std::string_view)>& visit) const {
    m_tree.Visit(first, count,
                 [&](int32_t index, const Item* item) { return visit(index, item->Text()); });
}

bool ListItems::CheckInvariants(std::string* why) const {
    uint64_t bytes = 0;
    if (!m_tree.CheckInvariants(why, &bytes) || !m_index.CheckInvariants(Count(), why)) {
        return false;
    }
    const char* wrong = nullptr;
    if (bytes != m_textBytes) {
        wrong = "the text bytes are wrong";
    } else if (m_selected < -1 || m_selected >= Count() || m_caret < -1 || m_caret >= Count()) {
        wrong = "the selection or the caret is outside the list";
    }
    if (wrong != nullptr && why != nullptr) {
        *why = wrong;
    }
    return wrong == nullptr;
}
