/*
 * Stores dialogue texts, custom fields and links in compact blocks and finds a conversation's
 * entries by id. CustomFields and LocalizedText keep length-prefixed records that are walked from
 * the front, and a change builds a new block instead of editing the old one. LocalizedText copies
 * share a block through an atomic count, so changing one copy leaves the others as they were.
 * LinkList holds a single link in place and uses the heap from the second on. Conversation's
 * lookups rely on IndexEntries having run after the last change to the entries or their ids.
 */
#include "platform/dialogue/database/DialogueTypes.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace plat {

// With a repeated title the first field wins. The view points into the list's block and is good
// only until the list changes.
std::optional<std::string_view> FindField(const CustomFields& fields, std::string_view title) {
    for (const CustomField f : fields)
        if (f.title == title)
            return f.value;
    return std::nullopt;
}

const std::string& InternedText::Empty() {
    static const std::string empty;
    return empty;
}

InternedText::InternedText(std::string_view text) {
    if (text.empty())
        return;
    // Interned for the process: loaders may run on several threads (tests, tools).
    static std::mutex lock;
    // is_transparent, together with equal_to<>, lets find() take the string_view directly, so
    // looking up a known name builds no std::string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static std::unordered_set<std::string, Hash, std::equal_to<>> names;
    std::lock_guard guard(lock);
    auto it = names.find(text);
    if (it == names.end())
        it = names.emplace(text).first;
    // The pointer stays good for the whole process: names are never removed, and an unordered_set
    // does not move its elements when it grows.
    shared = &*it;
}

