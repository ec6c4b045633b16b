/*
 * Builds the friend list from the character collection and keeps its order, unread total and
 * notification sound. Init and ShowAtPrivateMsg make the entries; dataUIMap finds one by the
 * address of its CharacterData, shownEntries holds the same pairs for the unread pass, and
 * listViewRoot gives the display order. RefreshUnreadMsgNotification compares the total with the
 * saved one, then SyncView draws the rows.
 */
#include "phone/FriendListUICtrler.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "phone/UISoundEffectManager.h"
#include "platform/core/Log.h"

#include "platform/ui/ObjectPool.h"

#include <algorithm>

namespace ghostline {

FriendEntryCtrler* FriendListUICtrler::EntryOf(const CharacterData& charData) const {
    auto it = dataUIMap.find(&charData);
    return it == dataUIMap.end() ? nullptr : it->second;
}

void FriendListUICtrler::Init() {
    DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly();
    if (!dialogue || dialogue->Database().Empty()) {
        plat::Log::Error("initial DB is null");
        return;
    }
    // Entries go back to the pool before the map that finds them is cleared. With an empty
    // database the function has already returned and the old list stays.
    for (auto& [data, entry] : dataUIMap)
        pool.Return(*entry);
    dataUIMap.clear();
    shownEntries.clear();
    listViewRoot.clear();
    unreadMsgNumTotal = 0;
    if (charDataCollection) {
        DialogDataManager& store = DialogDataManager::Instance();
        for (CharacterData* c : charDataCollection->charDataList) {
            if (!store.GetDialogHistory(c->dialogData.ConversationID()).empty())
                ShowAtPrivateMsg(*c);
            // Counted for each character, also for one whose empty history gives it no row.
            unreadMsgNumTotal += c->unreadMsgNum;
        }
    }
    RefreshUnreadMsgNotification();
}

void FriendListUICtrler::ShowAtPrivateMsg(CharacterData& charData) {
    // A second call for the same character does nothing, so callers use this to make sure an entry
    // exists and then take EntryOf without a null check.
    if (EntryOf(charData))
        return;
    FriendEntryCtrler& entry = pool.Take();
    listViewRoot.push_back(&entry);
    entry.actorID = charData.actor.ID();
    entry.portraitImg = CharacterManager::Instance().GetCharacterPortrait(charData.actor.ID());
    if (DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly())
        entry.actorName =
            DialogSysUtility::GetActorNameByActorID(dialogue->Database(), charData.actor.ID());
    entry.latestMsg.clear();
    entry.dialogData = charData.dialogData;
    entry.SetUnreadMsgNum(charData.unreadMsgNum);
    entry.status = charData.status;
    entry.active = true;
    // Both must be filled together: EntryOf searches the map, RefreshUI walks the vector.
    dataUIMap[&charData] = &entry;
    shownEntries.emplace_back(&charData, &entry);
    SyncView();
}

void FriendListUICtrler::SetEntryToFirst(int conversationID) {
    if (!charDataCollection)
        return;
    CharacterData* c = charDataCollection->GetCharData(conversationID);
    if (!c)
        return;
    ShowAtPrivateMsg(*c);
    FriendEntryCtrler* entry = EntryOf(*c);
    std::erase(listViewRoot, entry);
    listViewRoot.insert(listViewRoot.begin(), entry);
    RefreshUnreadMsgNotification();
}

void FriendListUICtrler::ListenToStatus(CharacterManager& characters) {
    statusSource = &characters;
    // The listener holds this list's address, so OnDestroy has to unsubscribe it while the manager
    // lives.
    statusSubscription = characters.characterStatusChangeEvent.Subscribe(
        [this](CharacterData& c) { OnCharacterStatusChanged(c); });
}

void FriendListUICtrler::OnDestroy() {
    // The manager is kept across scenes; one that is gone took its listeners with it.
    if (statusSource && CharacterManager::GetInstanceDirectly() == statusSource)
        statusSource->characterStatusChangeEvent.Unsubscribe(statusSubscription);
    statusSource = nullptr;
}

void FriendListUICtrler::OnCharacterStatusChanged(CharacterData& charData) {
    ShowAtPrivateMsg(charData);
    FriendEntryCtrler* entry = EntryOf(charData);
    entry->SetUnreadMsgNum(charData.unreadMsgNum);
    entry->SetStatus(charData.status);
    RefreshUnreadMsgNotification();
}

void FriendListUICtrler::RefreshUI() {
    unreadMsgNumTotal = 0;
    for (auto& [data, entry] : shownEntries) {
        unreadMsgNumTotal += data->unreadMsgNum;
        entry->SetUnreadMsgNum(data->unreadMsgNum);
    }
    RefreshUnreadMsgNotification();
}

void FriendListUICtrler::RefreshOrder() {
    if (!charDataCollection)
        return;
    int i = 0;
    for (CharacterData* c : charDataCollection->charDataList) {
        if (FriendEntryCtrler* entry = EntryOf(*c)) {
            std::erase(listViewRoot, entry);
            // Characters without a row are counted in i too, hence the clamp. With A rowless and
            // the list C, B: B goes to min(1, 1), giving C, B; then C goes to min(2, 1), giving B,
            // C.
            int at = std::min(i, int(listViewRoot.size()));
            listViewRoot.insert(listViewRoot.begin() + at, entry);
        }
        ++i;
    }
    SyncView();
}

void FriendListUICtrler::RefreshUnreadMsgNotification() {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    int stored = cache.Load<int32_t>(TotalUnreadMsgKey, 0);
    // The saved total is read before it is overwritten. With 2 saved, 3 plays the sound and is
    // saved; 3 again stays silent; after a drop to 1, a rise to 2 plays it again.
    if (unreadMsgNumTotal > 0 && unreadMsgNumTotal > stored && uiSoundMgr)
        uiSoundMgr->PlayNotificationSound();
    cache.Save(TotalUnreadMsgKey, int32_t(unreadMsgNumTotal));
    unreadMsgNotificationUI.Set(unreadMsgNumTotal);
    SyncView();
}

void FriendListUICtrler::SyncView() {
    if (!listViewRootNode)
        return;
    static plat::ui::ObjectPool nodes;
    for (size_t i = 0; i < listViewRoot.size(); ++i) {
        FriendEntryCtrler* e = listViewRoot[i];
        // Entries made before the page had its UI get their nodes here.
        if (!e->selfNode && entryTemplate)
            e->BindView(nodes.Spawn(*entryTemplate, *listViewRootNode));
        e->SyncView();
        if (e->selfNode && e->selfNode->SiblingIndex() != int(i))
            e->selfNode->SetSiblingIndex(int(i));
    }
}

} // namespace ghostline
