// Reading the conversation database's JSON files into records, with every fault reported by
// file, JSON path (or line:column) and cause.
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/sequencer/SequenceParser.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

namespace plat {

namespace {

std::string Join(const std::string& path, std::string_view key) {
    return JsonNode::MemberPath(path, key);
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// An actor reference: a number, or null for none.
std::optional<int> ActorRef(const JsonNode& obj, std::string_view key, bool required) {
    JsonNode j = obj.Member(key, required);
    // Null gives kNoActor, which is a real answer; nullopt means that no usable number was found.
    // ReadEntry depends on the difference: it keeps kNoActor as the conversant but replaces
    // nullopt from the conversation.
    if (j.IsNull())
        return kNoActor;
    return j.Int();
}

// Text for every language, or an object of language code → text.
std::optional<LocalizedText> Localized(const JsonNode& obj, std::string_view key) {
    JsonNode j = obj.Member(key, false);
    // Nullopt lets the caller choose a default: ReadActors falls back to the actor's name,
    // ReadEntry to an empty text. An object without languages is not the same: "displayName": {}
    // gives an empty text and does not fall back to the name.
    if (!j.Exists())
        return std::nullopt;
    if (j.IsString())
        return LocalizedText(j.TextValue());
    if (!j.IsObject()) {
        j.Fail(std::string("expected text or an object of language code to text, found ") +
               j.Found());
        return std::nullopt;
    }
    LocalizedText out;
    // A bad language is skipped and the others are still read, so one load can report several
    // faults in the same text.
    for (const JsonNode& lang : j.Members()) {
        if (lang.Key().empty()) {
            j.Fail("empty language code");
            continue;
        }
        if (auto text = lang.Text())
            out.Set(lang.Key(), *text);
    }
    return out;
}

// Custom fields: title → text; numbers and true/false are taken as their text.
CustomFields Fields(const JsonNode& obj) {
    CustomFields out;
    JsonNode j = obj.Member("fields", false);
    if (!j.ExpectObject("fields"))
        return out;
    // The JSON type is lost here: true and "true" are the same value afterwards. Lists, objects
    // and null are refused with a fault.
    for (const JsonNode& v : j.Members()) {
        std::string value;
        if (v.IsString())
            value = v.TextValue();
        else if (v.IsBool())
            value = v.BoolValue() ? "true" : "false";
        else if (v.IsNumber())
            value = v.NumberText();
        else {
            v.Fail(std::string("expected text, a number or true/false, found ") + v.Found());
            continue;
        }
        out.push_back({v.Key(), value});
    }
    return out;
}

// Parses the text only to find its mistakes and drops the result, as the record keeps the text
// itself. Each parse error becomes a fault at the field that holds the sequence.
void CheckSequence(const JsonNode& field, std::string_view text) {
    if (text.empty())
        return;
    SequenceParseResult parsed = SequenceParser::Parse(text);
    for (const SequenceError& e : parsed.errors)
        field.Fail("sequence " + e.ToString());
}

// Gathers records until Finish can check them as a whole. LoadFolder adds one file after another
// to the same Parts, while ReadConversationFiles gives each file its own and merges them.
struct Parts {
    std::vector<Actor> actors;
    std::vector<Conversation> conversations;
    std::vector<Variable> variables;
    DatabaseSettings settings;
    std::string settingsFile; // where settings were given, empty when not yet
};

// Appends the list's actors to `out`. A faulty item is skipped and the loop goes on, so one load
// can report faults in several actors. The gap reaches no later stage, as Finish assembles nothing
// once a fault is recorded.
void ReadActors(const JsonNode& list, Parts& out) {
    if (!list.ExpectList("actors"))
        return;
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonNode j = list.At(i);
        if (!j.ExpectObject("an actor"))
            continue;
        // "description" is an accepted key here and in the other readers that list it, but it is
        // not stored in the record.
        j.CheckKeys({"id", "name", "displayName", "isPlayer", "portrait", "fields", "description"});
        auto id = j.Int("id", true);
        auto name = j.Text("name", true);
        // Both members are read before either is tested, so an actor lacking both can have both
        // reported at once.
        if (!id || !name)
            continue;
        Actor a;
        a.id = *id;
        a.name = *name;
        a.displayName = Localized(j, "displayName").value_or(LocalizedText(a.name));
        a.isPlayer = j.Bool("isPlayer", false).value_or(false);
        a.portrait = j.Text("portrait", false).value_or("");
        a.fields = Fields(j);
        // CheckReferences sees records and no JSON nodes, so each record carries the file and path
        // that later faults will name.
        a.source = {j.File(), j.Path()};
        out.actors.push_back(std::move(a));
    }
}

void ReadVariables(const JsonNode& list, Parts& out) {
    if (!list.ExpectList("variables"))
        return;
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonNode j = list.At(i);
        if (!j.ExpectObject("a variable"))
            continue;
        j.CheckKeys({"name", "value", "description"});
        auto name = j.Text("name", true);
        JsonNode value = j.Member("value", true);
        if (!name || !value.Exists())
            continue;
        // An empty name is present and so passes the test above. The fault is put at the name
        // itself, not at the whole variable.
        if (name->empty()) {
            j.Get("name").Fail("empty variable name");
            continue;
        }
        Variable v;
        v.name = *name;
        v.source = {j.File(), j.Path()};
        // The JSON type decides the variable's type, without conversion: true gives a boolean, 1 a
        // number and "true" a text.
        if (value.IsBool())
            v.initialValue = value.BoolValue();
        else if (value.IsNumber())
            v.initialValue = value.NumberValue();
        else if (value.IsString())
            v.initialValue = value.TextValue();
        else {
            value.Fail(std::string("expected true/false, a number or text, found ") +
                       value.Found());
            continue;
        }
        out.variables.push_back(std::move(v));
    }
}

// Gives a number with red in the top byte and alpha in the lowest; letters may be in either case.
// "#FF8000" is read as 0xFF8000 and then shifted to 0xFF8000FF, fully opaque. "#FF800080" brings
// its own alpha and gives 0xFF800080.
std::optional<uint32_t> ParseColor(std::string_view s) {
    // The length is tested before s[0] is read, so an empty text ends here. It also limits the
    // digits to eight, which just fill 32 bits.
    if (s.size() != 7 && s.size() != 9)
        return std::nullopt;
    if (s[0] != '#')
        return std::nullopt;
    uint32_t v = 0;
    for (char c : s.substr(1)) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0)
            return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return s.size() == 7 ? (v << 8) | 0xFF : v;
}

