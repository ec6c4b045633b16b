// Reading the conversation database's JSON files into records, with every fault reported by
// file, JSON path (or line:column) and cause.
#include "platform/core/JsonSyntax.h"
#include "platform/core/Log.h"
#include "platform/core/TextPosition.h"
#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/sequencer/SequenceParser.h"
#include "platform/fs/FileRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

namespace plat {

namespace {

using Json = nlohmann::ordered_json;
constexpr int kMaxDepth = 64;

std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string At(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string Found(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a true/false value";
    case Json::value_t::string:
        return "text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
        return "a decimal number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "a number";
    default:
        return "something else";
    }
}

// Line and column (counted in UTF-8 characters) of a byte offset.
std::string LineColumn(std::string_view text, size_t offset) {
    TextPosition p = PositionAt(text, offset);
    return std::to_string(p.line) + ":" + std::to_string(p.column);
}

class Reader {
public:
    Reader(std::string file, std::vector<DatabaseError>& errors)
        : file(std::move(file)), source(this->file), errors(errors) {}

    const std::string& File() const { return file; }
    const SourceFile& Source() const { return source; }
    size_t ErrorCount() const { return errors.size(); }

    void Error(const std::string& place, std::string message) {
        errors.push_back({file, place, std::move(message)});
    }

    std::optional<Json> Parse(std::string_view text) {
        bool tooDeep = false;
        auto limit = [&](int depth, Json::parse_event_t event, Json&) {
            if ((event == Json::parse_event_t::object_start ||
                 event == Json::parse_event_t::array_start) &&
                depth >= kMaxDepth) {
                tooDeep = true;
                return false;
            }
            return true;
        };
        try {
            Json doc = Json::parse(text.begin(), text.end(), limit);
            if (tooDeep) {
                Error("", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
                return std::nullopt;
            }
            return doc;
        } catch (const Json::parse_error& e) {
            size_t at = e.byte > 0 ? e.byte - 1 : 0;
            Error(LineColumn(text, at), JsonSyntaxError(e.what()));
        } catch (const std::exception& e) {
            Error("", std::string("cannot be read: ") + e.what());
        }
        return std::nullopt;
    }

    bool ExpectObject(const Json& j, const std::string& path, std::string_view what) {
        if (j.is_object())
            return true;
        Error(path, "expected " + std::string(what) + " (an object), found " + Found(j));
        return false;
    }

    void CheckKeys(const Json& obj, const std::string& path,
                   std::initializer_list<std::string_view> allowed) {
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
                Error(Join(path, it.key()), "unknown key " + Quoted(it.key()));
    }

    const Json* Member(const Json& obj, std::string_view key, const std::string& path,
                       bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required)
                Error(path, "missing " + Quoted(key));
            return nullptr;
        }
        return &*it;
    }

    std::optional<int> Int(const Json& obj, std::string_view key, const std::string& path,
                           bool required) {
        const Json* j = Member(obj, key, path, required);
        if (!j)
            return std::nullopt;
        return IntValue(*j, Join(path, key));
    }

