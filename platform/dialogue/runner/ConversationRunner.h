// The conversation runner: plays one conversation of the database at a time, line by line.
//
//     GameObject& mgr = engine.CreateObject("DialogueManager");
//     auto& seq = mgr.AddComponent<plat::SequencerComponent>();
//     auto& runner = mgr.AddComponent<plat::ConversationRunner>(db, lua, seq.Get());
//     runner.SetDefaultUI({&npcPanel, &pcPanel, &menuPanel});
//     runner.StartConversation("Mary", {.entryId = 12});
//
// Going to an entry: its Lua script runs, listeners get OnConversationLine, the panel of its
// speaker (player or not) shows it, and its sequence plays. When the sequence ends, or a
// Continue() in it asks to move on, the runner moves on in its next Update (so a line lasts at
// least until then, and lines without sequences pass one per frame instead of recursing).
// Moving on evaluates the entry's links in order: an entry passes when its Lua condition holds
// (an empty one holds) and the entry test, if set, accepts it. The first passing non-player
// entry is gone to next; otherwise the passing player entries form the reply menu (listeners
// get OnConversationResponseMenu, the menu panel shows it); with none the conversation ends
// (OnConversationEnd). Links are evaluated when the line is done, so that what the line's
// sequence changed (variables a story function wrote before its message came) counts.
//
// A reply menu may have a time limit. When it runs out the runner chooses the first reply,
// the last, or calls the handler registered under a name (the game's is
// "OnConversationTimeout"), by the timeout action.
//
// Starting a conversation while one runs stops the running one first. The sequencer and the
// Lua environment must outlive the runner. Destroying the runner stops its sequences without
// telling panels or listeners (in a scene unload they may be gone already). Everything runs on the
// main thread; the runner drives itself from the sequencer's end and continue events and its own
// Update (the menu's time limit, in scaled game time).
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/dialogue/runner/DialoguePanels.h"
#include "platform/dialogue/runner/Subtitle.h"
#include "platform/dialogue/sequencer/Sequencer.h"
#include "platform/engine/Component.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

enum class ResponseTimeoutAction { ChooseFirstResponse, ChooseLastResponse, Custom };

// What the runner has done with an entry since the start or the last reset.
enum class EntryStatus { Untouched, WasOffered, WasDisplayed };

// A start's own way of playing its first entry, the entry itself staying as the content has
// it: a chat reopened on its latest line shows that line again without playing its effects
// twice.
struct FirstEntryOverride {
    Link entry;              // the entry it is for; any other first entry plays as it is
    std::string sequence;    // plays instead of the entry's sequence
    bool skipScript = false; // the entry's script has run already
};

struct ConversationStartOptions {
    int entryId = 0;        // negative means 0 (the START entry)
    int actorId = kNoActor; // the participants, for listeners; kNoActor when none
    int conversantId = kNoActor;
    const DialogueUI* ui = nullptr; // a window override for this conversation
    std::optional<FirstEntryOverride> firstEntry = std::nullopt;
};

// Where the running conversation stands.
struct ConversationState {
    const DialogueEntry* entry = nullptr; // the current line
    Subtitle subtitle;                    // its line record
    bool hasResponseMenu = false;         // a reply menu waits for the player
    std::vector<Response> pcResponses;    // the replies offered, in link order
};

class ConversationRunner : public Component {
public:
    using EntryValidator = std::function<bool(const DialogueEntry&)>;
    using Handler = std::function<void()>;

    static constexpr const char* kDefaultTimeoutHandler = "OnConversationTimeout";

    // Records the database's variables as the Lua environment's initial values and resets the
    // variables to them (so saved values are loaded after the runner exists).
    ConversationRunner(ConversationDatabase& database, LuaEnvironment& lua, Sequencer& sequencer);
    ~ConversationRunner() override;

    // --- conversations ---
    // False (and a warning) when the title or the entry does not exist.
    bool StartConversation(std::string_view title, const ConversationStartOptions& options = {});
    void StopConversation();
    bool IsConversationActive() const { return active; }
    // The conversation started (its id stays while links lead into other conversations).
    const ConversationInfo& ActiveConversation() const { return info; }
    // The conversation of the current line, -1 when none runs.
    int CurrentConversationId() const;
    const DialogueEntry* CurrentEntry() const { return active ? state.entry : nullptr; }
    // nullptr when no conversation runs.
    const ConversationState* CurrentState() const { return active ? &state : nullptr; }