// The names a file may give as entryTagFormat, compared exactly and with letter case. A new format
// needs a row here, or ReadSettings reports its name as unknown.
const std::pair<const char*, EntryTagFormat> kTagFormats[] = {
    {"ActorName_ConversationID_EntryID", EntryTagFormat::ActorName_ConversationID_EntryID},
    {"ConversationTitle_EntryID", EntryTagFormat::ConversationTitle_EntryID},
    {"ActorName_ConversationTitle_EntryID", EntryTagFormat::ActorName_ConversationTitle_EntryID},
    {"VoiceOverFile", EntryTagFormat::VoiceOverFile},
};

// The first settings section read is the one that counts, and a later one is a fault. LoadFolder
// reads its files in sorted order, so which one is first does not change from run to run.
void ReadSettings(const JsonNode& j, Parts& out) {
    if (!j.ExpectObject("settings"))
        return;
    if (!out.settingsFile.empty()) {
        j.Fail("settings are already given in " + out.settingsFile);
        return;
    }
    // Set before the members are read, so a second section is reported even when this one has
    // faults of its own.
    out.settingsFile = j.File();
    j.CheckKeys({"defaultLanguage", "emphasis", "entryTagFormat", "description"});
    out.settings.defaultLanguage = j.Text("defaultLanguage", false).value_or("");
    if (auto fmt = j.Text("entryTagFormat", false)) {
        auto it = std::find_if(std::begin(kTagFormats), std::end(kTagFormats),
                               [&](const auto& p) { return *fmt == p.first; });
        if (it == std::end(kTagFormats))
            j.Get("entryTagFormat").Fail("unknown entry tag format " + Quoted(*fmt));
        else
            out.settings.entryTagFormat = it->second;
    }
    JsonNode list = j.Member("emphasis", false);
    if (!list.ExpectList("emphasis styles"))
        return;
    if (list.Size() > 9)
        list.Fail("at most 9 emphasis styles ([em1] to [em9])");
    // A style's position is its number: the first item is [em1]. Items after the ninth are not
    // read, as the fault above covers them.
    for (size_t i = 0; i < list.Size() && i < 9; ++i) {
        JsonNode e = list.At(i);
        Emphasis em;
        // An item that is not an object still adds a plain Emphasis below. Leaving it out would
        // shift the later styles, so that the third took the number of the second.
        if (e.ExpectObject("an emphasis style")) {
            e.CheckKeys({"color", "bold", "italic", "underline"});
            if (auto c = e.Text("color", false)) {
                if (auto rgba = ParseColor(*c))
                    em.color = *rgba;
                else
                    e.Get("color").Fail("expected a colour as #RRGGBB or #RRGGBBAA, found " +
                                        Quoted(*c));
            }
            em.bold = e.Bool("bold", false).value_or(false);
            em.italic = e.Bool("italic", false).value_or(false);
            em.underline = e.Bool("underline", false).value_or(false);
        }
        out.settings.emphases.push_back(em);
    }
}