    std::optional<int> IntValue(const Json& j, const std::string& place) {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned()
                    ? j.get<uint64_t>() <= uint64_t(INT32_MAX)
                    : (j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX))
                return static_cast<int>(j.get<int64_t>());
            Error(place, "number out of range");
            return std::nullopt;
        }
        Error(place, "expected a whole number, found " + Found(j));
        return std::nullopt;
    }

    // An actor reference: a number, or null for none.
    std::optional<int> ActorRef(const Json& obj, std::string_view key, const std::string& path,
                                bool required) {
        const Json* j = Member(obj, key, path, required);
        if (!j)
            return std::nullopt;
        if (j->is_null())
            return kNoActor;
        return IntValue(*j, Join(path, key));
    }

    std::optional<std::string> Text(const Json& obj, std::string_view key, const std::string& path,
                                    bool required) {
        const Json* j = Member(obj, key, path, required);
        if (!j)
            return std::nullopt;
        if (j->is_string())
            return j->get<std::string>();
        Error(Join(path, key), "expected text, found " + Found(*j));
        return std::nullopt;
    }

    std::optional<bool> Bool(const Json& obj, std::string_view key, const std::string& path) {
        const Json* j = Member(obj, key, path, false);
        if (!j)
            return std::nullopt;
        if (j->is_boolean())
            return j->get<bool>();
        Error(Join(path, key), "expected true or false, found " + Found(*j));
        return std::nullopt;
    }

    // Text for every language, or an object of language code → text.
    std::optional<LocalizedText> Localized(const Json& obj, std::string_view key,
                                           const std::string& path) {
        const Json* j = Member(obj, key, path, false);
        if (!j)
            return std::nullopt;
        std::string place = Join(path, key);
        if (j->is_string())
            return LocalizedText(j->get<std::string>());
        if (!j->is_object()) {
            Error(place, "expected text or an object of language code to text, found " + Found(*j));
            return std::nullopt;
        }
        LocalizedText out;
        for (auto it = j->begin(); it != j->end(); ++it) {
            if (it.key().empty()) {
                Error(place, "empty language code");
                continue;
            }
            if (!it->is_string()) {
                Error(Join(place, it.key()), "expected text, found " + Found(*it));
                continue;
            }
            out.Set(it.key(), it->get<std::string>());
        }
        return out;
    }

    // Custom fields: title → text; numbers and true/false are taken as their text.
    CustomFields Fields(const Json& obj, const std::string& path) {
        CustomFields out;
        const Json* j = Member(obj, "fields", path, false);
        if (!j)
            return out;
        std::string place = Join(path, "fields");
        if (!ExpectObject(*j, place, "fields"))
            return out;
        for (auto it = j->begin(); it != j->end(); ++it) {
            const Json& v = *it;
            std::string value;
            if (v.is_string())
                value = v.get<std::string>();
            else if (v.is_boolean())
                value = v.get<bool>() ? "true" : "false";
            else if (v.is_number())
                value = v.dump();
            else {
                Error(Join(place, it.key()),
                      "expected text, a number or true/false, found " + Found(v));
                continue;
            }
            out.push_back({it.key(), std::move(value)});
        }
        return out;
    }

    void CheckSequence(const std::string& text, const std::string& place) {
        if (text.empty())
            return;
        SequenceParseResult parsed = SequenceParser::Parse(text);
        for (const SequenceError& e : parsed.errors)
            Error(place, "sequence " + e.ToString());
    }

private:
    std::string file;
    SourceFile source;
    std::vector<DatabaseError>& errors;
};

struct Parts {
    std::vector<Actor> actors;
    std::vector<Conversation> conversations;
    std::vector<Variable> variables;
    DatabaseSettings settings;
    std::string settingsFile; // where settings were given, empty when not yet
};

