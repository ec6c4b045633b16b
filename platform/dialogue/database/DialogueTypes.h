// The records of the conversation database: actors, conversations, dialogue entries, links,
// variables and the display settings. docs/conversation-database.md describes the files they
// are loaded from.
//
// Entries, actors and conversations are plain records with public fields: the game reads them
// every few seconds and changes a few of them at run time (an entry's sequence, the player's
// display name); ConversationDatabase::ResetState puts those back to what was loaded.
#pragma once

#include "platform/core/DynValue.h"
#include "platform/core/PackedString.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace plat {

// A custom field: a title and its text, as views into the list that holds them.
struct CustomField {
    std::string_view title;
    std::string_view value;
    bool operator==(const CustomField&) const = default;
};

// A record's custom fields, in the order the file gives them.
//
// Most entries have none and the rest one or two short ones: the list is one pointer, and its
// titles and texts are packed into one heap block (none when empty), where a vector of string
// pairs is 24 bytes on every record and 64 for each field.
class CustomFields {
public:
    class const_iterator {
    public:
        using value_type = CustomField;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        explicit const_iterator(const char* at) : at(at) {}
        CustomField operator*() const;
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const char* at = nullptr;
    };

    CustomFields() = default;
    CustomFields(std::initializer_list<CustomField> fields);
    CustomFields(const CustomFields& other);
    CustomFields& operator=(const CustomFields& other);
    CustomFields(CustomFields&&) noexcept = default;
    CustomFields& operator=(CustomFields&&) noexcept = default;

    // Copies the title and the text.
    void push_back(const CustomField& field);
    bool empty() const { return !data; }
    size_t size() const;
    // The i-th field (i < size()); a walk from the first.
    CustomField operator[](size_t i) const;
    const_iterator begin() const;
    const_iterator end() const;
    bool operator==(const CustomFields& other) const;

private:
    // A 32-bit size of the items, then per field: a 32-bit title length, the title, a 32-bit
    // text length, the text.
    uint32_t Bytes() const;

    std::unique_ptr<char[]> data;
};

// The text of the first field with this title, or nullopt. Valid until the fields change.
std::optional<std::string_view> FindField(const CustomFields& fields, std::string_view title);

// A text given per language code ("zh-TW", "en"), or once for every language.
//
// A story holds one of these per line and per reply, so the texts and their codes are packed
// into one heap block (none when empty) instead of a string and a list of string pairs each.
// Copies share the block (a change builds a new one), so a story's many identical replies
// ("Okay.") can be kept once: see LocalizedTextPool.
class LocalizedText {
public:
    LocalizedText() = default;
    explicit LocalizedText(std::string_view common) { SetAll(common); }
    LocalizedText(const LocalizedText& other);
    LocalizedText& operator=(const LocalizedText& other);
    LocalizedText(LocalizedText&& other) noexcept : data(std::exchange(other.data, nullptr)) {}
    LocalizedText& operator=(LocalizedText&& other) noexcept;
    ~LocalizedText() { Release(); }

    // The same text in every language; drops the per-language texts.
    void SetAll(std::string_view text);
    void Set(std::string_view languageCode, std::string_view text);

    // The text in `languageCode`; else the common text; else the text in `fallbackCode`;
    // else the first non-empty text; else empty. Empty per-language texts count as missing.
    // Views stay valid until the text is changed or destroyed.
    std::string_view Get(std::string_view languageCode, std::string_view fallbackCode) const;
    // The text in exactly this language, or nullopt.
    std::optional<std::string_view> Find(std::string_view languageCode) const;
    bool Empty() const;

    std::string_view Common() const;
    // Each (language code, text) in the order set.
    std::vector<std::pair<std::string_view, std::string_view>> PerLanguage() const;
    bool operator==(const LocalizedText& other) const;

private:
    // One item per text: a code length byte (kCommonCode for the common text), the code, a
    // 32-bit text length, the text. `data` starts with the count of the texts sharing it and
    // the 32-bit size of the items.
    static constexpr uint8_t kCommonCode = 0xFF;
    struct Item {
        bool common;
        std::string_view code;
        std::string_view text;
    };
    template <typename F> void ForEach(F&& f) const;
    static constexpr size_t kHeader = 2 * sizeof(uint32_t);
    uint32_t Size() const;
    const char* Items() const { return data + kHeader; }
    void Rebuild(const std::vector<Item>& items);
    void Release();
    friend class LocalizedTextPool;

    char* data = nullptr;
};

// Makes equal texts share one block: a loader keeps one for the records it reads.
class LocalizedTextPool {
public:
    // Gives `text` the block of an equal text given before, else remembers it.
    void Share(LocalizedText& text);

private:
    struct Hash {
        size_t operator()(const LocalizedText& t) const;
    };
    std::unordered_set<LocalizedText, Hash> texts;
};

// A text kept once for the process and shared by every record that holds it: a pointer.
//
// For where a record came from: every record of a file names the same file, and the entries
// of every conversation file have the same paths ("entries[5]"), while a story has some
// hundreds of files and a hundred thousand records.
class InternedText {
public:
    InternedText() = default;
    InternedText(std::string_view text); // NOLINT: reads as its text
    InternedText(const std::string& text) : InternedText(std::string_view(text)) {} // NOLINT
    InternedText(const char* text) : InternedText(std::string_view(text)) {}        // NOLINT