// A bare number is an entry of the same conversation, an object names both ids. In conversation 7
// the list [2, {"conversation": 9, "entry": 1}] gives {7, 2} and {9, 1}. The targets are not
// looked up here, since conversation 9 may not have been read yet; CheckReferences does that.
void ReadLinks(const JsonNode& entry, int conversationId, LinkList& out) {
    JsonNode list = entry.Member("links", false);
    if (!list.ExpectList("links"))
        return;
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonNode l = list.At(i);
        if (l.IsNumber()) {
            if (auto id = l.Int())
                out.push_back({conversationId, *id});
            continue;
        }
        if (!l.IsObject()) {
            l.Fail(std::string("expected an entry id or {\"conversation\": id, \"entry\": id}, "
                               "found ") +
                   l.Found());
            continue;
        }
        l.CheckKeys({"conversation", "entry"});
        auto conv = l.Int("conversation", true);
        auto id = l.Int("entry", true);
        if (conv && id)
            out.push_back({*conv, *id});
    }
}

// Reads one entry into `conv`, whose id, actorId and conversantId must already be set, because the
// entry copies them or falls back on them. An object is dropped only for want of an id; after
// other faults a default stands in and reading goes on to find more.
void ReadEntry(const JsonNode& j, Conversation& conv, LocalizedTextPool& texts,
               PackedStringPool& code) {
    if (!j.ExpectObject("a dialogue entry"))
        return;
    j.CheckKeys({"id", "title", "description", "actor", "conversant", "text", "menuText",
                 "condition", "script", "sequence", "responseMenuSequence", "fields", "links"});
    auto id = j.Int("id", true);
    auto actor = ActorRef(j, "actor", true);
    if (!id)
        return;
    DialogueEntry e;
    e.id = *id;
    e.conversationId = conv.id;
    e.actorId = actor.value_or(kNoActor);
    // This tests the optional and not the number, so an explicit null stays kNoActor. Otherwise
    // the entry is addressed to the other side: with conversation actor 1 and conversant 2, an
    // entry by actor 2 gets conversant 1, and an entry by actor 1 or by a third actor gets
    // conversant 2.
    if (auto c = ActorRef(j, "conversant", false))
        e.conversantId = *c;
    else if (e.actorId == conv.conversantId)
        e.conversantId = conv.actorId;
    else
        e.conversantId = conv.conversantId;
    e.title = j.Text("title", false).value_or("");
    e.text = Localized(j, "text").value_or(LocalizedText());
    e.menuText = Localized(j, "menuText").value_or(LocalizedText());
    // If the conversation already has an equal text, the entry takes over that block and the one
    // just built is released.
    texts.Share(e.text);
    texts.Share(e.menuText);
    e.condition = j.Text("condition", false).value_or("");
    e.script = j.Text("script", false).value_or("");
    e.sequence = j.Text("sequence", false).value_or("");
    e.responseMenuSequence = j.Text("responseMenuSequence", false).value_or("");
    // The member is fetched again so that a fault names the sequence field and not the whole
    // entry.
    CheckSequence(j.Get("sequence"), e.sequence);
    CheckSequence(j.Get("responseMenuSequence"), e.responseMenuSequence);
    // The list holds pointers because a list of PackedString would hold copies, and sharing those
    // would leave the entry as it was.
    for (PackedString* s :
         {&e.title, &e.condition, &e.script, &e.sequence, &e.responseMenuSequence})
        code.Share(*s);
    e.fields = Fields(j);
    ReadLinks(j, conv.id, e.links);
    e.source = {j.File(), j.Path()};
    conv.entries.push_back(std::move(e));
}