void ReadActors(Reader& r, const Json& list, const std::string& path, Parts& out) {
    if (!list.is_array()) {
        r.Error(path, "expected a list of actors, found " + Found(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        std::string p = At(path, i);
        const Json& j = list[i];
        if (!r.ExpectObject(j, p, "an actor"))
            continue;
        r.CheckKeys(j, p,
                    {"id", "name", "displayName", "isPlayer", "portrait", "fields", "description"});
        auto id = r.Int(j, "id", p, true);
        auto name = r.Text(j, "name", p, true);
        if (!id || !name)
            continue;
        Actor a;
        a.id = *id;
        a.name = *name;
        a.displayName = r.Localized(j, "displayName", p).value_or(LocalizedText(a.name));
        a.isPlayer = r.Bool(j, "isPlayer", p).value_or(false);
        a.portrait = r.Text(j, "portrait", p, false).value_or("");
        a.fields = r.Fields(j, p);
        a.source = {r.Source(), p};
        out.actors.push_back(std::move(a));
    }
}

void ReadVariables(Reader& r, const Json& list, const std::string& path, Parts& out) {
    if (!list.is_array()) {
        r.Error(path, "expected a list of variables, found " + Found(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        std::string p = At(path, i);
        const Json& j = list[i];
        if (!r.ExpectObject(j, p, "a variable"))
            continue;
        r.CheckKeys(j, p, {"name", "value", "description"});
        auto name = r.Text(j, "name", p, true);
        const Json* value = r.Member(j, "value", p, true);
        if (!name || !value)
            continue;
        if (name->empty()) {
            r.Error(Join(p, "name"), "empty variable name");
            continue;
        }
        Variable v;
        v.name = *name;
        v.source = {r.Source(), p};
        if (value->is_boolean())
            v.initialValue = value->get<bool>();
        else if (value->is_number())
            v.initialValue = value->get<double>();
        else if (value->is_string())
            v.initialValue = value->get<std::string>();
        else {
            r.Error(Join(p, "value"),
                    "expected true/false, a number or text, found " + Found(*value));
            continue;
        }
        out.variables.push_back(std::move(v));
    }
}

std::optional<uint32_t> ParseColor(std::string_view s) {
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

const std::pair<const char*, EntryTagFormat> kTagFormats[] = {
    {"ActorName_ConversationID_EntryID", EntryTagFormat::ActorName_ConversationID_EntryID},
    {"ConversationTitle_EntryID", EntryTagFormat::ConversationTitle_EntryID},
    {"ActorName_ConversationTitle_EntryID", EntryTagFormat::ActorName_ConversationTitle_EntryID},
    {"VoiceOverFile", EntryTagFormat::VoiceOverFile},
};

void ReadSettings(Reader& r, const Json& j, const std::string& path, Parts& out) {
    if (!r.ExpectObject(j, path, "settings"))
        return;
    if (!out.settingsFile.empty()) {
        r.Error(path, "settings are already given in " + out.settingsFile);
        return;
    }
    out.settingsFile = r.File();
    r.CheckKeys(j, path, {"defaultLanguage", "emphasis", "entryTagFormat", "description"});
    out.settings.defaultLanguage = r.Text(j, "defaultLanguage", path, false).value_or("");
    if (auto fmt = r.Text(j, "entryTagFormat", path, false)) {
        auto it = std::find_if(std::begin(kTagFormats), std::end(kTagFormats),
                               [&](const auto& p) { return *fmt == p.first; });
        if (it == std::end(kTagFormats))
            r.Error(Join(path, "entryTagFormat"), "unknown entry tag format " + Quoted(*fmt));
        else
            out.settings.entryTagFormat = it->second;
    }
    const Json* list = r.Member(j, "emphasis", path, false);
    if (!list)
        return;
    std::string lp = Join(path, "emphasis");
    if (!list->is_array()) {
        r.Error(lp, "expected a list of emphasis styles, found " + Found(*list));
        return;
    }
    if (list->size() > 9)
        r.Error(lp, "at most 9 emphasis styles ([em1] to [em9])");
    for (size_t i = 0; i < list->size() && i < 9; ++i) {
        std::string p = At(lp, i);
        const Json& e = (*list)[i];
        Emphasis em;
        if (r.ExpectObject(e, p, "an emphasis style")) {
            r.CheckKeys(e, p, {"color", "bold", "italic", "underline"});
            if (auto c = r.Text(e, "color", p, false)) {
                if (auto rgba = ParseColor(*c))
                    em.color = *rgba;
                else
                    r.Error(Join(p, "color"),
                            "expected a colour as #RRGGBB or #RRGGBBAA, found " + Quoted(*c));
            }
            em.bold = r.Bool(e, "bold", p).value_or(false);
            em.italic = r.Bool(e, "italic", p).value_or(false);
            em.underline = r.Bool(e, "underline", p).value_or(false);
        }
        out.settings.emphases.push_back(em);
    }
}

void ReadLinks(Reader& r, const Json& entry, const std::string& path, int conversationId,
               std::vector<Link>& out) {
    const Json* list = r.Member(entry, "links", path, false);
    if (!list)
        return;
    std::string lp = Join(path, "links");
    if (!list->is_array()) {
        r.Error(lp, "expected a list of links, found " + Found(*list));
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        std::string p = At(lp, i);
        const Json& l = (*list)[i];
        if (l.is_number()) {
            if (auto id = r.IntValue(l, p))
                out.push_back({conversationId, *id});
            continue;
        }
        if (!l.is_object()) {
            r.Error(p, "expected an entry id or {\"conversation\": id, \"entry\": id}, found " +
                           Found(l));
            continue;
        }
        r.CheckKeys(l, p, {"conversation", "entry"});
        auto conv = r.Int(l, "conversation", p, true);
        auto id = r.Int(l, "entry", p, true);
        if (conv && id)
            out.push_back({*conv, *id});
    }
}

void ReadEntry(Reader& r, const Json& j, const std::string& p, Conversation& conv) {
    if (!r.ExpectObject(j, p, "a dialogue entry"))
        return;
    r.CheckKeys(j, p,
                {"id", "title", "description", "actor", "conversant", "text", "menuText",
                 "condition", "script", "sequence", "responseMenuSequence", "fields", "links"});
    auto id = r.Int(j, "id", p, true);
    auto actor = r.ActorRef(j, "actor", p, true);
    if (!id)
        return;
    DialogueEntry e;
    e.id = *id;
    e.conversationId = conv.id;
    e.actorId = actor.value_or(kNoActor);
    if (auto c = r.ActorRef(j, "conversant", p, false))
        e.conversantId = *c;
    else if (e.actorId == conv.conversantId)
        e.conversantId = conv.actorId;
    else
        e.conversantId = conv.conversantId;
    e.title = r.Text(j, "title", p, false).value_or("");
    e.text = r.Localized(j, "text", p).value_or(LocalizedText());
    e.menuText = r.Localized(j, "menuText", p).value_or(LocalizedText());
    e.condition = r.Text(j, "condition", p, false).value_or("");
    e.script = r.Text(j, "script", p, false).value_or("");
    e.sequence = r.Text(j, "sequence", p, false).value_or("");
    e.responseMenuSequence = r.Text(j, "responseMenuSequence", p, false).value_or("");
    r.CheckSequence(e.sequence, Join(p, "sequence"));
    r.CheckSequence(e.responseMenuSequence, Join(p, "responseMenuSequence"));
    e.fields = r.Fields(j, p);
    ReadLinks(r, j, p, conv.id, e.links);
    e.source = {r.Source(), p};
    conv.entries.push_back(std::move(e));
}

void ReadConversation(Reader& r, const Json& j, const std::string& p, Parts& out) {
    if (!r.ExpectObject(j, p, "a conversation"))
        return;
    r.CheckKeys(j, p, {"id", "title", "actor", "conversant", "description", "fields", "entries"});
    auto id = r.Int(j, "id", p, true);
    auto title = r.Text(j, "title", p, true);
    auto actor = r.ActorRef(j, "actor", p, true);
    auto conversant = r.ActorRef(j, "conversant", p, true);
    const Json* entries = r.Member(j, "entries", p, true);
    if (!id || !title)
        return;
    Conversation c;
    c.id = *id;
    c.title = *title;
    c.actorId = actor.value_or(kNoActor);
    c.conversantId = conversant.value_or(kNoActor);
    c.fields = r.Fields(j, p);
    c.source = {r.Source(), p};
    if (entries) {
        std::string ep = Join(p, "entries");
        if (!entries->is_array())
            r.Error(ep, "expected a list of dialogue entries, found " + Found(*entries));
        else {
            c.entries.reserve(entries->size());
            for (size_t i = 0; i < entries->size(); ++i)
                ReadEntry(r, (*entries)[i], At(ep, i), c);
        }
    }
    out.conversations.push_back(std::move(c));
}

// A document of sections: {"actors": [...], "variables": [...], "settings": {...},
// "conversations": [...]}.
void ReadSections(Reader& r, const Json& doc, Parts& out) {
    if (!r.ExpectObject(doc, "",
                        "sections \"actors\", \"variables\", \"settings\" or "
                        "\"conversations\""))
        return;
    r.CheckKeys(doc, "", {"actors", "variables", "settings", "conversations", "description"});
    if (auto it = doc.find("actors"); it != doc.end())
        ReadActors(r, *it, "actors", out);
    if (auto it = doc.find("variables"); it != doc.end())
        ReadVariables(r, *it, "variables", out);
    if (auto it = doc.find("settings"); it != doc.end())
        ReadSettings(r, *it, "settings", out);
    if (auto it = doc.find("conversations"); it != doc.end()) {
        if (!it->is_array())
            r.Error("conversations", "expected a list of conversations, found " + Found(*it));
        else
            for (size_t i = 0; i < it->size(); ++i)
                ReadConversation(r, (*it)[i], At("conversations", i), out);
    }
}

// Checks across files: ids unique, every actor and link known.
void CheckReferences(const Parts& parts, std::vector<DatabaseError>& errors,
                     std::vector<DatabaseError>& warnings) {
    auto err = [&](const SourcePlace& s, std::string_view sub, std::string msg) {
        errors.push_back({s.file, sub.empty() ? s.path : Join(s.path, sub), std::move(msg)});
    };
    auto where = [](const SourcePlace& s) {
        return s.path.empty() ? s.file.str() : s.path + " in " + s.file.str();
    };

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

    auto checkActor = [&](const SourcePlace& s, std::string_view key, int id) {
        if (id != kNoActor && !actors.count(id))
            err(s, key, "unknown actor " + std::to_string(id));
    };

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
        std::map<int, const DialogueEntry*> ids;
        for (const DialogueEntry& e : c.entries) {
            auto [et, freshEntry] = ids.emplace(e.id, &e);
            if (!freshEntry)
                err(e.source, "id",
                    "entry id " + std::to_string(e.id) + " is already used by " +
                        et->second->source.path);
            checkActor(e.source, "actor", e.actorId);
            checkActor(e.source, "conversant", e.conversantId);
        }
    }

    for (const Conversation& c : parts.conversations)
        for (const DialogueEntry& e : c.entries)
            for (size_t i = 0; i < e.links.size(); ++i) {
                const Link& l = e.links[i];
                std::string sub = "links[" + std::to_string(i) + "]";
                auto target = convs.find(l.conversationId);
                if (target == convs.end()) {
                    err(e.source, sub,
                        "link to conversation " + std::to_string(l.conversationId) +
                            ", which does not exist");
                    continue;
                }
                const Conversation& tc = *target->second;
                bool found = std::any_of(tc.entries.begin(), tc.entries.end(),
                                         [&](const DialogueEntry& x) { return x.id == l.entryId; });
                if (!found)
                    err(e.source, sub,
                        "link to entry " + std::to_string(l.entryId) + ", which conversation " +
                            std::to_string(l.conversationId) + " does not have");
            }
}

DatabaseLoad Finish(Parts parts, std::vector<DatabaseError> errors) {
    DatabaseLoad load;
    // References are checked only when every file could be read: a record that failed to load
    // would otherwise show up again as a string of unknown links.
    if (errors.empty())
        CheckReferences(parts, errors, load.warnings);
    load.errors = std::move(errors);
    for (const DatabaseError& w : load.warnings)
        Log::Warning("conversation database: " + w.ToString());
    if (!load.errors.empty())
        return load;
    load.database.Assemble(std::move(parts.actors), std::move(parts.conversations),
                           std::move(parts.variables), std::move(parts.settings));
    return load;
}

std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

DatabaseLoad ConversationDatabase::LoadText(std::string_view json, std::string_view fileName) {
    Parts parts;
    std::vector<DatabaseError> errors;
    Reader r(std::string(fileName), errors);
    if (auto doc = r.Parse(json))
        ReadSections(r, *doc, parts);
    return Finish(std::move(parts), std::move(errors));
}

DatabaseLoad ConversationDatabase::LoadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    Parts parts;
    std::vector<DatabaseError> errors;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        errors.push_back({folder, "", "no such folder"});
        DatabaseLoad load;
        load.errors = std::move(errors);
        return load;
    }
    auto load = [&](const fs::path& path, bool oneConversation) {
        Reader r(path.string(), errors);
        FileRead file = ReadWholeFile(path.string());
        if (!file.ok) {
            r.Error("", "cannot be read");
            return;
        }
        auto doc = r.Parse(file.bytes);
        if (!doc)
            return;
        if (oneConversation)
            ReadConversation(r, *doc, "", parts);
        else
            ReadSections(r, *doc, parts);
    };
    for (const fs::path& p : JsonFiles(folder))
        load(p, false);
    fs::path convDir = fs::path(folder) / "conversations";
    if (fs::is_directory(convDir, ec))
        for (const fs::path& p : JsonFiles(convDir))
            load(p, true);
    return Finish(std::move(parts), std::move(errors));
}

} // namespace plat
