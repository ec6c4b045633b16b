// The notification list: newest record on top, unread records tinted, and the unread badges
// on until everything is read.
#pragma once

#include "narrative/NotificationMessage.h"
#include "phone/EntryPool.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ghostline {

// 0xRRGGBBAA colours of an entry's background.
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kUnreadBlue = 0xD3FDFFFF; // 211, 253, 255

class NotificationEntryCtrler {
public:
    enum class Page { None, PrivateMessage, PostThread };

    int conversationID = -1;
    NotificationMessage msg;
    std::string message;
    uint32_t backgroundColor = kWhite;
    Page navigation = Page::None; // the page the entry's click shows

    void SetConversationID(int id);
    void SetNotificationMessage(const NotificationMessage& m) { msg = m; }
    // The entry's click: opens the conversation in its window, marks the record read.
    void LoadDialog();
    void ButtonPressed();
    void Reset();
};

class NotificationListCtrler : public plat::Component {
public:
    std::string viewTitle;
    uint32_t unreadMsgBGColor = kUnreadBlue;
    std::vector<bool> unreadMsgNotificationUI = std::vector<bool>(1, false); // badges on/off
    // Entries in the order added, oldest first (the reverse of the display order).
    std::vector<NotificationEntryCtrler*> msgBoxGOs;

    void AddToList(const NotificationMessage& msg);
    void RemoveFromList(size_t index);
    void RemoveAll();
    void ReadAllNotificationMsg();
    void SetTitle(const std::string& title) { viewTitle = title; }

    // Top first, as shown.
    std::vector<const NotificationEntryCtrler*> DisplayOrder() const;

private:
    EntryPool<NotificationEntryCtrler> pool;
};

} // namespace ghostline