// Serves both forms: a file that is one conversation, and an item of a "conversations" list.
void ReadConversation(const JsonNode& j, Parts& out) {
    if (!j.ExpectObject("a conversation"))
        return;
    j.CheckKeys({"id", "title", "actor", "conversant", "description", "fields", "entries"});
    auto id = j.Int("id", true);
    auto title = j.Text("title", true);
    auto actor = ActorRef(j, "actor", true);
    auto conversant = ActorRef(j, "conversant", true);
    JsonNode entries = j.Member("entries", true);
    // Without an id or a title the conversation is dropped before its entries are read, so faults
    // inside them appear only in a later load.
    if (!id || !title)
        return;
    Conversation c;
    // The id and both actors are filled in before the entries are read, since ReadEntry takes them
    // from `c`.
    c.id = *id;
    c.title = *title;
    c.actorId = actor.value_or(kNoActor);
    c.conversantId = conversant.value_or(kNoActor);
    c.fields = Fields(j);
    c.source = {j.File(), j.Path()};
    if (entries.ExpectList("dialogue entries")) {
        c.entries.reserve(entries.Size());
        // A conversation repeats its replies, short lines, sequences and conditions: each is kept
        // once.
        LocalizedTextPool texts;
        PackedStringPool code;
        // The pools belong to this one call, so reader threads never meet in them and they need no
        // lock. Shared texts outlive the pool, as each LocalizedText holds its own count on the
        // block.
        for (size_t i = 0; i < entries.Size(); ++i)
            ReadEntry(entries.At(i), c, texts, code);
    }
    out.conversations.push_back(std::move(c));
}

// A document of sections: {"actors": [...], "variables": [...], "settings": {...},
// "conversations": [...]}.
void ReadSections(const JsonNode& doc, Parts& out) {
    if (!doc.ExpectObject("sections \"actors\", \"variables\", \"settings\" or "
                          "\"conversations\""))
        return;
    doc.CheckKeys({"actors", "variables", "settings", "conversations", "description"});
    // An absent section is passed over, so a folder may spread its sections over several files.
    if (JsonNode actors = doc.Get("actors"); actors.Exists())
        ReadActors(actors, out);
    if (JsonNode variables = doc.Get("variables"); variables.Exists())
        ReadVariables(variables, out);
    if (JsonNode settings = doc.Get("settings"); settings.Exists())
        ReadSettings(settings, out);
    JsonNode conversations = doc.Get("conversations");
    if (conversations.ExpectList("conversations"))
        for (size_t i = 0; i < conversations.Size(); ++i)
            ReadConversation(conversations.At(i), out);
}

// Reads one parsed file into the parts and adds its faults to `errors`.
void ReadDocument(const JsonDocument& doc, bool oneConversation, Parts& parts,
                  std::vector<DatabaseError>& errors) {
    // Without a root there is nothing to read, but the document's own faults are still copied
    // below.
    if (doc.Root().Exists()) {
        if (oneConversation)
            ReadConversation(doc.Root(), parts);
        else
            ReadSections(doc.Root(), parts);
    }
    // Copied last, because the readers above add their faults to the document through its nodes,
    // and an earlier copy would miss them.
    errors.insert(errors.end(), doc.Errors().begin(), doc.Errors().end());
}

