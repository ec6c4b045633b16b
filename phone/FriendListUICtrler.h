// The friend list: one entry per character that has written, in friend-list order, each with
// its unread badge, and the page's total badge with the notification sound rule.
#pragma once

#include "narrative/StorySaveKeys.h"
#include "phone/EntryPool.h"
#include "phone/FriendEntryCtrler.h"
#include "platform/engine/Component.h"

#include <map>
#include <vector>

namespace ghostline {

class CharacterDataCollection;
class CharacterManager;
class UISoundEffectManager;

class FriendListUICtrler : public plat::Component {
public:
    static constexpr const char* TotalUnreadMsgKey = StorySaveKeys::TotalUnreadMsg;

    UISoundEffectManager* uiSoundMgr = nullptr;
    CharacterDataCollection* charDataCollection = nullptr;
    UnreadBadge unreadMsgNotificationUI;
    int unreadMsgNumTotal = 0;
    std::map<const CharacterData*, FriendEntryCtrler*> dataUIMap;
    // The same pairs in the order shown first: walked at every pass for the unread counts.
    std::vector<std::pair<const CharacterData*, FriendEntryCtrler*>> shownEntries;
    // The list's children, top first.
    std::vector<FriendEntryCtrler*> listViewRoot;

    // --- view (null without UI) ---
    plat::ui::Node* listViewRootNode = nullptr;
    const plat::ui::Node* entryTemplate = nullptr;

    void Init();
    void ShowAtPrivateMsg(CharacterData& charData);
    void SetEntryToFirst(int conversationID);
    void OnCharacterStatusChanged(CharacterData& charData);
    // Follows the characters' online changes until the list goes with its scene (the
    // characters stay: a new list takes over when the phone's scene is built again).
    void ListenToStatus(CharacterManager& characters);
    void RefreshUI();
    void RefreshOrder();
    void RefreshUnreadMsgNotification();

    FriendEntryCtrler* EntryOf(const CharacterData& charData) const;
    // Puts the entries' nodes in the list's order and shows their records.
    void SyncView();

protected:
    void OnDestroy() override;

private:
    EntryPool<FriendEntryCtrler> pool;
    CharacterManager* statusSource = nullptr;
    int statusSubscription = 0;
};

} // namespace ghostline
