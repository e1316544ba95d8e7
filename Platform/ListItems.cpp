#include "Platform/ListItems.h"
#include "Platform/CodePage.h"

#include <QString>

#include <cstdlib>
#include <cstring>
#include <new>

// One item. The text and a NUL follow the node in the same allocation.
// l, r, p and size form the treap by position; gl and gr form the treap of
// the item's group (items with equal folded text) ordered by position. Both
// treaps share the random priority.
struct ListItems::Node {
    Node* l;
    Node* r;
    Node* p;
    Node* gl;
    Node* gr;
    int32_t size;
    uint32_t prio;
    uint32_t hash;
    uint32_t len;
};

namespace {

bool IsAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

ListItems::ListItems() : m_slots(16, nullptr) {}

ListItems::~ListItems() {
    FreeAll();
}

int32_t ListItems::Size(const Node* n) {
    return n != nullptr ? n->size : 0;
}

std::string_view ListItems::TextOf(const Node* n) {
    return {reinterpret_cast<const char*>(n + 1), n->len};
}

void ListItems::FoldInto(std::string_view text, std::string& out) {
    if (IsAscii(text)) {
        out.assign(text);
        for (char& c : out) {
            c = LowerAscii(c);
        }
        return;
    }
    const QByteArray folded = FromCodePage(text).toCaseFolded().toUtf8();
    out.assign(folded.constData(), static_cast<size_t>(folded.size()));
}

std::string ListItems::Fold(std::string_view text) {
    std::string out;
    FoldInto(text, out);
    return out;
}

uint32_t ListItems::HashOf(std::string_view folded) {
    const size_t h = std::hash<std::string_view>{}(folded);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

bool ListItems::EqualsFolded(const Node* n, std::string_view folded) {
    const std::string_view text = TextOf(n);
    if (IsAscii(text)) {
        if (text.size() != folded.size()) {
            return false;
        }
        for (size_t i = 0; i < text.size(); ++i) {
            if (LowerAscii(text[i]) != folded[i]) {
                return false;
            }
        }
        return true;
    }
    return Fold(text) == folded;
}

void ListItems::Pull(Node* n) {
    n->size = 1 + Size(n->l) + Size(n->r);
    if (n->l != nullptr) {
        n->l->p = n;
    }
    if (n->r != nullptr) {
        n->r->p = n;
    }
}

void ListItems::Split(Node* t, int32_t k, Node*& left, Node*& right) {
    if (t == nullptr) {
        left = right = nullptr;
        return;
    }
    if (Size(t->l) < k) {
        Split(t->r, k - Size(t->l) - 1, t->r, right);
        left = t;
    } else {
        Split(t->l, k, left, t->l);
        right = t;
    }
    Pull(t);
}

ListItems::Node* ListItems::Merge(Node* left, Node* right) {
    if (left == nullptr) {
        return right;
    }
    if (right == nullptr) {
        return left;
    }
    if (left->prio > right->prio) {
        left->r = Merge(left->r, right);
        Pull(left);
        return left;
    }
    right->l = Merge(left, right->l);
    Pull(right);
    return right;
}

int32_t ListItems::Rank(const Node* n) {
    int32_t rank = Size(n->l);
    while (n->p != nullptr) {
        if (n->p->r == n) {
            rank += Size(n->p->l) + 1;
        }
        n = n->p;
    }
    return rank;
}

ListItems::Node* ListItems::Leftmost(Node* n) {
    while (n->l != nullptr) {
        n = n->l;
    }
    return n;
}

const ListItems::Node* ListItems::Next(const Node* n) {
    if (n->r != nullptr) {
        return Leftmost(n->r);
    }
    while (n->p != nullptr && n->p->r == n) {
        n = n->p;
    }
    return n->p;
}

ListItems::Node* ListItems::At(int32_t index) const {
    if (!IsValid(index)) {
        return nullptr;
    }
    Node* n = m_root;
    while (true) {
        const int32_t left = Size(n->l);
        if (index < left) {
            n = n->l;
        } else if (index == left) {
            return n;
        } else {
            index -= left + 1;
            n = n->r;
        }
    }
}

void ListItems::GroupSplit(Node* t, int32_t rank, Node*& left, Node*& right) {
    if (t == nullptr) {
        left = right = nullptr;
        return;
    }
    if (Rank(t) < rank) {
        GroupSplit(t->gr, rank, t->gr, right);
        left = t;
    } else {
        GroupSplit(t->gl, rank, left, t->gl);
        right = t;
    }
}

ListItems::Node* ListItems::GroupMerge(Node* left, Node* right) {
    if (left == nullptr) {
        return right;
    }
    if (right == nullptr) {
        return left;
    }
    if (left->prio > right->prio) {
        left->gr = GroupMerge(left->gr, right);
        return left;
    }
    right->gl = GroupMerge(left, right->gl);
    return right;
}

ListItems::Node* ListItems::GroupInsert(Node* t, Node* n, int32_t rank) {
    if (t == nullptr) {
        return n;
    }
    if (n->prio > t->prio) {
        GroupSplit(t, rank, n->gl, n->gr);
        return n;
    }
    if (rank < Rank(t)) {
        t->gl = GroupInsert(t->gl, n, rank);
    } else {
        t->gr = GroupInsert(t->gr, n, rank);
    }
    return t;
}

ListItems::Node* ListItems::GroupErase(Node* t, Node* n, int32_t rank) {
    if (t == n) {
        return GroupMerge(t->gl, t->gr);
    }
    if (rank < Rank(t)) {
        t->gl = GroupErase(t->gl, n, rank);
    } else {
        t->gr = GroupErase(t->gr, n, rank);
    }
    return t;
}

ListItems::Node* ListItems::NewNode(std::string_view text, uint32_t hash) {
    void* memory = std::malloc(sizeof(Node) + text.size() + 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    Node* n = static_cast<Node*>(memory);
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    *n = Node{nullptr, nullptr, nullptr,
              nullptr, nullptr, 1,
              m_seed,  hash,    static_cast<uint32_t>(text.size())};
    char* bytes = reinterpret_cast<char*>(n + 1);
    if (!text.empty()) {
        std::memcpy(bytes, text.data(), text.size());
    }
    bytes[text.size()] = '\0';
    return n;
}

size_t ListItems::FindSlot(uint32_t hash, std::string_view folded) const {
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i] != nullptr) {
        if (m_slots[i]->hash == hash && EqualsFolded(m_slots[i], folded)) {
            return i;
        }
        i = (i + 1) & mask;
    }
    return i;
}

void ListItems::EraseSlot(size_t slot) {
    const size_t mask = m_slots.size() - 1;
    m_slots[slot] = nullptr;
    --m_groups;
    size_t hole = slot;
    size_t j = slot;
    while (true) {
        j = (j + 1) & mask;
        if (m_slots[j] == nullptr) {
            return;
        }
        const size_t home = m_slots[j]->hash & mask;
        // The entry at j may move into the hole when its home does not lie
        // cyclically in (hole, j].
        const bool stays = (hole <= j) ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!stays) {
            m_slots[hole] = m_slots[j];
            m_slots[j] = nullptr;
            hole = j;
        }
    }
}