// Checks across files: ids unique, every actor and link known.
void CheckReferences(const Parts& parts, std::vector<DatabaseError>& errors,
                     std::vector<DatabaseError>& warnings) {
    auto err = [&](const SourcePlace& s, std::string_view sub, std::string msg) {
        errors.push_back({s.file, sub.empty() ? s.path.str() : Join(s.path, sub), std::move(msg)});
    };
    auto where = [](const SourcePlace& s) {
        return s.path.empty() ? s.file.str() : s.path.str() + " in " + s.file.str();
    };

    // emplace keeps the first record of an id, so later ones are reported against it: of three
    // actors with id 4, the second and the third both name the first. The maps point into `parts`,
    // which must not change during the check.
    std::map<int, const Actor*> actors;
    for (const Actor& a : parts.actors) {
        auto [it, fresh] = actors.emplace(a.id, &a);
        if (!fresh)
            err(a.source, "id",
                "actor id " + std::to_string(a.id) + " is already used by " +
                    where(it->second->source));
    }
    std::map<std::string, const Variable*> variableNames;
    for (const Variable& v : parts.variables) {
        auto [it, fresh] = variableNames.emplace(v.name, &v);
        if (!fresh)
            err(v.source, "name",
                "variable " + Quoted(v.name) + " is already defined by " +
                    where(it->second->source));
    }

    // To be called only when the actor map is complete. kNoActor stands for nobody and passes.
    auto checkActor = [&](const SourcePlace& s, std::string_view key, int id) {
        if (id != kNoActor && !actors.count(id))
            err(s, key, "unknown actor " + std::to_string(id));
    };

    // A repeated conversation id or title is only a warning and does not stop the load, while a
    // repeated actor id, variable name or entry id is an error.
    std::map<int, const Conversation*> convs;
    std::map<std::string, const Conversation*> titles;
    for (const Conversation& c : parts.conversations) {
        auto [it, fresh] = convs.emplace(c.id, &c);
        if (!fresh)
            warnings.push_back({c.source.file.str(), Join(c.source.path, "id"),
                                "conversation id " + std::to_string(c.id) + " is also used by " +
                                    where(it->second->source)});
        auto [tt, freshTitle] = titles.emplace(c.title, &c);
        if (!freshTitle)
            warnings.push_back({c.source.file.str(), Join(c.source.path, "title"),
                                "conversation title " + Quoted(c.title) + " is also used by " +
                                    where(tt->second->source)});
        checkActor(c.source, "actor", c.actorId);
        checkActor(c.source, "conversant", c.conversantId);
        // A new map for each conversation: entry ids are unique only within their own, so two
        // conversations may both have an entry 1.
        std::map<int, const DialogueEntry*> ids;
        for (const DialogueEntry& e : c.entries) {
            auto [et, freshEntry] = ids.emplace(e.id, &e);
            if (!freshEntry)
                err(e.source, "id",
                    "entry id " + std::to_string(e.id) + " is already used by " +
                        et->second->source.path.str());
            checkActor(e.source, "actor", e.actorId);
            checkActor(e.source, "conversant", e.conversantId);
        }
    }

    // A second pass, since a link may lead to a conversation further down the list: `convs` must
    // be complete before a target can be called missing.
    for (const Conversation& c : parts.conversations)
        for (const DialogueEntry& e : c.entries)
            for (size_t i = 0; i < e.links.size(); ++i) {
                const Link& l = e.links[i];
                // The position in `links` serves as the position in the file's list. ReadLinks
                // keeps the order, and an item it refuses with a fault keeps this check from
                // running at all.
                std::string sub = JsonNode::ItemPath("links", i);
                auto target = convs.find(l.conversationId);
                if (target == convs.end()) {
                    err(e.source, sub,
                        "link to conversation " + std::to_string(l.conversationId) +
                            ", which does not exist");
                    continue;
                }
                const Conversation& tc = *target->second;
                // A plain scan, as the readers do not build the conversation's id index.
                bool found = std::any_of(tc.entries.begin(), tc.entries.end(),
                                         [&](const DialogueEntry& x) { return x.id == l.entryId; });
                if (!found)
                    err(e.source, sub,
                        "link to entry " + std::to_string(l.entryId) + ", which conversation " +
                            std::to_string(l.conversationId) + " does not have");
            }
}

// The common end of LoadText and LoadFolder. With errors, the load carries a database that was
// never assembled, so a caller has to look at the errors first. Otherwise the records are moved
// into the database, not copied.
DatabaseLoad Finish(Parts parts, std::vector<DatabaseError> errors) {
    DatabaseLoad load;
    // References are checked only when every file could be read: a record that failed to load
    // would otherwise show up again as a string of unknown links.
    if (errors.empty())
        CheckReferences(parts, errors, load.warnings);
    load.errors = std::move(errors);
    // Warnings are both logged and kept in the load; errors are only returned.
    for (const DatabaseError& w : load.warnings)
        Log::Warning("conversation database: " + w.ToString());
    if (!load.errors.empty())
        return load;
    load.database.Assemble(std::move(parts.actors), std::move(parts.conversations),
                           std::move(parts.variables), std::move(parts.settings));
    return load;
}

