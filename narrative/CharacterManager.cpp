/*
 * Keeps the characters' live state on the records of charDataCollection: a status pass compares
 * the current time with each one's online intervals and raises events for the changes, and saving
 * and reordering carry the friend-list order from one run to the next as a list of defaultOrder
 * values. Portraits are held apart from the records, by actor. Without a collection, the methods
 * that work on it do nothing, and the online query answers true.
 */
#include "narrative/CharacterManager.h"

#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "platform/core/Log.h"
#include "platform/dialogue/database/ConversationDatabase.h"

namespace ghostline {

void CharacterManager::Awake() {
    if (!SingletonAwake() || !charDataCollection)
        return;
    for (CharacterData* c : charDataCollection->charDataList) {
        // Starting from Online means that the first status pass reports just the characters it
        // finds offline.
        c->status = CharacterData::Status::Online;
        if (c->unreadMsgNumKey.empty())
            plat::Log::Error("key cannot be empty");
    }
}

void CharacterManager::CheckAllCharacterStatus() {
    if (!charDataCollection)
        return;
    int changed = 0;
    const plat::DateTime now = TimeManager::CurrentTime();
    for (CharacterData* c : charDataCollection->charDataList) {
        using Status = CharacterData::Status;
        Status next;
        if (allCharacterAlwaysOnline) {
            // In this mode the intervals are not looked at, and a character already online is
            // passed over without an event.
            if (c->status != Status::Offline)
                continue;
            next = Status::Online;
        } else {
            // Offline unless some interval holds the current time, so a character with no
            // intervals goes offline.
            next = Status::Offline;
            for (const OnlineInterval& interval : c->intervals)
                if (TimeManager::IsInInterval(now, interval)) {
                    next = Status::Online;
                    break;
                }
            if (next == c->status)
                continue;
        }
        // Stored before the event is raised, so a handler that calls isCharacterOnline gets the
        // new status.
        c->status = next;
        ++changed;
        characterStatusChangeEvent.Raise(*c);
    }
    // Raised once per pass, after the single changes, even when the count is 0.
    characterStatusRefreshEvent.Raise(changed);
}

bool CharacterManager::isCharacterOnline(int actorID) const {
    // Asked first, so a player actor counts as online whatever its character record says.
    if (database)
        if (const plat::Actor* actor = database->FindActor(actorID); actor && actor->isPlayer)
            return true;
    if (!charDataCollection)
        return true;
    for (const CharacterData* c : charDataCollection->charDataList)
        if (c->actor.ID() == actorID)
            return c->status == CharacterData::Status::Online;
    // An actor without a character record counts as online.
    return true;
}

void CharacterManager::SetUnreadMsgNum(int conversationID, int num) {
    if (!charDataCollection)
        return;
    if (CharacterData* c = charDataCollection->GetCharData(conversationID))
        c->unreadMsgNum = num;
}

void CharacterManager::UpdateSprite(int actorID, std::shared_ptr<plat::Image> sprite) {
    // This entry wins over the database portrait, since GetCharacterPortrait looks here first.
    portraits[actorID] = std::move(sprite);
}

std::shared_ptr<plat::Image> CharacterManager::GetCharacterPortrait(int actorID) {
    if (auto it = portraits.find(actorID); it != portraits.end())
        return it->second;
    if (!database || !portraitLoader)
        return nullptr;
    const plat::Actor* actor = database->FindActor(actorID);
    if (!actor || actor->portrait.empty())
        return nullptr;
    std::shared_ptr<plat::Image> picture = portraitLoader(actor->portrait);
    // Only a picture that loaded is kept; after a failure the next call tries the loader again.
    if (picture)
        portraits[actorID] = picture;
    return picture;
}

void CharacterManager::SaveData() {
    if (!charDataCollection)
        return;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    std::vector<int32_t> order;
    order.reserve(charDataCollection->charDataList.size());
    // Walks the list from the top, so the position in `order` is the friend-list place and the
    // value tells which character holds it.
    for (const CharacterData* c : charDataCollection->charDataList) {
        cache.Save(c->unreadMsgNumKey, c->unreadMsgNum);
        order.push_back(c->defaultOrder);
    }
    cache.Save(CharacterOrderKey, order);
}

void CharacterManager::ReorderBasedOnSavedOrder() {
    if (!charDataCollection)
        return;
    // With no saved order the fallback is an empty list, which makes Reorder sort by defaultOrder.
    charDataCollection->Reorder(
        ESCacheMgr::Instance().Load<std::vector<int32_t>>(CharacterOrderKey, {}));
}

} // namespace ghostline