void ListItems::Grow() {
    std::vector<Node*> old(m_slots.size() * 2, nullptr);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (Node* root : old) {
        if (root != nullptr) {
            size_t i = root->hash & mask;
            while (m_slots[i] != nullptr) {
                i = (i + 1) & mask;
            }
            m_slots[i] = root;
        }
    }
}

bool ListItems::Insert(int32_t position, std::string_view text) {
    if (position < 0 || position > Count() || Count() == INT32_MAX) {
        return false;
    }
    FoldInto(text, m_fold);
    const uint32_t hash = HashOf(m_fold);
    Node* n = NewNode(text, hash);

    // Descend to the link where the new node's priority puts it, counting it
    // in every subtree on the way, then split the subtree found there.
    Node** link = &m_root;
    Node* parent = nullptr;
    int32_t k = position;
    while (*link != nullptr && (*link)->prio >= n->prio) {
        Node* t = *link;
        ++t->size;
        parent = t;
        const int32_t left = Size(t->l);
        if (k <= left) {
            link = &t->l;
        } else {
            k -= left + 1;
            link = &t->r;
        }
    }
    Split(*link, k, n->l, n->r);
    Pull(n);
    n->p = parent;
    *link = n;

    const size_t slot = FindSlot(hash, m_fold);
    if (m_slots[slot] == nullptr) {
        m_slots[slot] = n;
        if (++m_groups * 2 > m_slots.size()) {
            Grow();
        }
    } else {
        m_slots[slot] = GroupInsert(m_slots[slot], n, position);
    }
    return true;
}

