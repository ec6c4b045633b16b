/*
 * Keeps a state and a tracking flag per quest name and tells listeners when either really changes.
 * The setters find or create the quest, drop calls that change nothing, store the value and then
 * go through Raise. Listeners live in a shared list that subscriptions reach through a weak
 * pointer and an id, so either side can go first. The Lua functions capture the log itself, so
 * they must be unregistered before it goes.
 */
#include "platform/dialogue/quest/QuestLog.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>

namespace plat {

namespace {

// Serves both directions of the conversion, so a state without a row here would print as
// "unassigned" and never parse.
constexpr std::pair<QuestState, const char*> kStateNames[] = {
    {QuestState::Unassigned, "unassigned"},   {QuestState::Active, "active"},
    {QuestState::Success, "success"},         {QuestState::Failure, "failure"},
    {QuestState::Abandoned, "abandoned"},     {QuestState::Grantable, "grantable"},
    {QuestState::ReturnToNPC, "returnToNPC"},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal gets no end for b; the casts are needed since
    // std::tolower is undefined for negative chars.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Must list each name BindLua registers: one left out would stay registered after UnbindLua and
// could run on a destroyed log.
const char* const kLuaFunctions[] = {"SetQuestState", "CurrentQuestState", "SetQuestTracking"};

} // namespace

const char* QuestStateName(QuestState state) {
    for (const auto& [s, name] : kStateNames)
        if (s == state)
            return name;
    return "unassigned";
}

std::optional<QuestState> ParseQuestState(std::string_view name) {
    for (const auto& [s, text] : kStateNames)
        if (EqualsIgnoreCase(name, text))
            return s;
    return std::nullopt;
}

QuestSubscription& QuestSubscription::operator=(QuestSubscription&& other) noexcept {
    // Ends the subscription held so far before taking over the other's; the source is left with id
    // 0, so its destructor removes nothing.
    if (this != &other) {
        Reset();
        listeners = std::move(other.listeners);
        id = std::exchange(other.id, 0);
    }
    return *this;
}

void QuestSubscription::Reset() {
    // Locking fails once the log and its list are gone, so a late reset only clears the fields.
    if (auto l = listeners.lock())
        std::erase_if(*l, [this](const auto& p) { return p.first == id; });
    listeners.reset();
    id = 0;
}

QuestLog::QuestLog() : listeners(std::make_shared<QuestSubscription::Listeners>()) {}

QuestLog::~QuestLog() {
    UnbindLua();
}

QuestState QuestLog::GetQuestState(std::string_view questName) const {
    auto it = quests.find(questName);
    return it == quests.end() ? QuestState::Unassigned : it->second.state;
}

bool QuestLog::IsTrackingEnabled(std::string_view questName) const {
    auto it = quests.find(questName);
    return it != quests.end() && it->second.tracking;
}

// Creates the quest on first use, so setting "A" to Unassigned raises no event yet makes "A"
// appear in QuestNames.
QuestLog::Quest& QuestLog::At(std::string_view questName) {
    auto it = quests.find(questName);
    if (it == quests.end())
        it = quests.emplace(std::string(questName), Quest{}).first;
    return it->second;
}

void QuestLog::SetQuestState(std::string_view questName, QuestState state) {
    Quest& q = At(questName);
    if (q.state == state)
        return;
    q.state = state;
    // Stored before raising, so a listener that reads the log sees the new state; one that sets it
    // again raises a nested event before the remaining listeners get this one.
    Raise(QuestEventType::StateChanged, questName, state);
}

void QuestLog::SetTracking(std::string_view questName, bool enabled) {
    Quest& q = At(questName);
    if (q.tracking == enabled)
        return;
    q.tracking = enabled;
    Raise(enabled ? QuestEventType::TrackingEnabled : QuestEventType::TrackingDisabled, questName,
          q.state);
}

std::vector<std::string> QuestLog::QuestNames() const {
    std::vector<std::string> names;
    names.reserve(quests.size());
    for (const auto& [name, q] : quests)
        names.push_back(name);
    return names;
}

QuestSubscription QuestLog::Subscribe(QuestListener listener) {
    uint64_t id = nextId++;
    listeners->emplace_back(id, std::move(listener));
    return QuestSubscription(listeners, id);
}

void QuestLog::Raise(QuestEventType type, std::string_view questName, QuestState state) {
    const QuestEvent event{type, std::string(questName), state};
    // The listeners of this moment, each called unless it unsubscribed in the meantime.
    std::vector<uint64_t> ids;
    ids.reserve(listeners->size());
    for (const auto& [id, fn] : *listeners)
        ids.push_back(id);
    auto keep = listeners; // a listener may destroy this log
    // With ids 1, 2, 3, if listener 1 drops 3 and adds 4, then 2 still runs, 3 is skipped and 4
    // waits for the next event. The loop touches only locals, no members.
    for (uint64_t id : ids) {
        auto it =
            std::find_if(keep->begin(), keep->end(), [id](const auto& p) { return p.first == id; });
        if (it == keep->end())
            continue;
        QuestListener fn = it->second; // the vector may change while it runs
        fn(event);
    }
}

void QuestLog::BindLua(LuaEnvironment& lua) {
    // One environment is bound at a time, so the earlier one loses the functions first.
    UnbindLua();
    boundLua = &lua;
    lua.RegisterFunction("SetQuestState", [this](const std::vector<DynValue>& args) -> LuaReturn {
        const std::string* name = args.size() > 0 ? std::get_if<std::string>(&args[0]) : nullptr;
        const std::string* text = args.size() > 1 ? std::get_if<std::string>(&args[1]) : nullptr;
        if (!name || !text)
            return LuaReturn::Error("SetQuestState(name, state) needs two texts");
        std::optional<QuestState> state = ParseQuestState(*text);
        if (!state)
            return LuaReturn::Error("SetQuestState: unknown quest state " + *text);
        SetQuestState(*name, *state);
        return {};
    });
    lua.RegisterFunction(
        "CurrentQuestState", [this](const std::vector<DynValue>& args) -> LuaReturn {
            const std::string* name = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
            if (!name)
                return LuaReturn::Error("CurrentQuestState(name) needs a text");
            return LuaReturn(QuestStateName(GetQuestState(*name)));
        });
    lua.RegisterFunction(
        "SetQuestTracking", [this](const std::vector<DynValue>& args) -> LuaReturn {
            const std::string* name =
                args.size() > 0 ? std::get_if<std::string>(&args[0]) : nullptr;
            const bool* on = args.size() > 1 ? std::get_if<bool>(&args[1]) : nullptr;
            if (!name || !on)
                return LuaReturn::Error("SetQuestTracking(name, on) needs a text and a boolean");
            SetTracking(*name, *on);
            return {};
        });
}

void QuestLog::UnbindLua() {
    // Makes a second call harmless: OnDestroy and the destructor both come here.
    if (!boundLua)
        return;
    for (const char* f : kLuaFunctions)
        boundLua->UnregisterFunction(f);
    boundLua = nullptr;
}

void QuestLog::OnDestroy() {
    UnbindLua();
}

} // namespace plat
