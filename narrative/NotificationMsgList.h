// The notification records, oldest first, at most maxCount. Each change is announced (the
// notification page mirrors the records).
#pragma once

#include "narrative/DialogStoreEvents.h"
#include "narrative/NotificationMessage.h"
#include "narrative/StorySaveKeys.h"

#include <cstddef>
#include <vector>

namespace ghostline {

class NotificationMsgList {
public:
    static constexpr const char* StorageKey = StorySaveKeys::NotificationMsgs;

    std::vector<NotificationMessage> msgList;
    int maxCount = 10;
    const DialogStoreEvents* events = nullptr; // where changes are announced; none: silent

    // Appends the record; beyond maxCount the oldest goes (one per call).
    void Add(const NotificationMessage& msg);
    // Marks the record at `index` (oldest first, as the page's entries) read; an index beyond
    // the list changes nothing.
    void SetHasRead(size_t index);
    void LoadFromStorage();
    void SaveToStorage() const;
    void ResetAndClear();
};

} // namespace ghostline