    const std::string& str() const { return *shared; }
    operator const std::string&() const { return *shared; } // NOLINT: reads as its text
    bool empty() const { return shared->empty(); }
    bool operator==(const InternedText& other) const { return shared == other.shared; }
    friend bool operator==(const InternedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const InternedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const InternedText& a, const char* b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, const InternedText& t) {
        return out << t.str();
    }

private:
    const std::string* shared = &Empty();
    static const std::string& Empty();
};

using SourceFile = InternedText;

// Where a record came from, for error lines and log contexts: "conversations/intro.json" and
// "entries[5]".
struct SourcePlace {
    SourceFile file;
    InternedText path;
};

inline constexpr int kNoActor = -1;

struct Actor {
    int id = kNoActor;
    std::string name; // the database name, for writers and logs
    LocalizedText displayName;
    bool isPlayer = false;
    std::string portrait; // picture name
    CustomFields fields;
    SourcePlace source;
};

// An outgoing link: to an entry of the same or of another conversation.
struct Link {
    int conversationId = -1;
    int entryId = -1;
    bool operator==(const Link&) const = default;
};

// An entry's outgoing links, in order. Nearly every entry has one: it is kept in place (16
// bytes and no heap block, where a vector is 24 and a block); two or more go to one block.
class LinkList {
public:
    using value_type = Link;
    using iterator = Link*;
    using const_iterator = const Link*;

    LinkList() = default;
    LinkList(std::initializer_list<Link> links);
    LinkList(const LinkList& other);
    LinkList& operator=(const LinkList& other);
    LinkList(LinkList&& other) noexcept;
    LinkList& operator=(LinkList&& other) noexcept;
    ~LinkList() { Free(); }

    Link* begin() { return Data(); }
    Link* end() { return Data() + count; }
    const Link* begin() const { return Data(); }
    const Link* end() const { return Data() + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Link& operator[](size_t i) { return Data()[i]; }
    const Link& operator[](size_t i) const { return Data()[i]; }
    const Link& front() const { return Data()[0]; }
    const Link& back() const { return Data()[count - 1]; }

    void push_back(const Link& link);
    void clear() { count = 0; }

    bool operator==(const LinkList& other) const;
    friend bool operator==(const LinkList& a, const std::vector<Link>& b);

private:
    Link* Data() { return capacity > 1 ? many : &one; }
    const Link* Data() const { return capacity > 1 ? many : &one; }
    void Free();
    void TakeFrom(LinkList& other) noexcept;

    uint32_t count = 0;
    uint32_t capacity = 1; // 1: the link in place; more: `many` holds that many
    union {
        Link one = Link{};
        Link* many;
    };
};

// A story holds a hundred thousand of these, most with no title, condition, script or
// sequence: those are PackedStrings (8 bytes when empty, not 32).
// What the store's walks read of every entry at every pass comes first, in 56 bytes: a walk
// touches one cache line an entry, not two or three.
struct DialogueEntry {
    int id = -1;
    int conversationId = -1;
    int actorId = kNoActor; // kNoActor: an entry without speaker (START, pass-through nodes)
    int conversantId = kNoActor;
    LinkList links;
    PackedString condition; // Lua; empty holds
    PackedString script;    // Lua; empty does nothing
    CustomFields fields;
    PackedString title;
    LocalizedText text;     // the subtitle text
    LocalizedText menuText; // the reply text in a menu; the subtitle text when empty
    PackedString sequence;  // the current sequence (the game may replace it for a while)
    PackedString responseMenuSequence;
    SourcePlace source;

    bool HasActor() const { return actorId >= 0; }
};

struct Conversation {
    int id = -1;
    std::string title;
    int actorId = kNoActor;
    int conversantId = kNoActor;
    CustomFields fields;
    std::vector<DialogueEntry> entries; // in file order
    SourcePlace source;

    // The entry with this id, or nullptr. Constant time. The direct table's case is inline:
    // the walks ask at every step.
    const DialogueEntry* FindEntry(int entryId) const {
        if (dense.empty() && !sparse.empty())
            return FindSparse(entryId);
        if (entryId < 0 || static_cast<size_t>(entryId) >= dense.size())
            return nullptr;
        const int32_t i = dense[static_cast<size_t>(entryId)];
        return i < 0 ? nullptr : &entries[static_cast<size_t>(i)];
    }
    DialogueEntry* FindEntry(int entryId);

    // Rebuilds the entry index; ConversationDatabase calls it after loading.
    void IndexEntries();

private:
    const DialogueEntry* FindSparse(int entryId) const;
    // Entry ids are usually 0..n: then a direct table, else a sorted list of (id, index).
    std::vector<int32_t> dense;
    std::vector<std::pair<int, int32_t>> sparse;
};

struct Variable {
    std::string name;
    DynValue initialValue; // bool, number or string
    SourcePlace source;
};

// A text style for [em1]..[/em1] and the like.
struct Emphasis {
    uint32_t color = 0xFFFFFFFF; // 0xRRGGBBAA
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Emphasis&) const = default;
};

// How an entry tag is built (for voice-over files and logs). The first is the default.
enum class EntryTagFormat {
    ActorName_ConversationID_EntryID, // "Mary_3_12"
    ConversationTitle_EntryID,        // "Mary Chat_12"
    ActorName_ConversationTitle_EntryID,
    VoiceOverFile, // the entry's "VoiceOverFile" field, else the first format
};

struct DatabaseSettings {
    std::string defaultLanguage;    // fallback language code of texts; empty: the first given
    std::vector<Emphasis> emphases; // emphases[0] is [em1]
    EntryTagFormat entryTagFormat = EntryTagFormat::ActorName_ConversationID_EntryID;
};

} // namespace plat
