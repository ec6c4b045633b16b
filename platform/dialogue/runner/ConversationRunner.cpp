/*
 * Plays a branching conversation as a small state machine with a line phase and a menu phase.
 * StartConversation sets up the UI and enters an entry; GoToEntry runs its script, builds and
 * shows the subtitle and plays its sequence. The sequence's end or ContinueLine only marks the
 * line as done, and the next Update calls Advance, which follows the links to a line, a menu or
 * the end. Scripts, conditions, listeners and panels may call back into the runner, so the
 * stepping methods note the `transitions` counter before such calls and return when it has moved.
 */
#include "platform/dialogue/runner/ConversationRunner.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <utility>

namespace plat {

namespace {
// Conversation id in the high 32 bits, entry id in the low. Going through uint32_t stops a
// negative entry id from sign-extending over the high half: (2, -1) gives 0x00000002FFFFFFFF.
uint64_t StatusKey(int conversationId, int entryId) {
    return (uint64_t(uint32_t(conversationId)) << 32) | uint32_t(entryId);
}
} // namespace

ConversationRunner::ConversationRunner(ConversationDatabase& database, LuaEnvironment& luaEnv,
                                       Sequencer& seq)
    : db(database), lua(luaEnv), sequencer(seq) {
    std::vector<std::pair<std::string, DynValue>> initial;
    for (const Variable& v : db.Variables())
        initial.emplace_back(v.name, v.initialValue);
    lua.SetInitialVariables(std::move(initial));
    continueListenerId =
        sequencer.AddContinueListener([this](SequenceHandle h, const std::string&) {
            // A continue that carries another handle, such as the menu's sequence, must not end
            // the current line.
            if (active && phase == Phase::Line && lineSequence && h == lineSequence)
                ContinueLine();
        });
}

ConversationRunner::~ConversationRunner() {
    if (continueListenerId)
        sequencer.RemoveListener(continueListenerId);
}

void ConversationRunner::OnDestroy() {
    // Quietly: while a scene unloads, the panels and listeners may already be gone.
    for (SequenceHandle* h : {&lineSequence, &menuSequence})
        if (*h)
            sequencer.Stop(std::exchange(*h, {}));
    active = false;
    phase = Phase::Idle;
    shownOn = nullptr;
    state = ConversationState();
    ui = DialogueUI();
    listeners.clear();
}

// --- helpers ----------------------------------------------------------------------------------

template <class F> void ConversationRunner::Notify(F&& f) {
    // A listener may add or remove listeners: walk a copy, skipping removed ones.
    std::vector<IConversationListener*> copy = listeners;
    if (ui.listener && std::find(copy.begin(), copy.end(), ui.listener) == copy.end())
        copy.push_back(ui.listener);
    for (IConversationListener* l : copy) {
        // Checked before each call, not once up front: an earlier listener may have ended the
        // conversation or removed this one, and the pointer may then be dead.
        bool stillThere =
            l == ui.listener || std::find(listeners.begin(), listeners.end(), l) != listeners.end();
        if (stillThere)
            f(*l);
    }
}

std::string ConversationRunner::Context(const DialogueEntry& entry) const {
    return "conversation " + std::to_string(entry.conversationId) + " entry " +
           std::to_string(entry.id);
}

std::string ConversationRunner::VariableText(std::string_view name) const {
    return LuaToText(lua.GetVariable(name));
}

ISubtitlePanel* ConversationRunner::PanelFor(const DialogueEntry& entry) const {
    const Actor* actor = db.FindActor(entry.actorId);
    return actor && actor->isPlayer ? ui.pcSubtitlePanel : ui.npcSubtitlePanel;
}

int ConversationRunner::CurrentConversationId() const {
    return active && state.entry ? state.entry->conversationId : -1;
}

bool ConversationRunner::IsEntryValid(const DialogueEntry& entry) {
    if (!entry.condition.empty()) {
        // A condition that fails to evaluate counts as false. The validator is asked only after
        // the condition holds.
        LuaConditionResult r = lua.EvaluateCondition(entry.condition, Context(entry));
        if (!r.ok || !r.value)
            return false;
    }
    return !entryValidator || entryValidator(entry);
}

bool ConversationRunner::HasValidEntry(std::string_view title, int entryId) {
    const Conversation* conv = db.FindConversationByTitle(title);
    // A negative id means entry 0, as in StartConversation. Only the entry's links are tested, not
    // its own condition.
    const DialogueEntry* entry = conv ? conv->FindEntry(entryId < 0 ? 0 : entryId) : nullptr;
    if (!entry)
        return false;
    for (const Link& link : entry->links)
        if (const DialogueEntry* to = db.FindEntry(link); to && IsEntryValid(*to))
            return true;
    return false;
}

void ConversationRunner::CollectLinks(const DialogueEntry& from, const DialogueEntry** npc,
                                      std::vector<Response>* pc) {
    auto fill = [this](std::string_view name) { return VariableText(name); };
    // Links are tried in order; the first valid NPC entry wins, while valid replies are all
    // gathered. For valid links A (player), B (NPC), C (NPC), D (player) the result is B with
    // replies A and D. Passing null for one kind leaves it out.
    for (const Link& link : from.links) {
        const DialogueEntry* to = db.FindEntry(link);
        if (!to || !IsEntryValid(*to))
            continue;
        const Actor* actor = db.FindActor(to->actorId);
        if (actor && actor->isPlayer) {
            if (pc)
                pc->push_back(SubtitleBuilder::MakeResponse(db, *to, language, fill));
        } else if (npc && !*npc) {
            *npc = to;
            if (!pc)
                return;
        }
    }
}

// --- starting and stopping ---------------------------------------------------------------------

bool ConversationRunner::StartConversation(std::string_view title,
                                           const ConversationStartOptions& options) {
    const Conversation* conv = db.FindConversationByTitle(title);
    if (!conv) {
        Log::Warning("conversation runner: no conversation titled \"" + std::string(title) + "\"");
        return false;
    }
    int entryId = options.entryId < 0 ? 0 : options.entryId;
    const DialogueEntry* entry = conv->FindEntry(entryId);
    if (!entry) {
        Log::Warning("conversation runner: conversation \"" + conv->title + "\" has no entry " +
                     std::to_string(entryId));
        return false;
    }
    // Ended only after title and entry were found, so a failed start leaves the running
    // conversation untouched.
    if (active)
        End();

    ui = defaultUI;
    if (const DialogueUI* o = options.ui) {
        if (o->npcSubtitlePanel)
            ui.npcSubtitlePanel = o->npcSubtitlePanel;
        if (o->pcSubtitlePanel)
            ui.pcSubtitlePanel = o->pcSubtitlePanel;
        if (o->menuPanel)
            ui.menuPanel = o->menuPanel;
        // Panels left null in the options fall back to the default UI, but the listener is taken
        // as it is, so a null one replaces the default's.
        ui.listener = o->listener;
    }
    info = {conv->id, conv->title, options.actorId, options.conversantId};
    firstEntry = options.firstEntry;
    active = true;
    phase = Phase::Line;
    // Example: t is 6 here; if a listener stops the conversation, End makes the counter 7 and the
    // entry is not entered.
    uint64_t t = ++transitions;
    Notify([&](IConversationListener& l) { l.OnConversationStart(info); });
    if (t != transitions || !active)
        return true; // a listener already moved the conversation on or stopped it
    GoToEntry(*entry);
    return true;
}

void ConversationRunner::StopConversation() {
    if (active)
        End();
}

void ConversationRunner::End() {
    // Raised first, so that methods further up the stack see the change and return.
    ++transitions;
    HideLine();
    // Must run while `phase` is still Menu, since HideMenu hides the panel only then.
    HideMenu();
    if (lineSequence) {
        SequenceHandle h = lineSequence;
        lineSequence = {};
        sequencer.Stop(h);
    }
    active = false;
    phase = Phase::Idle;
    advancePending = false;
    // A copy, because a listener that starts a new conversation overwrites `info` during the walk.
    ConversationInfo ended = info;
    Notify([&](IConversationListener& l) { l.OnConversationEnd(ended); });
    // A listener may have started another conversation; leave its state alone then.
    if (!active) {
        state = ConversationState();
        ui = DialogueUI();
        info = ConversationInfo();
    }
}

// --- lines -------------------------------------------------------------------------------------

void ConversationRunner::GoToEntry(const DialogueEntry& entry) {
    uint64_t t = ++transitions;
    phase = Phase::Line;
    advancePending = false;
    state.entry = &entry;
    state.hasResponseMenu = false;
    state.pcResponses.clear();
    timerRunning = false;
    statuses[StatusKey(entry.conversationId, entry.id)] = EntryStatus::WasDisplayed;
    // Only the first entry of a start, and only the one it was meant for.
    std::optional<FirstEntryOverride> override = std::exchange(firstEntry, std::nullopt);
    // The override is used up even when it does not match: one meant for entry 5 is dropped if the
    // conversation starts at entry 0, and cannot surface later.
    if (override && override->entry != Link{entry.conversationId, entry.id})
        override.reset();

    // The script runs before the subtitle is built, so variables it sets already show in the text.
    if (!entry.script.empty() && !(override && override->skipScript)) {
        lua.RunScript(entry.script, Context(entry)); // failures are logged by the environment
        if (t != transitions)
            return;
    }
    SubtitleBuilder::Build(
        db, entry, language, false, state.subtitle,
        [this](std::string_view name) { return VariableText(name); }, &actorNames);
    if (override)
        state.subtitle.sequence = override->sequence;
    Notify([&](IConversationListener& l) { l.OnConversationLine(state.subtitle); });
    if (t != transitions)
        return;
    // Entries without speaker and text (START, pass-through nodes) show nothing.
    bool shows = entry.HasActor() || !state.subtitle.formattedText.text.empty();
    if (ISubtitlePanel* panel = shows ? PanelFor(entry) : nullptr) {
        // Noted before the call, so that if ShowSubtitle leads to a stop, HideLine finds the panel
        // to hide.
        shownOn = panel;
        panel->ShowSubtitle(state.subtitle);
        if (t != transitions)
            return;
    }
    // The sequence as it was when the line was built (or the start's override of it).
    const std::string& seq =
        state.subtitle.sequence.empty() ? defaultSequence : state.subtitle.sequence;
    // A stopped sequence or one from an earlier line must not finish this line, hence the checks
    // of reason and handle.
    lineSequence = sequencer.Play(seq, Context(entry), [this](const SequenceEnd& end) {
        if (end.reason == SequenceEndReason::Finished && active && phase == Phase::Line &&
            end.handle == lineSequence)
            LineDone();
    });
}

void ConversationRunner::ContinueLine() {
    if (!active || phase != Phase::Line)
        return;
    if (lineSequence) {
        SequenceHandle h = lineSequence;
        lineSequence = {};
        sequencer.Stop(h); // reported as Stopped, which the line ignores
    }
    LineDone();
}

void ConversationRunner::HideLine() {
    // Emptied before the call, so a panel gets one hide per show, and lines that showed nothing
    // hide nothing.
    if (ISubtitlePanel* panel = std::exchange(shownOn, nullptr))
        panel->HideSubtitle(state.subtitle);
}

void ConversationRunner::LineDone() {
    // Moving on waits for the runner's Update: a line lasts at least until then, and a long
    // chain of lines without sequences runs one per frame instead of recursing.
    lineSequence = {};
    advancePending = true;
}

void ConversationRunner::Advance() {
    advancePending = false;
    uint64_t t = ++transitions;
    HideLine();
    if (t != transitions)
        return;
    const DialogueEntry* from = state.entry;
    const DialogueEntry* npc = nullptr;
    std::vector<Response> pc;
    CollectLinks(*from, &npc, &pc);
    if (t != transitions)
        return; // a condition's function moved the conversation
    // An NPC line takes precedence over replies valid at the same time; the menu appears only when
    // no NPC entry holds.
    if (npc)
        GoToEntry(*npc);
    else if (!pc.empty())
        ShowMenu(std::move(pc));
    else
        End();
}

// --- reply menu --------------------------------------------------------------------------------

void ConversationRunner::ShowMenu(std::vector<Response> responses) {
    uint64_t t = ++transitions;
    phase = Phase::Menu;
    state.hasResponseMenu = true;
    state.pcResponses = std::move(responses);
    // try_emplace keeps an existing status, so a reply already displayed does not fall back to
    // WasOffered.
    for (const Response& r : state.pcResponses)
        statuses.try_emplace(StatusKey(r.destination.conversationId, r.destination.entryId),
                             EntryStatus::WasOffered);
    timeLeft = responseTimeout;
    // A timeout of zero or less means no limit.
    timerRunning = responseTimeout > 0;
    // The limit counts from the next frame, even when the menu appears within a frame.
    menuFrame = GetEngine().Time().frameCount;
    Notify([&](IConversationListener& l) { l.OnConversationResponseMenu(state.pcResponses); });
    if (t != transitions)
        return;
    if (ui.menuPanel) {
        ui.menuPanel->ShowResponses(state.subtitle, state.pcResponses, responseTimeout);
        if (t != transitions)
            return;
    } else {
        Log::Warning("conversation runner: no menu panel for the replies of " +
                     Context(*state.entry));
    }
    if (!state.entry->responseMenuSequence.empty())
        menuSequence = sequencer.Play(state.entry->responseMenuSequence,
                                      Context(*state.entry) + " reply menu");
}

void ConversationRunner::HideMenu() {
    if (menuSequence) {
        SequenceHandle h = menuSequence;
        menuSequence = {};
        sequencer.Stop(h);
    }
    timerRunning = false;
    if (phase == Phase::Menu && ui.menuPanel)
        ui.menuPanel->HideResponses();
}

bool ConversationRunner::ChooseResponse(const Response& response) {
    if (!active || phase != Phase::Menu)
        return false;
    // Matched by destination against the current replies, so a Response kept from before
    // UpdateResponses is refused once its entry is no longer offered.
    auto it =
        std::find_if(state.pcResponses.begin(), state.pcResponses.end(),
                     [&](const Response& r) { return r.destination == response.destination; });
    if (it == state.pcResponses.end())
        return false;
    const DialogueEntry* to = db.FindEntry(it->destination);
    if (!to)
        return false;
    // Raised before hiding, so a ShowMenu still on the stack, whose panel or listener made this
    // choice, returns instead of carrying on with the old menu.
    ++transitions;
    HideMenu();
    GoToEntry(*to);
    return true;
}

bool ConversationRunner::ChooseResponse(size_t index) {
    if (!active || phase != Phase::Menu || index >= state.pcResponses.size())
        return false;
    Response chosen = state.pcResponses[index];
    return ChooseResponse(chosen);
}

void ConversationRunner::UpdateResponses() {
    if (!active || phase != Phase::Menu)
        return;
    std::vector<Response> pc;
    uint64_t t = transitions;
    // No NPC entry is asked for, so one that became valid meanwhile does not interrupt the open
    // menu.
    CollectLinks(*state.entry, nullptr, &pc);
    if (t != transitions)
        return;
    // Texts are compared too, since a variable may have changed the wording of a reply that is
    // still offered; an unchanged list leaves the panel alone.
    bool same =
        pc.size() == state.pcResponses.size() &&
        std::equal(pc.begin(), pc.end(), state.pcResponses.begin(),
                   [](const Response& a, const Response& b) {
                       return a.destination == b.destination && a.formattedText == b.formattedText;
                   });
    if (same)
        return;
    state.pcResponses = std::move(pc);
    if (ui.menuPanel)
        ui.menuPanel->HideResponses();
    if (t != transitions || state.pcResponses.empty())
        return; // no reply holds now: the menu stays hidden until one does
    Notify([&](IConversationListener& l) { l.OnConversationResponseMenu(state.pcResponses); });
    if (t != transitions)
        return;
    // Passes the time left, not the full limit: with 4 of 10 seconds used, the panel gets 6.
    if (ui.menuPanel)
        ui.menuPanel->ShowResponses(state.subtitle, state.pcResponses, timeLeft);
}

void ConversationRunner::SetResponseTimeoutAction(ResponseTimeoutAction action,
                                                  std::string handlerName) {
    timeoutAction = action;
    timeoutHandler = std::move(handlerName);
}

void ConversationRunner::RegisterHandler(const std::string& name, Handler handler) {
    handlers[name] = std::move(handler);
}

void ConversationRunner::UnregisterHandler(const std::string& name) {
    handlers.erase(name);
}

void ConversationRunner::ResponseTimedOut() {
    // Cleared first, so the action runs once per menu; if it chooses nothing, the menu stays open
    // without a limit.
    timerRunning = false;
    switch (timeoutAction) {
    case ResponseTimeoutAction::ChooseFirstResponse:
        ChooseResponse(size_t{0});
        return;
    case ResponseTimeoutAction::ChooseLastResponse:
        // UpdateResponses may have emptied the list, and size() - 1 would then wrap around.
        if (!state.pcResponses.empty())
            ChooseResponse(state.pcResponses.size() - 1);
        return;
    case ResponseTimeoutAction::Custom:
        break;
    }
    auto it = handlers.find(timeoutHandler);
    if (it == handlers.end() || !it->second) {
        Log::Warning("conversation runner: no handler \"" + timeoutHandler +
                     "\" for the reply menu's time limit");
        return;
    }
    Handler h = it->second; // the handler may unregister itself
    h();
}

void ConversationRunner::Update() {
    if (active && phase == Phase::Line && advancePending)
        Advance();
    // Advance may have just opened a menu, so the phase is tested afresh; the frame test below
    // then keeps this frame's deltaTime off its limit.
    if (!active || phase != Phase::Menu || !timerRunning)
        return;
    if (GetEngine().Time().frameCount == menuFrame)
        return;
    timeLeft -= GetEngine().Time().deltaTime;
    // The small margin absorbs rounding: ten steps of 0.1 taken from 1.0 in doubles leave about
    // 1.4e-16, which counts as elapsed.
    if (timeLeft <= 1e-9)
        ResponseTimedOut();
}

// --- listeners and state -----------------------------------------------------------------------

void ConversationRunner::AddListener(IConversationListener* listener) {
    // Null and duplicates are ignored, so Notify can call each pointer and tells it once.
    // Listeners must be removed before they are destroyed.
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ConversationRunner::RemoveListener(IConversationListener* listener) {
    std::erase(listeners, listener);
}

EntryStatus ConversationRunner::GetEntryStatus(int conversationId, int entryId) const {
    auto it = statuses.find(StatusKey(conversationId, entryId));
    return it == statuses.end() ? EntryStatus::Untouched : it->second;
}

void ConversationRunner::ResetDatabaseState() {
    // Does not end a running conversation; call StopConversation first if it should not go on with
    // reset variables.
    statuses.clear();
    actorNames.clear();
    lua.ResetVariables();
    db.ResetState();
}

} // namespace plat
