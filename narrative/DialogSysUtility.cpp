/*
 * Answers questions about dialogue databases: which line can come next without the player, which
 * lines follow in a row, what an entry's custom fields say, and how a stored line looks as a
 * subtitle. One SharedState, reached through State(), holds the binding, the compiled conditions
 * and the buffers that results are returned in. A database, Lua environment or runner that is not
 * passed in comes from Current(). Both walks follow links with an explicit stack and test entries
 * through WalkConditions: the condition first, then the caller's validation, then whether the
 * player has to act.
 */
#include "narrative/DialogSysUtility.h"

#include "narrative/DialogSysUtilityConditions.h"
#include "narrative/DialogSysUtilityFields.h"
#include "narrative/DialogSysUtilityVisitedSet.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

#include <string_view>

namespace ghostline {

namespace {

constexpr std::string_view DisplayField = "Display";
constexpr std::string_view TriggerPosField = "TriggerPos";
constexpr std::string_view PicFromImageStoreField = "PicFromImageStore";
constexpr std::string_view PicturesField = "Pictures";
constexpr std::string_view PlayerAutoField = "PlayerAuto";
constexpr std::string_view FetchDepthField = "FetchDepth";
constexpr std::string_view ReopenSequenceField = "ReopenSequence";
constexpr std::string_view ReopenSequenceUntilField = "ReopenSequenceUntil";
constexpr std::string_view KeepSequence = "Keep";

// Everything the operations share between calls.
struct SharedState {
    DialogSysUtilityBinding binding;
    DialogSysUtilityConditions conditions;
    DialogSysUtilityVisitedSet visited;
    // Pointers into the database, so they mean something only during a walk. An early return
    // leaves entries behind, and each walk therefore clears the stack before it pushes.
    std::vector<const plat::DialogueEntry*> stack;
    std::vector<int> path;
    std::vector<std::string> pictures;
    std::shared_ptr<plat::Subtitle> subtitle = std::make_shared<plat::Subtitle>();
    plat::CharacterInfo speaker;
    plat::CharacterInfo listener;
    std::string lastError;
    plat::LuaEnvironment* unboundLua = nullptr; // the engine runner's, while nothing is bound

    SharedState() {
        stack.reserve(64);
        path.reserve(64);
    }
};

SharedState& State() {
    static SharedState state;
    return state;
}

// What is bound, or the engine's runner while nothing is.
DialogSysUtilityBinding Current() {
    // One bound part is enough to switch the engine lookup off. With just a database bound, for
    // instance, lua and runner stay null even if the engine has a runner.
    const DialogSysUtilityBinding& b = State().binding;
    if (b.database || b.lua || b.runner || !plat::Engine::HasCurrent())
        return b;
    if (auto* runner = plat::Engine::Current().FindObjectOfType<plat::ConversationRunner>())
        return DialogSysUtilityBinding::Of(*runner);
    return b;
}

// The environment to use now, with the cached conditions kept in step with it. Bind() drops them
// when the bound environment changes; one found through the engine can change without any such
// call, so it is compared with the one seen last time.
plat::LuaEnvironment* BoundLua(SharedState& s = State()) {
    if (s.binding.lua)
        return s.binding.lua;
    plat::LuaEnvironment* lua = Current().lua;
    if (lua != s.unboundLua) { // the engine's runner changed: its handles are not ours
        s.conditions.Forget();
        s.unboundLua = lua;
    }
    return lua;
}

// The language code for localized texts: the runner's, else the database's default.
const std::string& LanguageCode(const plat::ConversationDatabase& db) {
    const plat::ConversationRunner* runner = Current().runner;
    if (runner && !runner->Language().empty())
        return runner->Language();
    return db.Settings().defaultLanguage;
}

bool IsAutomatic(const plat::ConversationDatabase& db, const plat::DialogueEntry& entry) {
    // An actor id that finds no actor counts as automatic. A player's entry is automatic only when
    // its PlayerAuto field parses as true.
    const plat::Actor* actor = db.FindActor(entry.actorId);
    return !actor || !actor->isPlayer || DialogSysUtility::IsPlayerExceptions(entry);
}

// The conditions one walk tests, in the environment looked up once for the walk (at its first
// condition: a walk over entries without conditions needs none). The cache's table of the
// conversation the walk starts in is looked up once too.
class WalkConditions {
public:
    explicit WalkConditions(SharedState& s, int homeConversationId = -1)
        : s(s), home(homeConversationId) {}

