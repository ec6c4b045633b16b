// The dialogue store: every conversation's history (the entries the player has seen), when
// each conversation last moved and each post was published, the published posts and their
// order, and the notification records. It loads them at the story's start, advances every
// conversation in a pass every few seconds, hands histories to the chat windows to replay,
// and saves everything back. It knows no page: what happens is announced in `events`
// (DialogStoreEvents.h) and the pages listen.
//
// Its operations are spread over files by concern:
//   DialogDataManager.cpp          keys, start, saving, small queries
//   DialogDataManagerMessages.cpp  the update loop, private messages, opening chats
//   DialogDataManagerForum.cpp     forum posts and their comment trickle
//   DialogDataManagerReset.cpp     the game reset and data deletion
#pragma once

#include "foundation/SceneSingleton.h"
#include "narrative/CharacterData.h"
#include "narrative/DialogStoreEvents.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/NotificationMsgList.h"
#include "platform/core/Event.h"
#include "platform/core/IdMap.h"
#include "platform/dialogue/runner/DialoguePanels.h"
#include "platform/time/DateTime.h"

#include <array>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ghostline {

class SimpleDialogSystemTrigger;

class DialogDataManager : public SceneSingleton<DialogDataManager>,
                          public plat::IConversationListener {
public:
    static constexpr const char* postOrderKey = StorySaveKeys::PostOrder;
    static constexpr const char* UpdateAllDialogRoutineTag = "UpdateAllDialogRoutine";
    static constexpr const char* InsertMsgRoutineTag = "insertMsg";
    static constexpr const char* LatestTimeSuffix = "_LatestTime";
    static constexpr const char* PostTimeSuffix = "_PostTime";
    static constexpr const char* TypingTextTerm = "ZAVForum/MsgEnteringLabel";

    // --- settings (scene values) ---
    std::string esKeyFormat = "dialog_{0}";
    int numLoadedMsgInPrivateMsg = 19;
    double dialogUpdatePeriod = 3;
    uint32_t typingFontColor = 0x9A9A9AFF;
    std::string defReplaceSeq = "Delay(0)";
    SimpleDialogSystemTrigger* dialogTrigger = nullptr;
    const plat::DialogueUI* messagerOverrideDialogUI = nullptr;
    const plat::DialogueUI* postOverrideDialogUI = nullptr;
    std::vector<plat::GameObject*> hideWhileResetElems;
    // A uniform number in [0, 1) for the comment trickle; tests make it exact.
    std::function<double()> randomSource;

    // --- announcements (the pages listen) ---
    DialogStoreEvents events;
    plat::Event<> OnMessagerDialogDataLoaded;
    plat::Event<> OnPostDialogDataLoaded;

    // --- run-time state, read-only ---
    bool IsInited() const { return isInited; }
    bool IsResetting() const { return isResetting; }
    // Update passes run to their end (tools and tests wait on it).
    uint64_t CompletedPasses() const { return completedPasses; }
    const std::vector<NotificationMessage>& Notifications() const {
        return notificationMsgList.msgList;
    }
    // The story posts in their number order, published or not.
    const std::vector<int>& AllPostIDs() const { return allPostIDs; }
    const std::set<int>& PublishedPosts() const { return publishedPosts; }
    bool IsPublished(int conversationID) const { return publishedPosts.count(conversationID) > 0; }
    // The forum's order, top first.
    const std::vector<int32_t>& PostOrder() const { return postOrder; }
    // Histories, last-move times and post times by conversation key.
    const std::unordered_map<std::string, std::vector<int32_t>>& Histories() const {
        return conversationDialogListMap;
    }
    const std::unordered_map<std::string, int32_t>& LatestTimes() const {
        return conversationLatestTimeMap;
    }
    const std::unordered_map<std::string, int32_t>& PostTimes() const { return postTimeMap; }

    // --- queries and small operations ---
    int CurrentConversationID() const;
    const std::string& GetConversationKey(int conversationID) const;
    // The live history (an empty list for an unknown conversation).
    std::vector<int32_t>& GetDialogHistory(int conversationID);
    void SaveDialogHistory(const std::string& key, std::vector<int32_t> history);
    static std::string GetLatestTimeKey(const std::string& conversationKey);
    static std::string GetPostTimeKey(const std::string& conversationKey);
    void UpdateConversationTimeInfo(int conversationID, int offsetInSecs = 0);
    plat::DateTime GetLatestTime(int conversationID) const;
    void ReadAllNotificationMsg();
    // Marks the record at `index` (oldest first) read.
    void SetNotificationRead(size_t index);
    void UseCurrentLanguage();
    void HideResponses();
    void OpenURL(const std::string& url);
    void Init();
    void SaveData();
    // Saves now, even within 3 s of the last save (pausing, quitting, the reset).
    void SaveDataNow();

    // --- private messages and the update loop ---
    plat::Routine UpdateAllDialogsRoutine();
    plat::Routine UpdateAllDialogs();
    void RescheduleDialogUpdate();
    void UpdateCharacterDialog(CharacterData& charData);
    void OnConversationTimeout();
    void OnConversationLine(const plat::Subtitle& subtitle) override;
    void LoadDialog(int conversationID);
    void LoadMessagerDialog(int conversationID);
    void LoadOlderMessagerMsg();
    // The chat reopens on its latest line: the next start plays it with its reopen sequence.
    void SetLatestDialogEntrySequence(const plat::DialogueEntry& latestEntry);
    // The handle stops the animation; the bubble then shows its own line again.
    plat::RoutineHandle NPCInsertMsg(std::function<void()> cb, int numSteps);
    void SetStartDialogEntry(int conversationID, int dialogEntryID);

    // --- forum ---
    void TestUnPublishedPost();
    void RefreshPostLists();
    void TestAndAddUnpublishedPost(int conversationID);
    void AddNewPost(int conversationID);
    void AddPostTime(int conversationID, int offsetInSecs);
    plat::DateTime GetPostTime(const std::string& conversationKey) const;
    void UpdatePostDialog(int conversationID);
    void MakeRepliedPostAtTop(int conversationID);
    void LoadPostDialog(int conversationID);
    void ReloadPublishedPosts();

    // --- reset ---
    void ResetGame();
    void ResetRoutinePart1();
    plat::Routine ResetRoutinePart2();
    static void DeleteAllSavedData();

protected:
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    enum class Window { None, Messager, PostThread };

    const plat::ConversationDatabase& Db() const;
    std::string ActorDisplayName(int actorID) const;
    void MoveCharacterToTop(int conversationID);
    void PassUnseenEntry(const plat::DialogueEntry& entry);
    void RestoreReplacedSequence();
    void ApplyPlayerProfile();
    static void GoOnFromExistingEntry(const plat::Conversation& conversation,
                                      std::vector<int32_t>& history);
    void AddHistoryLine(ChatHistory& history, int conversationID, int entryID) const;
    double Random();
    void Save(bool throttled);

    std::unordered_map<int, std::string> conversationESKey;
    std::unordered_map<std::string, std::vector<int32_t>> conversationDialogListMap;
    // The histories above by conversation, filled as asked: the passes ask for every
    // conversation every few seconds. The map's nodes stay put, so the pointers hold until
    // the map is cleared (at the start, which clears this too).
    plat::IdMap<std::vector<int32_t>*> historyOf;
    std::unordered_map<std::string, int32_t> conversationLatestTimeMap;
    std::unordered_map<std::string, int32_t> postTimeMap;
    std::vector<int> allPostIDs;
    std::set<int> publishedPosts;
    // Flat copies of the post lists every pass walks, rebuilt only after a post is published
    // or the forum emptied: a pass over hundreds of posts walks vectors, not a tree.
    std::vector<int> publishedList; // publishedPosts, ascending
    std::vector<int> waitingPosts;  // allPostIDs not published yet, in their order
    bool postListsStale = true;
    std::vector<int32_t> postOrder;
    std::vector<CharacterData*> charUpdateBuf;
    NotificationMsgList notificationMsgList;
    DialogEntryValidation privateMsgDialogValidationFunc;
    std::array<std::string, 5> msgTypingTxts;
    bool isInited = false;
    bool isResetting = false;
    double saveTime = -1;
    int saveDataCounter = 0;
    uint64_t completedPasses = 0;
    Window currentWindow = Window::None; // the chat window opened last
    int currentWindowConversationID = -1;
    int curLoadedOldestIndex = 0;
    bool skipNextOne = false;
    plat::RoutineHandle passHandle;
    bool listening = false;
};

} // namespace ghostline