namespace {

// Lengths follow texts of any size and may sit at any address; memcpy reads them without needing
// alignment.
uint32_t ReadU32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteU32(char* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

// An empty view may hold no pointer at all, which memcpy must not be given.
char* Copy(char* p, std::string_view s) {
    if (!s.empty())
        std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

} // namespace

// A field is stored as title length, title, value length, value, with no terminators. The returned
// views point into the block.
CustomField CustomFields::const_iterator::operator*() const {
    const uint32_t titleSize = ReadU32(at);
    const char* title = at + sizeof(uint32_t);
    const char* valueAt = title + titleSize;
    return {{title, titleSize}, {valueAt + sizeof(uint32_t), ReadU32(valueAt)}};
}

CustomFields::const_iterator& CustomFields::const_iterator::operator++() {
    const char* valueAt = at + sizeof(uint32_t) + ReadU32(at);
    at = valueAt + sizeof(uint32_t) + ReadU32(valueAt);
    return *this;
}

CustomFields::CustomFields(std::initializer_list<CustomField> fields) {
    for (const CustomField& f : fields)
        push_back(f);
}

CustomFields::CustomFields(const CustomFields& other) {
    *this = other;
}

CustomFields& CustomFields::operator=(const CustomFields& other) {
    if (this == &other)
        return *this;
    if (!other.data) {
        data.reset();
        return *this;
    }
    const size_t bytes = sizeof(uint32_t) + other.Bytes();
    data = std::make_unique_for_overwrite<char[]>(bytes);
    std::memcpy(data.get(), other.data.get(), bytes);
    return *this;
}

uint32_t CustomFields::Bytes() const {
    return data ? ReadU32(data.get()) : 0;
}

// The block starts with the byte count of its fields, not counting those four bytes. Adding
// {"Mood", "sad"} to an empty list takes 2 * 4 + 4 + 3 = 15 bytes in a block of 19. No room is
// kept spare, so each call copies the whole list.
void CustomFields::push_back(const CustomField& field) {
    const uint32_t old = Bytes();
    const auto added = uint32_t(2 * sizeof(uint32_t) + field.title.size() + field.value.size());
    auto fresh = std::make_unique_for_overwrite<char[]>(sizeof(uint32_t) + old + added);
    WriteU32(fresh.get(), old + added);
    char* p = fresh.get() + sizeof(uint32_t);
    if (old)
        std::memcpy(p, data.get() + sizeof(uint32_t), old);
    p += old;
    WriteU32(p, uint32_t(field.title.size()));
    p = Copy(p + sizeof(uint32_t), field.title);
    WriteU32(p, uint32_t(field.value.size()));
    Copy(p + sizeof(uint32_t), field.value);
    // The old block is freed only here, after the copying, so `field` may be a view into this same
    // list.
    data = std::move(fresh);
}

CustomFields::const_iterator CustomFields::begin() const {
    return const_iterator(data ? data.get() + sizeof(uint32_t) : nullptr);
}

CustomFields::const_iterator CustomFields::end() const {
    return const_iterator(data ? data.get() + sizeof(uint32_t) + Bytes() : nullptr);
}

size_t CustomFields::size() const {
    size_t n = 0;
    for (auto it = begin(); it != end(); ++it)
        ++n;
    return n;
}

// Walks from the front, so the cost grows with `i`, which the caller must keep below size().
CustomField CustomFields::operator[](size_t i) const {
    auto it = begin();
    while (i--)
        ++it;
    return *it;
}

// Compares the stored bytes, so the same fields in another order are not equal.
bool CustomFields::operator==(const CustomFields& other) const {
    const uint32_t bytes = Bytes();
    return bytes == other.Bytes() &&
           (bytes == 0 || std::memcmp(data.get() + sizeof(uint32_t),
                                      other.data.get() + sizeof(uint32_t), bytes) == 0);
}

LocalizedText::LocalizedText(const LocalizedText& other) : data(other.data) {
    // Relaxed order is enough: `other` already holds the block, so it cannot be freed meanwhile.
    if (data)
        reinterpret_cast<std::atomic<uint32_t>*>(data)->fetch_add(1, std::memory_order_relaxed);
}

LocalizedText& LocalizedText::operator=(const LocalizedText& other) {
    if (data == other.data)
        return *this;
    LocalizedText copy(other);
    return *this = std::move(copy);
}

LocalizedText& LocalizedText::operator=(LocalizedText&& other) noexcept {
    if (this != &other) {
        Release();
        data = std::exchange(other.data, nullptr);
    }
    return *this;
}

// Texts are shared across the loader's threads and the game's: the count is atomic.
void LocalizedText::Release() {
    if (!data)
        return;
    auto* refs = reinterpret_cast<std::atomic<uint32_t>*>(data);
    // fetch_sub returns the count from before, so 1 means this was the last holder. The acquire
    // and release order makes the other holders' use of the block finish before it is deleted.
    if (refs->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Rebuild made the counter by placement new inside a char array, so it is destroyed by
        // hand before the array is freed.
        refs->~atomic();
        delete[] data;
    }
    data = nullptr;
}

uint32_t LocalizedText::Size() const {
    return data ? ReadU32(data + sizeof(uint32_t)) : 0;
}

// Hashes only the items. The count in front of them can differ between equal texts.
size_t LocalizedTextPool::Hash::operator()(const LocalizedText& t) const {
    return std::hash<std::string_view>{}(t.data ? std::string_view(t.Items(), t.Size())
                                                : std::string_view());
}

void LocalizedTextPool::Share(LocalizedText& text) {
    if (!text.data)
        return;
    // A new text goes into the pool as a copy that shares its block; a repeated one gives up its
    // own block for the pooled one.
    auto [it, added] = texts.insert(text);
    if (!added)
        text = *it;
}

// Calls `f` for each item in stored order until it returns false. An item is one byte of code
// length, the code, four bytes of text length and the text.
template <typename F> void LocalizedText::ForEach(F&& f) const {
    if (!data)
        return;
    const char* p = Items();
    const char* end = p + Size();
    while (p < end) {
        const uint8_t codeLength = uint8_t(*p++);
        // kCommonCode in the length byte is a mark and not a length: no code follows, and the text
        // is for every language.
        const bool common = codeLength == kCommonCode;
        std::string_view code(p, common ? 0 : codeLength);
        p += code.size();
        const uint32_t textLength = ReadU32(p);
        p += sizeof(uint32_t);
        if (!f(Item{common, code, std::string_view(p, textLength)}))
            return;
        p += textLength;
    }
}

// Writes a new block with a count of 1, so other holders of the old one keep their text. The
// single item "en" with "Hi" takes 1 + 2 + 4 + 2 = 9 bytes after the header.
void LocalizedText::Rebuild(const std::vector<Item>& items) {
    size_t bytes = 0;
    for (const Item& item : items)
        bytes += 1 + item.code.size() + sizeof(uint32_t) + item.text.size();
    // An item takes at least five bytes even with an empty text, so zero means that there are no
    // items.
    if (bytes == 0) {
        Release();
        return;
    }
    // The views in `items` may point into the old block: build the new one beside it.
    char* block = new char[kHeader + bytes];
    new (block) std::atomic<uint32_t>(1);
    WriteU32(block + sizeof(uint32_t), uint32_t(bytes));
    char* p = block + kHeader;
    for (const Item& item : items) {
        *p++ = char(item.common ? kCommonCode : uint8_t(item.code.size()));
        p = Copy(p, item.code);
        WriteU32(p, uint32_t(item.text.size()));
        p += sizeof(uint32_t);
        p = Copy(p, item.text);
    }
    Release();
    data = block;
}

// Replaces everything, the texts of single languages included.
void LocalizedText::SetAll(std::string_view text) {
    if (text.empty())
        Release();
    else
        Rebuild({Item{true, {}, text}});
}

void LocalizedText::Set(std::string_view languageCode, std::string_view text) {
    // Such a length could not be told from the kCommonCode mark, so the text is left unchanged.
    if (languageCode.size() >= kCommonCode) {
        Log::Error("localized text: language code too long: " +
                   std::string(languageCode.substr(0, 32)) + "...");
        return;
    }
    std::vector<Item> items;
    bool replaced = false;
    // A known language keeps its place and a new one goes to the end; the common text is carried
    // over.
    ForEach([&](const Item& item) {
        const bool same = !item.common && item.code == languageCode;
        items.push_back(same ? Item{false, languageCode, text} : item);
        replaced = replaced || same;
        return true;
    });
    if (!replaced)
        items.push_back({false, languageCode, text});
    Rebuild(items);
}

// A language stored with an empty text is found and gives an empty view, unlike one that is
// absent.
std::optional<std::string_view> LocalizedText::Find(std::string_view languageCode) const {
    std::optional<std::string_view> found;
    ForEach([&](const Item& item) {
        if (item.common || item.code != languageCode)
            return true;
        found = item.text;
        return false;
    });
    return found;
}

std::string_view LocalizedText::Common() const {
    std::string_view common;
    ForEach([&](const Item& item) {
        if (!item.common)
            return true;
        common = item.text;
        return false;
    });
    return common;
}

std::vector<std::pair<std::string_view, std::string_view>> LocalizedText::PerLanguage() const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    ForEach([&](const Item& item) {
        if (!item.common)
            out.emplace_back(item.code, item.text);
        return true;
    });
    return out;
}

// Empty texts are passed over at each step: the language, the common text, the fallback, then the
// first text there is. With "en" as "Hi" and "fr" as "Salut", asking for "de" with fallback "fr"
// gives "Salut", and with fallback "es" gives "Hi".
std::string_view LocalizedText::Get(std::string_view languageCode,
                                    std::string_view fallbackCode) const {
    if (auto s = Find(languageCode); s && !s->empty())
        return *s;
    if (std::string_view common = Common(); !common.empty())
        return common;
    if (auto s = Find(fallbackCode); s && !s->empty())
        return *s;
    std::string_view first;
    ForEach([&](const Item& item) {
        if (item.common || item.text.empty())
            return true;
        first = item.text;
        return false;
    });
    return first;
}

// True also when there are items but all their texts are empty; the walk stops at the first that
// is not.
bool LocalizedText::Empty() const {
    bool empty = true;
    ForEach([&](const Item& item) {
        empty = item.text.empty();
        return empty;
    });
    return empty;
}

// Compares bytes in stored order, so the same languages set in another order are not equal.
bool LocalizedText::operator==(const LocalizedText& other) const {
    const uint32_t size = Size();
    return size == other.Size() &&
           (size == 0 || data == other.data || std::memcmp(Items(), other.Items(), size) == 0);
}

// Needs `sparse` sorted by id, as IndexEntries leaves it. The pointer leads into `entries` and is
// lost when that vector reallocates.
const DialogueEntry* Conversation::FindSparse(int entryId) const {
    auto it = std::lower_bound(sparse.begin(), sparse.end(), entryId,
                               [](const auto& p, int id) { return p.first < id; });
    if (it == sparse.end() || it->first != entryId)
        return nullptr;
    return &entries[static_cast<size_t>(it->second)];
}

DialogueEntry* Conversation::FindEntry(int entryId) {
    // Casting const away is allowed because this object is not const. Changing an entry's id
    // through the pointer makes the index stale.
    return const_cast<DialogueEntry*>(std::as_const(*this).FindEntry(entryId));
}

LinkList::LinkList(std::initializer_list<Link> links) {
    for (const Link& l : links)
        push_back(l);
}

LinkList::LinkList(const LinkList& other) {
    for (const Link& l : other)
        push_back(l);
}

LinkList& LinkList::operator=(const LinkList& other) {
    // Without this test clear() would empty the very list about to be copied.
    if (this != &other) {
        clear();
        for (const Link& l : other)
            push_back(l);
    }
    return *this;
}

LinkList::LinkList(LinkList&& other) noexcept {
    TakeFrom(other);
}

LinkList& LinkList::operator=(LinkList&& other) noexcept {
    if (this != &other) {
        // The own block must go first, as TakeFrom overwrites the members without freeing
        // anything.
        Free();
        TakeFrom(other);
    }
    return *this;
}

// Takes `other`'s links (its block or its link in place) and leaves it empty; this list holds
// nothing of its own when called.
void LinkList::TakeFrom(LinkList& other) noexcept {
    count = other.count;
    capacity = other.capacity;
    if (capacity > 1)
        many = other.many;
    else
        one = other.one;
    other.count = 0;
    // Capacity 1 means that no block is owned, so `other` will not delete the one now held here.
    other.capacity = 1;
    other.one = Link{};
}

void LinkList::Free() {
    if (capacity > 1)
        delete[] many;
    capacity = 1;
    count = 0;
    one = Link{};
}

// Capacity starts at 1, the link in place, and doubles when full: the second link makes a block of
// 2, the third one of 4.
void LinkList::push_back(const Link& link) {
    if (count == capacity) {
        const uint32_t grown = capacity * 2;
        Link* block = new Link[grown];
        // begin() and end() must still see the old storage, so `many` and `capacity` change only
        // after the copy.
        std::copy(begin(), end(), block);
        if (capacity > 1)
            delete[] many;
        many = block;
        capacity = grown;
    }
    Data()[count++] = link;
}

bool LinkList::operator==(const LinkList& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool operator==(const LinkList& a, const std::vector<Link>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Fills either `dense` or `sparse`, and must run again after entries are added, moved or
// renumbered.
void Conversation::IndexEntries() {
    dense.clear();
    sparse.clear();
    int maxId = -1;
    bool negative = false;
    for (const DialogueEntry& e : entries) {
        maxId = std::max(maxId, e.id);
        negative = negative || e.id < 0;
    }
    // A direct table while it stays small against the number of entries.
    bool useDense = !negative && static_cast<size_t>(maxId) < entries.size() * 4 + 64;
    if (useDense) {
        // One slot for each id from 0 to maxId; -1 marks an id without an entry.
        dense.assign(static_cast<size_t>(maxId + 1), -1);
        // The first entry of an id wins, as the loader reports later duplicates.
        for (size_t i = entries.size(); i-- > 0;)
            dense[static_cast<size_t>(entries[i].id)] = static_cast<int32_t>(i);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        sparse.emplace_back(entries[i].id, static_cast<int32_t>(i));
    // The sort must be stable: equal ids stay in entry order, so the one kept below is the first
    // entry, as in the table.
    std::stable_sort(sparse.begin(), sparse.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (sparse.empty())
        return;
    // Keep the first of equal ids.
    sparse.erase(std::unique(sparse.begin(), sparse.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 sparse.end());
}

} // namespace plat