    // Whether the entry's condition holds; a Lua error leaves State().lastError set.
    bool Hold(const plat::DialogueEntry& entry) {
        if (entry.condition.empty())
            return true;
        if (!resolved) {
            lua = BoundLua(s);
            resolved = true;
            if (lua && home >= 0)
                homeTable = &s.conditions.TableOf(*lua, home);
        }
        // An empty condition has already passed, so a missing environment matters just for entries
        // that have one. The message makes the walks stop as they do for a Lua error.
        if (!lua) {
            s.lastError = "no Lua environment to test the condition of conversation " +
                          std::to_string(entry.conversationId) + " entry " +
                          std::to_string(entry.id);
            plat::Log::Error(s.lastError);
            return false;
        }
        // Tables are indexed by entry id alone, so the home table must not be passed for another
        // conversation: entry 5 of conversation 2 would take the slot of entry 5 of conversation
        // 1. Null makes the cache look up the right table.
        return s.conditions.Holds(*lua, entry, s.lastError,
                                  entry.conversationId == home ? homeTable : nullptr);
    }

    // The walks' common test.
    bool Pass(const DialogEntryValidation& validationFunc, const plat::DialogueEntry* entry) {
        if (!entry || s.visited.Contains(entry->conversationId, entry->id))
            return false;
        if (!Hold(*entry))
            return false;
        return !validationFunc || validationFunc(*entry);
    }

private:
    SharedState& s;
    int home;
    plat::LuaEnvironment* lua = nullptr;
    DialogSysUtilityConditions::Table* homeTable = nullptr;
    bool resolved = false;
};

// The entry a link leads to; links inside the walk's own conversation skip the database's
// conversation lookup.
const plat::DialogueEntry* Linked(const plat::ConversationDatabase& db,
                                  const plat::Conversation* home, const plat::Link& link) {
    return home && link.conversationId == home->id ? home->FindEntry(link.entryId)
                                                   : db.FindEntry(link);
}

// Empties the visited set for a walk in `home` (entry ids are about its entry count).
void StartVisits(SharedState& s, const plat::Conversation* home) {
    if (home)
        s.visited.Clear(home->id, home->entries.size() + 1);
    else
        s.visited.Clear();
}

const plat::DialogueEntry* StartEntry(const plat::ConversationDatabase& db, int conversationID,
                                      int initialDialogEntryID) {
    return db.FindEntry(conversationID, initialDialogEntryID < 0 ? 0 : initialDialogEntryID);
}

// The name set at run time for an actor (the player's own), when there is one.
const std::string* RunTimeName(int actorId) {
    plat::ConversationRunner* runner = DialogSysUtility::Runner();
    if (!runner)
        return nullptr;
    auto it = runner->ActorDisplayNames().find(actorId);
    return it == runner->ActorDisplayNames().end() ? nullptr : &it->second;
}

void FillCharacterInfo(plat::CharacterInfo& info, const plat::ConversationDatabase& db,
                       int actorId) {
    const plat::Actor* actor = db.FindActor(actorId);
    // The record is reused from call to call, so both branches write the same five fields; one
    // left out would still show the previous actor. An unknown actor is marked as the player.
    if (!actor) {
        info.actorId = plat::kNoActor;
        info.name.clear();
        info.displayName.clear();
        info.isPlayer = true;
        info.portrait.clear();
        return;
    }
    info.actorId = actor->id;
    info.name = actor->name;
    // As stored, not localized: the common text, else the database's default language.
    const std::string& fallback = db.Settings().defaultLanguage;
    if (const std::string* name = RunTimeName(actor->id))
        info.displayName = *name;
    else
        info.displayName = actor->displayName.Common().empty()
                               ? actor->displayName.Get(fallback, fallback)
                               : actor->displayName.Common();
    info.isPlayer = actor->isPlayer;
    info.portrait = actor->portrait;
}

} // namespace

// The comparison has to come before the assignment, which overwrites the old pointer. Binding the
// same environment again keeps its compiled conditions; with a different one they are forgotten
// without a call to the old environment.
void DialogSysUtility::Bind(DialogSysUtilityBinding binding) {
    SharedState& s = State();
    if (binding.lua != s.binding.lua)
        s.conditions.Forget();
    s.binding = std::move(binding);
}

void DialogSysUtility::Unbind() {
    Bind({});
}

// Just what Bind() stored: unlike MasterDatabase(), Lua() and Runner(), this does not look to the
// engine, so its parts are null while nothing is bound.
const DialogSysUtilityBinding& DialogSysUtility::Binding() {
    return State().binding;
}

const plat::ConversationDatabase* DialogSysUtility::MasterDatabase() {
    return Current().database;
}

plat::LuaEnvironment* DialogSysUtility::Lua() {
    return BoundLua();
}

plat::ConversationRunner* DialogSysUtility::Runner() {
    return Current().runner;
}

// --- custom entry fields ---

bool DialogSysUtility::CanDialogBeShown(const plat::DialogueEntry& dialogEntry) {
    if (dialogEntry.id == 0 || dialogEntry.actorId < 0)
        return false;
    auto display = plat::FindField(dialogEntry.fields, DisplayField);
    // No field means shown, but a field whose text does not parse as a bool hides the entry.
    if (!display)
        return true;
    return DialogSysUtilityFields::ParseBool(*display).value_or(false);
}

// Two different defaults: -1 tells the caller there is no field, while a field that is not a
// number gives 0.
float DialogSysUtility::GetVerticalTriggerPos(const plat::DialogueEntry& dialogEntry) {
    auto pos = plat::FindField(dialogEntry.fields, TriggerPosField);
    if (!pos)
        return -1.0f;
    return DialogSysUtilityFields::ParseFloat(*pos).value_or(0.0f);
}

bool DialogSysUtility::IsImageFromImageStore(const plat::DialogueEntry& dialogueEntry) {
    auto f = plat::FindField(dialogueEntry.fields, PicFromImageStoreField);
    return f && DialogSysUtilityFields::ParseBool(*f).value_or(false);
}

// Splits the Pictures field into the shared list. "[a,b]" gives "a" and "b"; without a '[' the
// whole text is one path, so "a,b" stays a single element. No field gives an empty list, but an
// empty field or "[]" gives one empty string.
const std::vector<std::string>&
DialogSysUtility::GetAttachedImagePath(const plat::DialogueEntry& dialogueEntry) {
    std::vector<std::string>& pictures = State().pictures;
    pictures.clear();
    auto f = plat::FindField(dialogueEntry.fields, PicturesField);
    if (!f)
        return pictures;
    std::string_view value = *f;
    if (value.find('[') == std::string_view::npos) {
        pictures.emplace_back(value);
        return pictures;
    }
    auto bracket = [](char c) { return c == '[' || c == ']'; };
    while (!value.empty() && bracket(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && bracket(value.back()))
        value.remove_suffix(1);
    for (;;) { // every part, spaces kept, empty parts too
        size_t comma = value.find(',');
        pictures.emplace_back(value.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return pictures;
}

bool DialogSysUtility::IsPlayerExceptions(const plat::DialogueEntry& entry) {
    auto f = plat::FindField(entry.fields, PlayerAutoField);
    return f && DialogSysUtilityFields::ParseBool(*f).value_or(false);
}

// An empty ReopenSequence field still returns a value, an empty string, which the caller can tell
// from the nullopt of a missing field.
std::optional<std::string> DialogSysUtility::GetReopenSequence(const plat::DialogueEntry& entry) {
    auto reopen = plat::FindField(entry.fields, ReopenSequenceField);
    if (!reopen)
        return std::nullopt;
    if (auto until = plat::FindField(entry.fields, ReopenSequenceUntilField);
        until && !until->empty()) {
        plat::LuaEnvironment* lua = BoundLua();
        if (lua && lua->GetVariable(*until) == plat::DynValue(true))
            return std::nullopt;
    }
    if (*reopen == KeepSequence)
        return entry.sequence.str();
    return std::string(*reopen);
}

int DialogSysUtility::GetFetchDepth(int conversationID, int dialogEntryID) {
    const plat::ConversationDatabase* db = Current().database;
    const plat::DialogueEntry* entry = db ? db->FindEntry(conversationID, dialogEntryID) : nullptr;
    if (!entry) {
        plat::Log::Error("GetFetchDepth: no entry " + std::to_string(dialogEntryID) +
                         " in conversation " + std::to_string(conversationID));
        return 1;
    }
    auto f = plat::FindField(entry->fields, FetchDepthField);
    if (!f)
        return 1;
    return DialogSysUtilityFields::ParseInt(*f).value_or(0);
}

// --- runner, actors, conversations ---

int DialogSysUtility::CurrentActiveConversationID() {
    const plat::ConversationRunner* runner = Current().runner;
    return runner ? runner->CurrentConversationId() : -1;
}

std::string DialogSysUtility::GetActorName(const plat::ConversationDatabase& db,
                                           int conversationID) {
    const plat::Conversation* conv = db.FindConversation(conversationID);
    if (!conv) {
        plat::Log::Error("GetActorName: no conversation " + std::to_string(conversationID));
        return {};
    }
    return GetActorNameByActorID(db, conv->actorId);
}

std::string DialogSysUtility::GetActorName(const plat::ConversationDatabase& db, int conversationID,
                                           int dialogEntryID) {
    const plat::DialogueEntry* entry = db.FindEntry(conversationID, dialogEntryID);
    if (!entry) {
        plat::Log::Error("GetActorName: no entry " + std::to_string(dialogEntryID) +
                         " in conversation " + std::to_string(conversationID));
        return {};
    }
    return GetActorNameByActorID(db, entry->actorId);
}

std::string DialogSysUtility::GetActorNameByActorID(const plat::ConversationDatabase& db,
                                                    int actorID) {
    const plat::Actor* actor = db.FindActor(actorID);
    if (!actor) {
        plat::Log::Error("GetActorName: no actor " + std::to_string(actorID));
        return {};
    }
    if (const std::string* name = RunTimeName(actor->id))
        return *name;
    return std::string(actor->displayName.Get(LanguageCode(db), db.Settings().defaultLanguage));
}

// True as soon as one entry linked from entry 0 has a condition that holds. It looks one link
// deep, and neither the actor, the Display field nor the visited set plays a part.
bool DialogSysUtility::CanPostBeShown(const plat::ConversationDatabase& db, int conversationID) {
    SharedState& s = State();
    s.lastError.clear();
    const plat::DialogueEntry* start = db.FindEntry(conversationID, 0);
    if (!start)
        return false;
    WalkConditions conditions(s);
    for (const plat::Link& link : start->links) {
        const plat::DialogueEntry* n = db.FindEntry(link);
        if (!n)
            continue;
        if (conditions.Hold(*n))
            return true;
        if (!s.lastError.empty())
            return false;
    }
    return false;
}

bool DialogSysUtility::IsPlayerPost(int conversationID) {
    const plat::ConversationDatabase* db = Current().database;
    const plat::Conversation* conv = db ? db->FindConversation(conversationID) : nullptr;
    if (!conv)
        return false;
    const plat::Actor* actor = db->FindActor(conv->actorId);
    return actor && actor->isPlayer;
}

// Only the first letter of the title decides: "s12" and "Story" are posts, "Chat" is not. The
// empty test has to come before title[0] is read.
bool DialogSysUtility::IsPostDialog(int conversationID) {
    const plat::ConversationDatabase* db = Current().database;
    const plat::Conversation* conv = db ? db->FindConversation(conversationID) : nullptr;
    return conv && !conv->title.empty() && (conv->title[0] == 'S' || conv->title[0] == 's');
}

// --- line records ---

std::shared_ptr<plat::Subtitle>
DialogSysUtility::GetSubtitle(const plat::ConversationDatabase& db,
                              const plat::DialogueEntry& dialogEntry, bool includeEntryTag,
                              bool useSubtitleBuf) {
    // Speaker and listener go through the shared records even when a new line is requested, so
    // SharedSpeakerInfo() and SharedListenerInfo() describe the entry of the latest call in both
    // cases.
    SharedState& s = State();
    FillCharacterInfo(s.speaker, db, dialogEntry.actorId);
    FillCharacterInfo(s.listener, db, dialogEntry.conversantId);

    std::shared_ptr<plat::Subtitle> line =
        useSubtitleBuf ? s.subtitle : std::make_shared<plat::Subtitle>();
    line->speaker = s.speaker;
    line->listener = s.listener;

    std::string_view raw = dialogEntry.text.Get(LanguageCode(db), db.Settings().defaultLanguage);
    plat::LuaEnvironment* lua = BoundLua();
    if (raw.find("[var=") != std::string_view::npos && lua) {
        plat::FormattedTextParser::ParseInto(
            line->formattedText, raw, db.Settings().emphases,
            [lua](std::string_view name) { return plat::LuaToText(lua->GetVariable(name)); });
    } else {
        plat::FormattedTextParser::ParseInto(line->formattedText, raw, db.Settings().emphases);
    }

    line->sequence = dialogEntry.sequence;
    line->responseMenuSequence = dialogEntry.responseMenuSequence;
    // The line stores the entry's address, so the entry must stay in place for as long as the line
    // is used to reach it.
    line->dialogueEntry = &dialogEntry;
    // The shared line may still carry the tag of an earlier entry, so it is cleared when none is
    // asked for.
    if (includeEntryTag)
        line->entryTag = db.EntryTag(dialogEntry.conversationId, dialogEntry.id);
    else
        line->entryTag.clear();
    return line;
}

const plat::CharacterInfo& DialogSysUtility::SharedSpeakerInfo() {
    return State().speaker;
}

const plat::CharacterInfo& DialogSysUtility::SharedListenerInfo() {
    return State().listener;
}

// --- walks ---

const std::string& DialogSysUtility::LastConditionError() {
    return State().lastError;
}

bool DialogSysUtility::ConditionHolds(const plat::DialogueEntry& entry) {
    return WalkConditions(State()).Hold(entry);
}

// Returns the id of the next entry the conversation can deliver without the player, or -1. Entries
// with neither actor nor script are stacked, and their links are followed only after the current
// entry's links are all tested. With links to pass-through A and then to spoken line B, the result
// is B, even if A leads to another line.
int DialogSysUtility::TryFetchNextDialogEntry(const DialogEntryValidation& validationFunc,
                                              const plat::ConversationDatabase& db,
                                              int conversationID, int initialDialogEntryID) {
    SharedState& s = State();
    s.lastError.clear();
    const plat::Conversation* home = db.FindConversation(conversationID);
    const plat::DialogueEntry* start =
        home ? home->FindEntry(initialDialogEntryID < 0 ? 0 : initialDialogEntryID) : nullptr;
    if (!start)
        return -1;
    WalkConditions conditions(s, home->id);
    s.stack.clear();
    // What a link's entry means for the fetch: passed over, the end of the fetch (-1), a
    // pass-through node to walk on from, or the entry found.
    enum class Step { Skip, Stop, Through, Found };
    // The order matters. Condition and validation come before the player test, so a player's entry
    // that is not available is passed over instead of ending the fetch.
    auto step = [&](const plat::DialogueEntry& n) {
        if (!conditions.Hold(n))
            return s.lastError.empty() ? Step::Skip : Step::Stop;
        if (validationFunc && !validationFunc(n))
            return Step::Skip;
        if (!IsAutomatic(db, n))
            return Step::Stop; // the conversation waits for the player's choice
        if (!n.HasActor() && n.script.empty())
            return Step::Through;
        return Step::Found;
    };
    // The start's links first: the start is all the walk has visited then, so the visited set
    // is set up only for a walk that goes on through a pass-through node (most fetches end at
    // the start's first link).
    for (const plat::Link& link : start->links) {
        const plat::DialogueEntry* n = Linked(db, home, link);
        // Stands in for the visited set, which is not set up yet: a link from the start to itself
        // is ignored.
        if (!n || (n->id == start->id && n->conversationId == start->conversationId))
            continue;
        switch (step(*n)) {
        case Step::Skip:
            continue;
        case Step::Stop:
            return -1;
        case Step::Through:
            s.stack.push_back(n);
            continue;
        case Step::Found:
            return n->id;
        }
    }
    if (s.stack.empty())
        return -1;
    StartVisits(s, home);
    s.visited.Insert(start->conversationId, start->id);
    while (!s.stack.empty()) {
        const plat::DialogueEntry* e = s.stack.back();
        s.stack.pop_back();
        // The same pass-through entry can be stacked twice before it is first popped, for example
        // when two links lead to it; the second copy is dropped here.
        if (!s.visited.Insert(e->conversationId, e->id))
            continue;
        for (const plat::Link& link : e->links) {
            const plat::DialogueEntry* n = Linked(db, home, link);
            if (!n || s.visited.Contains(n->conversationId, n->id))
                continue;
            switch (step(*n)) {
            case Step::Skip:
                continue;
            case Step::Stop:
                return -1;
            case Step::Through:
                s.stack.push_back(n);
                continue;
            case Step::Found:
                return n->id;
            }
        }
    }
    return -1;
}

// Lists the entries that would follow the start, leaving the start itself out. With depth 3, a
// start with an actor is collected with at most two more and then removed, and an actor-less one
// lowers the depth to 2, so both give at most two ids. A depth of 0 or less sets no limit.
const std::vector<int>&
DialogSysUtility::GetDialogEntryPath(const DialogEntryValidation& validationFunc,
                                     const plat::ConversationDatabase& db, int conversationID,
                                     int initialDialogEntryID, int depth) {
    SharedState& s = State();
    s.lastError.clear();
    s.path.clear();
    const plat::DialogueEntry* start = StartEntry(db, conversationID, initialDialogEntryID);
    if (!start)
        return s.path;
    // The start entry counts towards the depth but is not part of the path. The walk adds it
    // only when it has an actor: an actor-less start (a post's START) leaves the path as it is,
    // so that its first line stays in.
    const bool startInPath = start->HasActor();
    if (!startInPath && depth > 0) {
        // Lowering 1 to 0 would turn the limit off, since DepthFirstSearch treats 0 as no limit,
        // so this case ends here.
        if (depth == 1)
            return s.path;
        --depth;
    }
    DepthFirstSearch(validationFunc, db, *start, s.path, depth);
    // The start is popped first, so its id is at the front. The path is empty when a condition
    // failed, and then there is nothing to erase.
    if (startInPath && !s.path.empty())
        s.path.erase(s.path.begin());
    return s.path;
}

// Appends to path the ids of the entries with an actor, the start included, in the order the walk
// reaches them. The start is taken without testing its condition or validation. The path is not
// cleared on entry, so a caller wanting just this walk's ids passes an empty one.
void DialogSysUtility::DepthFirstSearch(const DialogEntryValidation& validationFunc,
                                        const plat::ConversationDatabase& db,
                                        const plat::DialogueEntry& start, std::vector<int>& path,
                                        int depth) {
    SharedState& s = State();
    s.lastError.clear();
    const plat::Conversation* home = db.FindConversation(start.conversationId);
    StartVisits(s, home);
    s.stack.clear();
    s.stack.push_back(&start);
    WalkConditions conditions(s, start.conversationId);
    int count = 0;
    while (!s.stack.empty()) {
        const plat::DialogueEntry* e = s.stack.back();
        s.stack.pop_back();
        if (!s.visited.Insert(e->conversationId, e->id))
            continue;
        if (e->HasActor()) {
            path.push_back(e->id);
            // Only entries with an actor are counted, so actor-less ones use up no depth. The
            // first comparison is made with 1, so a depth of 0 or less is not met and the walk
            // goes on until something else ends it.
            if (++count == depth)
                return;
        }
        for (const plat::Link& link : e->links) {
            const plat::DialogueEntry* n = Linked(db, home, link);
            if (!conditions.Pass(validationFunc, n)) {
                if (!s.lastError.empty()) {
                    path.clear(); // a faulty condition: no path rather than a partial one
                    return;
                }
                continue;
            }
            if (IsAutomatic(db, *n) && n->script.empty()) {
                // The stack returns the last pushed first: with links to A and then B, B and what
                // follows it are walked before A.
                s.stack.push_back(n);
                continue;
            }
            // Ends the whole walk, not just this entry's links: automatic entries already on the
            // stack are given up, and the path keeps what it has so far.
            return; // a choice of the player, or a script: the walk ends here
        }
    }
}

} // namespace ghostline
