// Static operations over the conversation database: the two walks that decide which entries a
// conversation can deliver next without the player, the game's custom entry fields, actor
// names, the forum-post test, and line records (subtitles) built from stored entries so that
// histories can be replayed as bubbles.
//
// The walks run for every conversation every few seconds, so they reuse one visited set, one
// stack and one path list, and evaluate conditions through compiled Lua handles kept per
// (conversation, entry): a walk in steady state does not allocate. The results that are lists
// (GetDialogEntryPath, GetAttachedImagePath) and the line record of GetSubtitle are shared
// buffers, valid until the next call of the same operation. Main thread only, not re-entrant.
//
// Lua errors in a condition stop the walk: it answers its neutral value (-1, an empty path,
// false) and LastConditionError() holds the environment's error text until the next walk. The
// environment has logged the error with the entry that holds the faulty text.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/dialogue/runner/ConversationRunner.h"
#include "platform/dialogue/runner/Subtitle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ghostline {

// The dialogue package's entry-validity test; empty: every entry passes.
using DialogEntryValidation = plat::ConversationRunner::EntryValidator;

// The dialogue package objects the operations read. The scene that creates the conversation
// runner binds it (and unbinds before destroying it); while nothing is bound, the engine's
// runner is looked up on each call. Parts may be bound alone (tests, tools): a null runner
// means no conversation runs and texts are in the database's default language.
struct DialogSysUtilityBinding {
    const plat::ConversationDatabase* database = nullptr; // the master database
    plat::LuaEnvironment* lua = nullptr;
    plat::ConversationRunner* runner = nullptr;

    static DialogSysUtilityBinding Of(plat::ConversationRunner& runner) {
        return {&runner.Database(), &runner.Lua(), &runner};
    }
};

class DialogSysUtility {
public:
    // Replaces the binding; compiled conditions of the previous Lua environment are dropped.
    static void Bind(DialogSysUtilityBinding binding);
    static void Unbind();
    static const DialogSysUtilityBinding& Binding();
    // The bound parts, or the engine runner's; null when there is none.
    static const plat::ConversationDatabase* MasterDatabase();
    static plat::LuaEnvironment* Lua();
    static plat::ConversationRunner* Runner();

    // --- custom entry fields ---
    static bool CanDialogBeShown(const plat::DialogueEntry& dialogEntry);
    static float GetVerticalTriggerPos(const plat::DialogueEntry& dialogEntry);
    static bool IsImageFromImageStore(const plat::DialogueEntry& dialogueEntry);
    static const std::vector<std::string>&
    GetAttachedImagePath(const plat::DialogueEntry& dialogueEntry);
    static bool IsPlayerExceptions(const plat::DialogueEntry& entry);
    // The sequence a reopened window plays when it shows the entry again as its latest line
    // ("ReopenSequence"): empty (the caller's default) without the field, or once the variable
    // named by "ReopenSequenceUntil" is true; the entry's own sequence for "Keep"; otherwise
    // the field's text.
    static std::optional<std::string> GetReopenSequence(const plat::DialogueEntry& entry);
    // "FetchDepth" of an entry of the master database (1, logged, for an unknown entry).
    static int GetFetchDepth(int conversationID, int dialogEntryID);

    // --- runner, actors, conversations ---
    static int CurrentActiveConversationID();
    static std::string GetActorName(const plat::ConversationDatabase& db, int conversationID);
    static std::string GetActorName(const plat::ConversationDatabase& db, int conversationID,
                                    int dialogEntryID);
    static std::string GetActorNameByActorID(const plat::ConversationDatabase& db, int actorID);
    static bool CanPostBeShown(const plat::ConversationDatabase& db, int conversationID);
    static bool IsPlayerPost(int conversationID);
    static bool IsPostDialog(int conversationID);

    // --- line records ---
    // With useSubtitleBuf the shared record is filled and returned (no allocation once its
    // strings have grown); otherwise a new record with the same contents. Speaker and listener
    // are filled into the two shared character-info records first, then copied into the line.
    static std::shared_ptr<plat::Subtitle> GetSubtitle(const plat::ConversationDatabase& db,
                                                       const plat::DialogueEntry& dialogEntry,
                                                       bool includeEntryTag, bool useSubtitleBuf);
    static const plat::CharacterInfo& SharedSpeakerInfo();
    static const plat::CharacterInfo& SharedListenerInfo();

    // --- walks ---
    static int TryFetchNextDialogEntry(const DialogEntryValidation& validationFunc,
                                       const plat::ConversationDatabase& db, int conversationID,
                                       int initialDialogEntryID);
    static const std::vector<int>& GetDialogEntryPath(const DialogEntryValidation& validationFunc,
                                                      const plat::ConversationDatabase& db,
                                                      int conversationID, int initialDialogEntryID,
                                                      int depth);
    static void DepthFirstSearch(const DialogEntryValidation& validationFunc,
                                 const plat::ConversationDatabase& db,
                                 const plat::DialogueEntry& start, std::vector<int>& path,
                                 int depth);

    // The Lua error that ended the last walk or condition test, empty when there was none.
    static const std::string& LastConditionError();
    // Whether an entry's condition holds now (an empty one holds), through the cached handle.
    // False with LastConditionError() set on a Lua error; false without an environment.
    static bool ConditionHolds(const plat::DialogueEntry& entry);
};

} // namespace ghostline