// One conversation a file: the files are independent, so they are parsed and read on a few
// threads, each into parts of its own, and put together in the files' order; the database and
// its faults come out as from a single thread. (Interned names and shared texts may be made
// on several threads.)
void ReadConversationFiles(const std::vector<std::filesystem::path>& files, Parts& parts,
                           std::vector<DatabaseError>& errors) {
    struct FileRead {
        Parts parts;
        std::vector<DatabaseError> errors;
    };
    // Sized once before the threads start. Each thread writes only to the slot of a file it has
    // claimed, so the slots need no lock.
    std::vector<FileRead> reads(files.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // fetch_add gives each index to one thread only. Relaxed order is enough, because just the
        // number must be unique; the results are handed over by the joins below. A thread stops at
        // its first index past the end.
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < files.size();) {
            const std::string path = files[i].string();
            ReadDocument(*JsonDocument::LoadFile(path, path), true, reads[i].parts,
                         reads[i].errors);
        }
    };
    // A few helpers only: the game shares the machine, and a small story is read at once.
    constexpr size_t kMostThreads = 4;
    constexpr size_t kFilesPerThread = 32;
    // Grows with the number of files up to the limits: 20 files give 20 / 32 + 1 = 1 thread, 40
    // give 2, and 1000 give 32, cut to 4 or to the core count. hardware_concurrency may return 0;
    // then no helper starts and the calling thread reads everything.
    const size_t threads = std::min({kMostThreads, size_t(std::thread::hardware_concurrency()),
                                     files.size() / kFilesPerThread + 1});
    {
        // A jthread joins in its destructor, so the helpers have finished at the end of this
        // block. The merge must stay after it, or it would read slots still being written.
        std::vector<std::jthread> helpers;
        // Counts from 1 because the calling thread is a worker too.
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    // Merged by file and not by which thread finished first. Only conversations are moved, since
    // reading with oneConversation set fills nothing else in a Parts.
    for (FileRead& r : reads) {
        for (Conversation& c : r.parts.conversations)
            parts.conversations.push_back(std::move(c));
        errors.insert(errors.end(), r.errors.begin(), r.errors.end());
    }
}

// Lists the folder itself and not its subfolders. The extension is compared with letter case, so
// "a.JSON" is passed over. A folder that cannot be opened gives an empty list.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path());
    }
    // A directory_iterator promises no order. Sorting settles which settings section comes first
    // and which of two duplicates is reported.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Reads a document of sections from memory; `fileName` only labels the faults and the records'
// source places.
DatabaseLoad ConversationDatabase::LoadText(std::string_view json, std::string_view fileName) {
    Parts parts;
    std::vector<DatabaseError> errors;
    ReadDocument(*JsonDocument::Parse(json, std::string(fileName)), false, parts, errors);
    return Finish(std::move(parts), std::move(errors));
}

// Files directly in the folder hold sections, those under "conversations" hold one conversation
// each. They all end in the same Parts before Finish runs, so a record may refer to an actor or
// entry from another file.
DatabaseLoad ConversationDatabase::LoadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    Parts parts;
    std::vector<DatabaseError> errors;
    std::error_code ec;
    // Without this test a mistyped folder would list no files and load as an empty database with
    // no error.
    if (!fs::is_directory(folder, ec)) {
        errors.push_back({folder, "", "no such folder"});
        DatabaseLoad load;
        load.errors = std::move(errors);
        return load;
    }
    for (const fs::path& p : JsonFiles(folder))
        ReadDocument(*JsonDocument::LoadFile(p.string(), p.string()), false, parts, errors);
    // This subfolder is optional. JsonFiles does not descend, so the loop above has not already
    // read its files as sections.
    fs::path convDir = fs::path(folder) / "conversations";
    if (fs::is_directory(convDir, ec))
        ReadConversationFiles(JsonFiles(convDir), parts, errors);
    return Finish(std::move(parts), std::move(errors));
}

} // namespace plat
