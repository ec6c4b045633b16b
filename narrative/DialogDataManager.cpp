#include "narrative/DialogDataManager.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogVariables.h"
#include "narrative/DialogueSystem.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "narrative/StorySaveKeys.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

#include <algorithm>

namespace ghostline {

namespace {

// The number of a story post's title, "^s(\d+)" with case ignored; -1 when it is not one.
long long StoryPostNumber(const std::string& title) {
    if (title.size() < 2 || (title[0] != 's' && title[0] != 'S'))
        return -1;
    long long n = 0;
    size_t i = 1;
    for (; i < title.size() && title[i] >= '0' && title[i] <= '9' && i < 19; ++i)
        n = n * 10 + (title[i] - '0');
    return i == 1 ? -1 : n;
}

std::string FormatKey(const std::string& format, int id) {
    std::string key = format;
    if (size_t at = key.find("{0}"); at != std::string::npos)
        key.replace(at, 3, std::to_string(id));
    return key;
}

const std::string kNoKey;

// A saved history with the entries the content no longer has (or never had) left out: the
// walks and the bubbles look every id up in the conversation.
std::vector<int32_t> SoundHistory(const plat::Conversation& c, const std::string& key,
                                  std::vector<int32_t> history) {
    std::erase_if(history, [&](int32_t id) {
        if (c.FindEntry(id))
            return false;
        plat::Log::Error("save key \"" + key + "\": entry " + std::to_string(id) +
                         " is not in conversation " + std::to_string(c.id) + "; left out");
        return true;
    });
    return history;
}

} // namespace

const plat::ConversationDatabase& DialogDataManager::Db() const {
    return DialogueSystem::Instance().Database();
}

// --- queries and small operations ---------------------------------------------------------

const std::string& DialogDataManager::GetConversationKey(int conversationID) const {
    auto it = conversationESKey.find(conversationID);
    return it == conversationESKey.end() ? kNoKey : it->second;
}

std::vector<int32_t>& DialogDataManager::GetDialogHistory(int conversationID) {
    static std::vector<int32_t> none;
    if (std::vector<int32_t>** known = historyOf.Find(conversationID))
        return **known;
    auto key = conversationESKey.find(conversationID);
    if (key == conversationESKey.end()) {
        none.clear(); // a caller may have appended to it
        return none;
    }
    std::vector<int32_t>& history = conversationDialogListMap[key->second];
    historyOf[conversationID] = &history;
    return history;
}

void DialogDataManager::SaveDialogHistory(const std::string& key, std::vector<int32_t> history) {
    conversationDialogListMap[key] = std::move(history);
}

std::string DialogDataManager::GetLatestTimeKey(const std::string& conversationKey) {
    return conversationKey + LatestTimeSuffix;
}

std::string DialogDataManager::GetPostTimeKey(const std::string& conversationKey) {
    return conversationKey + PostTimeSuffix;
}

void DialogDataManager::UpdateConversationTimeInfo(int conversationID, int /*offsetInSecs*/) {
    const std::string& key = GetConversationKey(conversationID);
    if (!key.empty())
        conversationLatestTimeMap[key] =
            TimeManager::GetBaseTimeDiffInSecs(TimeManager::CurrentTime());
}

plat::DateTime DialogDataManager::GetLatestTime(int conversationID) const {
    auto it = conversationLatestTimeMap.find(GetConversationKey(conversationID));
    if (it == conversationLatestTimeMap.end())
        return TimeManager::CurrentTime();
    return TimeManager::GetTimeBasedOnTimeDiff(it->second);
}

void DialogDataManager::ReadAllNotificationMsg() {
    for (NotificationMessage& m : notificationMsgList.msgList)
        m.SetHasRead(true);
    events.notificationsRead.Raise();
}

void DialogDataManager::SetNotificationRead(size_t index) {
    notificationMsgList.SetHasRead(index);
}

void DialogDataManager::UseCurrentLanguage() {
    DialogueSystem& dialogue = DialogueSystem::Instance();
    dialogue.UseCurrentLanguage();
    std::string text = dialogue.Localization().Translate(TypingTextTerm);
    for (size_t i = 0; i < msgTypingTxts.size(); ++i) {
        text += '.';
        msgTypingTxts[i] = text;
    }
}

void DialogDataManager::HideResponses() {
    if (currentWindow != Window::None)
        events.responsesHidden.Raise(currentWindowConversationID);
}

int DialogDataManager::CurrentConversationID() const {
    return dialogTrigger ? dialogTrigger->conversationID : -1;
}

std::string DialogDataManager::ActorDisplayName(int actorID) const {
    return DialogSysUtility::GetActorNameByActorID(Db(), actorID);
}

double DialogDataManager::Random() {
    if (randomSource)
        return randomSource();
    static uint64_t state = 0x9E3779B97F4A7C15ull;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return double(state >> 11) / double(1ull << 53);
}

// --- start ---------------------------------------------------------------------------------

void DialogDataManager::Init() {
    if (isInited)
        return;
    DialogueSystem& dialogue = DialogueSystem::Instance();
    const plat::ConversationDatabase& db = dialogue.Database();
    ESCacheMgr& cache = ESCacheMgr::Instance();
    CharacterManager& characters = CharacterManager::Instance();

    privateMsgDialogValidationFunc = nullptr;
    characters.SetEnabled(true);
    characters.ReorderBasedOnSavedOrder();

    conversationESKey.clear();
    conversationDialogListMap.clear();
    historyOf.Clear();
    conversationLatestTimeMap.clear();
    postTimeMap.clear();
    allPostIDs.clear();
    notificationMsgList = NotificationMsgList();
    notificationMsgList.maxCount = 10;
    notificationMsgList.events = &events;

    std::vector<std::pair<long long, int>> posts;
    for (const plat::Conversation& c : db.Conversations()) {
        if (long long n = StoryPostNumber(c.title); n >= 0)
            posts.emplace_back(n, c.id);
        if (conversationESKey.count(c.id)) {
            plat::Log::Error("conversation key collided. This should not happen");
            return;
        }
        std::string key = FormatKey(esKeyFormat, c.id);
        conversationESKey[c.id] = key;
        std::vector<int32_t>& history = conversationDialogListMap[key];
        history = cache.Load<std::vector<int32_t>>(key, {});
        GoOnFromExistingEntry(c, history);
        history = SoundHistory(c, key, std::move(history));
        if (std::string k = GetLatestTimeKey(key); cache.KeyExists(k))
            conversationLatestTimeMap[key] = cache.Load<int32_t>(k);
        if (std::string k = GetPostTimeKey(key); cache.KeyExists(k))
            postTimeMap[key] = cache.Load<int32_t>(k);
    }
    std::stable_sort(posts.begin(), posts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [n, id] : posts)
        allPostIDs.push_back(id);

    for (const plat::Variable& v : db.Variables())
        if (cache.KeyExists(v.name))
            dialogue.Lua().SetVariable(v.name, cache.Load<plat::DynValue>(v.name));

    ApplyPlayerProfile();

    postOrder = cache.Load<std::vector<int32_t>>(postOrderKey, {});
    publishedPosts = std::set<int>(postOrder.begin(), postOrder.end());
    postListsStale = true;
    for (int id : postOrder)
        events.postAdded.Raise(-1, id);

    charUpdateBuf.clear();
    if (characters.charDataCollection)
        for (CharacterData* c : characters.charDataCollection->charDataList) {
            charUpdateBuf.push_back(c);
            c->unreadMsgNum = cache.Load<int32_t>(c->unreadMsgNumKey, 0);
            if (c->unreadMsgNum < 0) {
                plat::Log::Error("save key \"" + c->unreadMsgNumKey +
                                 "\" holds an unread count of " + std::to_string(c->unreadMsgNum) +
                                 "; read as 0");
                c->unreadMsgNum = 0;
            }
        }

    notificationMsgList.LoadFromStorage();
    events.started.Raise();

    // The map lists the story has reached (story functions; nothing happens without them).
    FunctionsManager& story = FunctionsManager::Instance();
    plat::LuaEnvironment& lua = dialogue.Lua();
    auto isTrue = [&](const char* name) { return lua.GetVariable(name) == plat::DynValue(true); };
    if (isTrue(DialogVariables::eyeOpen)) {
        story.SendToManager(StoryOperations::SetUpdateEntry, {"showSchool"});
        story.SendToManager(StoryOperations::UpdateSchoolListIfNeeded);
    }
    if (isTrue(DialogVariables::isMP1130Done) && !isTrue(DialogVariables::announcePhoto)) {
        story.SendToManager(StoryOperations::SetUpdateEntry, {"showLibrary"});
        story.SendToManager(StoryOperations::GetListOfLibrary);
    } else if (cache.KeyExists(StorySaveKeys::LibraryLocations)) {
        story.SendToManager(StoryOperations::LoadListOfLibrary);
    }

    if (!listening) {
        dialogue.Runner().AddListener(this);
        listening = true;
    }
    StartRoutine(UpdateAllDialogRoutineTag, plat::TagRule::Replace, UpdateAllDialogsRoutine());
    isInited = true;
}

// A history saved with an older content may end in entries the content no longer has; the
// walks would find nothing after them and the chat would stall. Those trailing ids are dropped,
// so that the conversation goes on from the latest entry that still exists (from its start
// entry when none does). Entries missing further back are harmless: the replay skips them.
void DialogDataManager::GoOnFromExistingEntry(const plat::Conversation& conversation,
                                              std::vector<int32_t>& history) {
    size_t keep = history.size();
    while (keep > 0 && !conversation.FindEntry(history[keep - 1]))
        --keep;
    if (keep == history.size())
        return;
    plat::Log::Error(
        "conversation " + std::to_string(conversation.id) + ": the saved history ends at entry " +
        std::to_string(history.back()) + ", which the content does not have; going on from " +
        (keep > 0 ? "entry " + std::to_string(history[keep - 1]) : std::string("the start entry")));
    history.resize(keep);
}

// The player's name, portrait and language as saved; at the start and after a reset.
void DialogDataManager::ApplyPlayerProfile() {
    DialogueSystem& dialogue = DialogueSystem::Instance();
    ESCacheMgr& cache = ESCacheMgr::Instance();
    if (cache.ImageExists(AppDataManager::PlayerPortraitKey))
        if (auto portrait = cache.LoadImage(AppDataManager::PlayerPortraitKey))
            CharacterManager::Instance().UpdateSprite(
                AppDataManager::playerID, std::make_shared<plat::Image>(std::move(*portrait)));
    if (cache.KeyExists(AppDataManager::PlayerNameKey)) {
        std::string name = cache.Load<std::string>(AppDataManager::PlayerNameKey);
        // Shown for the player in every line; the content's actor stays as loaded.
        dialogue.Runner().SetActorDisplayName(AppDataManager::playerID, name);
        dialogue.Lua().SetVariable(DialogVariables::playerName, name);
    }
    if (cache.KeyExists(AppDataManager::PlayerLanguageKey))
        dialogue.Localization().SetCurrentLanguage(
            cache.Load<std::string>(AppDataManager::PlayerLanguageKey));
    UseCurrentLanguage();
}

// --- saving --------------------------------------------------------------------------------

void DialogDataManager::SaveData() {
    Save(/*throttled=*/true);
}

void DialogDataManager::SaveDataNow() {
    Save(/*throttled=*/false);
}

void DialogDataManager::Save(bool throttled) {
    if (!isInited)
        return;
    const double now = GetEngine().Time().unscaledTime;
    if (throttled && saveTime > 0 && now - saveTime < 3)
        return; // saves closer than 3 s apart are dropped
    saveTime = now;
    DialogueSystem& dialogue = DialogueSystem::Instance();
    ESCacheMgr& cache = ESCacheMgr::Instance();
    for (const plat::Variable& v : dialogue.Database().Variables())
        cache.Save(v.name, dialogue.Lua().GetVariable(v.name));
    if (!postOrder.empty())
        cache.Save(postOrderKey, postOrder);
    for (const auto& [key, history] : conversationDialogListMap) {
        cache.Save(key, history);
        if (auto it = postTimeMap.find(key); it != postTimeMap.end())
            cache.Save(GetPostTimeKey(key), it->second);
        if (auto it = conversationLatestTimeMap.find(key); it != conversationLatestTimeMap.end())
            cache.Save(GetLatestTimeKey(key), it->second);
    }
    notificationMsgList.SaveToStorage();
    CharacterManager::Instance().SaveData();
    cache.SyncToStorage();
}

// Pausing and quitting are the last chances to write (the system may end a paused app without
// a word): a save dropped here would lose what the player saw in the last seconds, so neither
// is held to the 3-second rule.
void DialogDataManager::OnApplicationPause(bool paused) {
    if (paused)
        Save(/*throttled=*/false);
}

void DialogDataManager::OnApplicationQuit() {
    Save(/*throttled=*/false);
}

// The trigger's pending first-entry override is left alone: the content was never changed, and
// in a scene unload the trigger may be gone before the store.
void DialogDataManager::OnDisable() {
    passHandle.Stop();
    GetEngine().Routines().StopTag(UpdateAllDialogRoutineTag);
}

// The runner outlives the phone's scene (the player goes into a 3D scene and comes back to a
// new store); it must not keep telling a store that is gone.
void DialogDataManager::OnDestroy() {
    if (listening)
        if (DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly())
            dialogue->Runner().RemoveListener(this);
    listening = false;
    SceneSingleton::OnDestroy();
}

} // namespace ghostline
