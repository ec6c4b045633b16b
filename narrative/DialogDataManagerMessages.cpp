// The update loop, private-message delivery, and opening a chat.
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "platform/os/OpenUrl.h"

#include <algorithm>

namespace ghostline {

// --- the update loop -----------------------------------------------------------------------

plat::Routine DialogDataManager::UpdateAllDialogsRoutine() {
    for (;;) {
        passHandle = StartRoutine(UpdateAllDialogs());
        co_await plat::WaitRoutine(passHandle);
        co_await plat::WaitForSeconds(dialogUpdatePeriod);
    }
}

plat::Routine DialogDataManager::UpdateAllDialogs() {
    TestUnPublishedPost();
    // Copies: a step may publish posts or reorder characters under the loop.
    RefreshPostLists();
    std::vector<int> posts = publishedList;
    int n = 0;
    for (int id : posts) {
        UpdatePostDialog(id);
        if (++n % 3 == 0)
            co_await plat::WaitFrames(1);
    }
    std::vector<CharacterData*> characters = charUpdateBuf;
    n = 0;
    for (CharacterData* c : characters) {
        UpdateCharacterDialog(*c);
        if (++n % 3 == 0)
            co_await plat::WaitFrames(1);
    }
    // Online status follows the characters' hours; the friend list shows it with the badges.
    CharacterManager::Instance().CheckAllCharacterStatus();
    events.passEnded.Raise();
    ++completedPasses;
}

void DialogDataManager::RescheduleDialogUpdate() {
    passHandle.Stop();
}

void DialogDataManager::UpdateCharacterDialog(CharacterData& charData) {
    const int c = charData.dialogData.ConversationID();
    std::vector<int32_t>& h = GetDialogHistory(c);
    const int last = h.empty() ? -1 : h.back();
    const plat::ConversationDatabase& db = Db();
    const int next =
        DialogSysUtility::TryFetchNextDialogEntry(privateMsgDialogValidationFunc, db, c, last);

    if (c == CurrentConversationID()) {
        if (DialogSysUtility::CurrentActiveConversationID() != -1) {
            OnConversationTimeout();
        } else if (next >= 1) {
            dialogTrigger->initialDialogEntryID = next;
            dialogTrigger->StartConversation();
        }
        return;
    }
    if (next < 1 || charData.unreadMsgNum > 0)
        return; // nothing due, or the player has not read the last batch yet

    const plat::DialogueEntry* nextEntry = db.FindEntry(c, next);
    if (nextEntry && !DialogSysUtility::CanDialogBeShown(*nextEntry)) {
        PassUnseenEntry(*nextEntry);
        return;
    }
    const int depth = DialogSysUtility::GetFetchDepth(c, next);
    h.push_back(next);
    int32_t seen = 1;
    if (depth >= 2) {
        const std::vector<int>& path = DialogSysUtility::GetDialogEntryPath(
            privateMsgDialogValidationFunc, db, c, next, depth);
        h.insert(h.end(), path.begin(), path.end());
        for (int id : path)
            if (const plat::DialogueEntry* e = db.FindEntry(c, id))
                seen += DialogSysUtility::CanDialogBeShown(*e) ? 1 : 0;
    }
    charData.unreadMsgNum += seen; // hidden lines of the batch are passed, not unread
    UpdateConversationTimeInfo(c);
    events.historyGrew.Raise(c);

    const plat::Conversation* conversation = db.FindConversation(c);
    NotificationMessage msg;
    msg.conversationID = c;
    msg.mainActorID = conversation ? conversation->actorId : -1;
    msg.SetContent(NotificationMessage::MessageType::NewMessage,
                   DialogSysUtility::GetActorName(db, c), "", 1);
    notificationMsgList.Add(msg);
    MoveCharacterToTop(c);
}

// An entry the player never sees (hidden by "Display", or without actor but with a script)
// while its chat is closed: recorded, so that the conversation moves past it, and its script
// run now, once, since no window will show it. It is no message: no unread count, no
// notification, no move to the top.
void DialogDataManager::PassUnseenEntry(const plat::DialogueEntry& entry) {
    GetDialogHistory(entry.conversationId).push_back(entry.id);
    events.historyGrew.Raise(entry.conversationId);
    if (!entry.script.empty())
        DialogueSystem::Instance().Lua().RunScript(
            entry.script, "conversation " + std::to_string(entry.conversationId) + " entry " +
                              std::to_string(entry.id));
}

void DialogDataManager::MoveCharacterToTop(int conversationID) {
    events.friendMovedToTop.Raise(conversationID);
    CharacterManager& characters = CharacterManager::Instance();
    if (characters.charDataCollection)
        if (CharacterData* c = characters.charDataCollection->GetCharData(conversationID))
            characters.charDataCollection->SetOrder(*c, 0);
}

void DialogDataManager::OnConversationTimeout() {
    plat::ConversationRunner& runner = DialogueSystem::Instance().Runner();
    const plat::ConversationState* state = runner.CurrentState();
    if (!state || !state->hasResponseMenu)
        return;
    // Copied: following a reply replaces the state's menu.
    std::vector<plat::Response> replies = state->pcResponses;
    for (const plat::Response& r : replies) {
        if (!r.destinationEntry)
            continue;
        if (DialogSysUtility::IsPlayerExceptions(*r.destinationEntry)) {
            runner.ChooseResponse(r);
            return; // the first automatic reply wins
        }
    }
}

void DialogDataManager::OnConversationLine(const plat::Subtitle& subtitle) {
    if (!subtitle.dialogueEntry)
        return;
    const plat::DialogueEntry& e = *subtitle.dialogueEntry;
    if (skipNextOne) {
        skipNextOne = false;
        RestoreReplacedSequence();
        return;
    }
    // The start entry and pass-through nodes are walked through and never recorded.
    if (e.id == 0 || (!e.HasActor() && e.script.empty()))
        return;
    const std::string& key = GetConversationKey(e.conversationId);
    if (key.empty())
        return;
    conversationDialogListMap[key].push_back(e.id);
    events.historyGrew.Raise(e.conversationId);
    // A line the player cannot see is recorded all the same, so that the passes go on after it
    // instead of starting it (and its script) again; it is no message.
    if (!DialogSysUtility::CanDialogBeShown(e))
        return;
    UpdateConversationTimeInfo(e.conversationId);

    const plat::Actor* actor = Db().FindActor(e.actorId);
    const bool byPlayer = actor && actor->isPlayer;
    if (DialogSysUtility::IsPostDialog(e.conversationId)) {
        if (!byPlayer)
            events.soundRequested.Raise(UISound::ReceiveMsg);
        MakeRepliedPostAtTop(e.conversationId);
    } else {
        MoveCharacterToTop(e.conversationId);
    }
    if (byPlayer)
        events.soundRequested.Raise(UISound::SendMsg);
    if (++saveDataCounter >= 30) {
        saveDataCounter = 0;
        SaveData();
    }
}

// --- opening a chat ------------------------------------------------------------------------

void DialogDataManager::LoadDialog(int conversationID) {
    if (DialogSysUtility::IsPostDialog(conversationID))
        LoadPostDialog(conversationID);
    else
        LoadMessagerDialog(conversationID);
}

void DialogDataManager::AddHistoryLine(ChatHistory& history, int conversationID,
                                       int entryID) const {
    const plat::ConversationDatabase& db = Db();
    if (const plat::DialogueEntry* entry = db.FindEntry(conversationID, entryID))
        history.lines.push_back(*DialogSysUtility::GetSubtitle(db, *entry, false, true));
}

void DialogDataManager::LoadMessagerDialog(int conversationID) {
    DialogueSystem::Instance().Runner().SetEntryValidator(privateMsgDialogValidationFunc);
    currentWindow = Window::Messager;
    currentWindowConversationID = conversationID;
    if (!dialogTrigger)
        return;
    dialogTrigger->initialDialogEntryID = -1;
    skipNextOne = false;
    ChatHistory replay;
    replay.conversationID = conversationID;
    replay.title = DialogSysUtility::GetActorName(Db(), conversationID);
    CharacterManager::Instance().SetUnreadMsgNum(conversationID, 0);

    const std::vector<int32_t>& h = GetDialogHistory(conversationID);
    const int n = int(h.size());
    if (n > 0) {
        curLoadedOldestIndex = std::max(0, n - numLoadedMsgInPrivateMsg);
        replay.hasOlder = n - numLoadedMsgInPrivateMsg > 0;
        for (int i = curLoadedOldestIndex; i < n - 1; ++i)
            AddHistoryLine(replay, conversationID, h[i]);
    }
    events.messagerHistoryReady.Raise(replay);
    if (n > 0) {
        dialogTrigger->initialDialogEntryID = h.back();
        if (const plat::DialogueEntry* latest = Db().FindEntry(conversationID, h.back()))
            SetLatestDialogEntrySequence(*latest);
        skipNextOne = true;
    }
    dialogTrigger->overrideDialogueUITrans = messagerOverrideDialogUI;
    dialogTrigger->conversationID = conversationID;
    OnMessagerDialogDataLoaded.Raise();
}

void DialogDataManager::LoadOlderMessagerMsg() {
    if (currentWindow != Window::Messager || currentWindowConversationID <= 0 ||
        curLoadedOldestIndex <= 0)
        return;
    const int id = currentWindowConversationID;
    const std::vector<int32_t>& h = GetDialogHistory(id);
    const int low = std::max(0, curLoadedOldestIndex - numLoadedMsgInPrivateMsg);
    ChatHistory older;
    older.conversationID = id;
    for (int i = low; i < std::min(curLoadedOldestIndex, int(h.size())); ++i)
        AddHistoryLine(older, id, h[i]);
    curLoadedOldestIndex = low;
    older.hasOlder = curLoadedOldestIndex > 0;
    events.olderMessagesLoaded.Raise(older);
}

void DialogDataManager::SetLatestDialogEntrySequence(const plat::DialogueEntry& latestEntry) {
    if (!dialogTrigger)
        return;
    // The entry's own "ReopenSequence" says what plays instead; the default keeps its effects
    // from playing twice. A line the player cannot see had its script run when it was passed.
    // Only this start plays it so: the content keeps the entry as it is.
    dialogTrigger->firstEntryOverride = plat::FirstEntryOverride{
        {latestEntry.conversationId, latestEntry.id},
        DialogSysUtility::GetReopenSequence(latestEntry).value_or(defReplaceSeq),
        !DialogSysUtility::CanDialogBeShown(latestEntry)};
}

void DialogDataManager::RestoreReplacedSequence() {
    if (dialogTrigger)
        dialogTrigger->firstEntryOverride.reset();
}

plat::RoutineHandle DialogDataManager::NPCInsertMsg(std::function<void()> cb, int numSteps) {
    if (!events.typeOnNewestBubble)
        return {};
    TypingRequest request{msgTypingTxts, typingFontColor, numSteps, [this, cb = std::move(cb)] {
                              events.soundRequested.Raise(UISound::ReceiveMsg);
                              if (cb)
                                  cb();
                          }};
    return events.typeOnNewestBubble(std::move(request));
}

void DialogDataManager::SetStartDialogEntry(int conversationID, int dialogEntryID) {
    GetDialogHistory(conversationID).push_back(dialogEntryID);
    events.historyGrew.Raise(conversationID);
    events.friendMovedToTop.Raise(conversationID);
}

void DialogDataManager::OpenURL(const std::string& url) {
    plat::OpenUrl(url);
}

} // namespace ghostline
