// The notification records, oldest first, at most maxCount, mirrored on the notification page.
#pragma once

#include "narrative/NotificationMessage.h"

#include <vector>

namespace ghostline {

class NotificationListCtrler;

class NotificationMsgList {
public:
    static constexpr const char* StorageKey = "dialogSys_notificationMsgs";

    std::vector<NotificationMessage> msgList;
    int maxCount = 10;
    NotificationListCtrler* viewCtrler = nullptr;

    // Appends the record and shows it; beyond maxCount the oldest goes (one per call).
    void Add(const NotificationMessage& msg);
    void LoadFromStorage();
    void SaveToStorage() const;
    void ResetAndClear();
};

} // namespace ghostline