    // --- replies ---
    // Follows a reply of the menu on screen; false when there is no menu or it holds no reply
    // to that entry.
    bool ChooseResponse(const Response& response);
    bool ChooseResponse(size_t index);
    // Evaluates the menu's replies again and shows the menu anew when they changed.
    void UpdateResponses();
    // Ends the current line now and moves on, as a Continue() in its sequence does.
    void ContinueLine();

    // --- entry validity ---
    void SetEntryValidator(EntryValidator validator) { entryValidator = std::move(validator); }
    // The entry's condition holds and the entry test accepts it.
    bool IsEntryValid(const DialogueEntry& entry);
    // At least one link of that entry of the conversation leads to a valid entry.
    bool HasValidEntry(std::string_view title, int entryId = 0);

    // --- settings ---
    void SetDefaultUI(const DialogueUI& ui) { defaultUI = ui; }
    const DialogueUI& DefaultUI() const { return defaultUI; }
    void SetResponseTimeout(double seconds) { responseTimeout = seconds > 0 ? seconds : 0; }
    double ResponseTimeout() const { return responseTimeout; }
    void SetResponseTimeoutAction(ResponseTimeoutAction action,
                                  std::string handlerName = kDefaultTimeoutHandler);
    // Named handlers, called by name (the time-limit handler).
    void RegisterHandler(const std::string& name, Handler handler);
    void UnregisterHandler(const std::string& name);
    // The sequence of entries that have none (empty: such a line ends in the next frame).
    void SetDefaultSequence(std::string sequence) { defaultSequence = std::move(sequence); }
    // The language code of the lines' texts; missing texts fall back to the database's default.
    void SetLanguage(std::string languageCode) { language = std::move(languageCode); }
    const std::string& Language() const { return language; }

    // --- listeners ---
    void AddListener(IConversationListener* listener);
    void RemoveListener(IConversationListener* listener);
    bool HasListener(const IConversationListener* listener) const {
        return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    // --- run-time actor names ---
    // The name lines show for an actor instead of its display name in the content (the
    // player's own name); ResetDatabaseState forgets them.
    void SetActorDisplayName(int actorId, std::string name) {
        actorNames[actorId] = std::move(name);
    }
    const ActorNames& ActorDisplayNames() const { return actorNames; }

    // --- database state ---
    // Untouched, offered in a reply menu, or shown as a line.
    EntryStatus GetEntryStatus(int conversationId, int entryId) const;
    // Variables back to the database's initial values, entry statuses and run-time actor names
    // cleared, run-time changes of entries and actors undone. A running conversation keeps
    // running.
    void ResetDatabaseState();

    ConversationDatabase& Database() { return db; }
    LuaEnvironment& Lua() { return lua; }
    Sequencer& GetSequencer() { return sequencer; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    enum class Phase { Idle, Line, Menu };

    void GoToEntry(const DialogueEntry& entry);
    void LineDone();
    void Advance();
    void ShowMenu(std::vector<Response> responses);
    void CollectLinks(const DialogueEntry& from, const DialogueEntry** npc,
                      std::vector<Response>* pc);
    void HideLine();
    void HideMenu();
    void End();
    void ResponseTimedOut();
    ISubtitlePanel* PanelFor(const DialogueEntry& entry) const;
    std::string Context(const DialogueEntry& entry) const;
    std::string VariableText(std::string_view name) const;
    template <class F> void Notify(F&& f);

    ConversationDatabase& db;
    LuaEnvironment& lua;
    Sequencer& sequencer;
    int continueListenerId = 0;

    DialogueUI defaultUI;
    DialogueUI ui; // of the running conversation
    EntryValidator entryValidator;
    std::vector<IConversationListener*> listeners;
    std::map<std::string, Handler, std::less<>> handlers;
    ResponseTimeoutAction timeoutAction = ResponseTimeoutAction::ChooseFirstResponse;
    std::string timeoutHandler = kDefaultTimeoutHandler;
    double responseTimeout = 0;
    std::string defaultSequence;
    std::string language;

    bool active = false;
    Phase phase = Phase::Idle;
    ConversationInfo info;
    ConversationState state;
    ISubtitlePanel* shownOn = nullptr; // the panel showing the current line
    SequenceHandle lineSequence;
    SequenceHandle menuSequence;
    double timeLeft = 0;
    bool timerRunning = false;
    uint64_t menuFrame = 0;                             // the frame the menu appeared in
    bool advancePending = false;                        // the line is done; Update moves on
    std::unordered_map<uint64_t, EntryStatus> statuses; // by (conversation, entry)
    ActorNames actorNames;
    std::optional<FirstEntryOverride> firstEntry; // of the start being made
    uint64_t transitions = 0; // counts moves, so callbacks can tell the state changed under them
};

} // namespace plat