bool ListItems::Remove(int32_t index) {
    Node* n = At(index);
    if (n == nullptr) {
        return false;
    }
    FoldInto(TextOf(n), m_fold);
    const size_t slot = FindSlot(n->hash, m_fold);
    Node* group = GroupErase(m_slots[slot], n, index);
    if (group == nullptr) {
        EraseSlot(slot);
    } else {
        m_slots[slot] = group;
    }

    // The node's children, merged, take its place.
    Node* merged = Merge(n->l, n->r);
    Node* parent = n->p;
    if (merged != nullptr) {
        merged->p = parent;
    }
    if (parent == nullptr) {
        m_root = merged;
    } else if (parent->l == n) {
        parent->l = merged;
    } else {
        parent->r = merged;
    }
    for (Node* a = parent; a != nullptr; a = a->p) {
        --a->size;
    }
    if (m_selected == n) {
        m_selected = nullptr;
    }
    std::free(n);
    return true;
}

void ListItems::FreeAll() {
    std::vector<Node*> stack;
    if (m_root != nullptr) {
        stack.push_back(m_root);
    }
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->l != nullptr) {
            stack.push_back(n->l);
        }
        if (n->r != nullptr) {
            stack.push_back(n->r);
        }
        std::free(n);
    }
    m_root = nullptr;
    m_selected = nullptr;
}

void ListItems::Clear() {
    FreeAll();
    m_slots.assign(16, nullptr);
    m_groups = 0;
}

std::string_view ListItems::Text(int32_t index) const {
    const Node* n = At(index);
    return n != nullptr ? TextOf(n) : std::string_view();
}

int32_t ListItems::FindExact(int32_t start, std::string_view text) const {
    FoldInto(text, m_fold);
    const size_t slot = FindSlot(HashOf(m_fold), m_fold);
    const Node* t = m_slots[slot];
    if (t == nullptr) {
        return -1;
    }
    if (!IsValid(start)) {
        start = -1;
    }
    int32_t after = -1;
    int32_t first = -1;
    while (t != nullptr) {
        const int32_t rank = Rank(t);
        if (rank > start) {
            after = rank;
            t = t->gl;
        } else {
            t = t->gr;
        }
    }
    if (after >= 0) {
        return after;
    }
    t = m_slots[slot];
    while (t->gl != nullptr) {
        t = t->gl;
    }
    first = Rank(t);
    return first;
}

int32_t ListItems::Selection() const {
    return m_selected != nullptr ? Rank(m_selected) : -1;
}

bool ListItems::Select(int32_t index) {
    if (index == -1) {
        m_selected = nullptr;
        return true;
    }
    Node* n = At(index);
    if (n == nullptr) {
        return false;
    }
    m_selected = n;
    return true;
}

void ListItems::Visit(int32_t first, int32_t count,
                      const std::function<void(int32_t, std::string_view)>& visit) const {
    const Node* n = At(first);
    for (int32_t i = 0; n != nullptr && i < count; ++i) {
        visit(first + i, TextOf(n));
        n = Next(n);
    }
}
