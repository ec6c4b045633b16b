/*
 * Holds the notification records in memory, announces additions, removals, loads and clears
 * through the optional events, and moves the list to and from the save cache. Trimming takes
 * records from the front, so the newest survive.
 */
#include "narrative/NotificationMsgList.h"

#include "foundation/ESCacheMgr.h"

namespace ghostline {

void NotificationMsgList::Add(const NotificationMessage& msg) {
    msgList.push_back(msg);
    if (events)
        events->notificationAdded.Raise(msg);
    // The addition is announced before the removal, and index 0 means the oldest record: with
    // maxCount 10, the eleventh record pushes out the first.
    if (int(msgList.size()) > maxCount) {
        msgList.erase(msgList.begin());
        if (events)
            events->notificationRemoved.Raise(0);
    }
}

void NotificationMsgList::SetHasRead(size_t index) {
    if (index < msgList.size())
        msgList[index].SetHasRead(true);
}

void NotificationMsgList::LoadFromStorage() {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    msgList.clear();
    if (!cache.KeyExists(StorageKey))
        return;
    std::vector<NotificationMessage> saved =
        cache.Load<std::vector<NotificationMessage>>(StorageKey);
    // Keeps the last maxCount records: of 13 saved with a limit of 10, the first 3 go.
    if (int(saved.size()) > maxCount)
        saved.erase(saved.begin(), saved.end() - maxCount);
    msgList = std::move(saved);
    if (events)
        events->notificationsLoaded.Raise(msgList);
}

void NotificationMsgList::SaveToStorage() const {
    ESCacheMgr::Instance().Save(StorageKey, msgList);
}

void NotificationMsgList::ResetAndClear() {
    ESCacheMgr::Instance().DeleteKey(StorageKey);
    msgList.clear();
    if (events)
        events->notificationsCleared.Raise();
}

} // namespace ghostline
