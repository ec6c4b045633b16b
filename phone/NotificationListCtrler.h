// The notification list: newest record on top, unread records tinted, and the unread badges
// on until everything is read.
#pragma once

#include "narrative/NotificationMessage.h"
#include "phone/EntryPool.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat::ui {
class Node;
class Text;
class Image;
class UIButton;
} // namespace plat::ui

namespace ghostline {

// 0xRRGGBBAA colours of an entry's background.
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kUnreadBlue = 0xD3FDFFFF; // 211, 253, 255

class NotificationListCtrler;

class NotificationEntryCtrler {
public:
    enum class Page { None, PrivateMessage, PostThread };

    int conversationID = -1;
    NotificationMessage msg;
    std::string message;
    uint32_t backgroundColor = kWhite;
    Page navigation = Page::None; // the page the entry's click shows
    std::shared_ptr<plat::Image> portrait;
    NotificationListCtrler* list = nullptr; // the page that shows it

    // --- view (kept across Reset) ---
    plat::ui::Node* selfNode = nullptr;
    plat::ui::Image* bgImage = nullptr;
    plat::ui::Text* msgLabel = nullptr;
    plat::ui::Image* portraitImg = nullptr;
    plat::ui::UIButton* uiBtn = nullptr;
    // The pages a click shows: the post thread, or the private messages.
    std::pair<std::string, std::string> postThreadViewUIElement{"Pages", "PostThread"};
    std::pair<std::string, std::string> messagerUIElement{"Pages", "Messenger"};

    void SetConversationID(int id);
    void SetNotificationMessage(const NotificationMessage& m) { msg = m; }
    void SetBackground(uint32_t rgba);
    // The entry's click: opens the conversation in its window, marks the record read.
    void LoadDialog();
    void ButtonPressed();
    void Reset();
    // Takes the nodes of an entry built from the template ("Message", "Portrait"; the
    // background image and button on the node itself).
    void BindView(plat::ui::Node& node);
    void SyncView();
};

class NotificationListCtrler : public plat::Component {
public:
    std::string viewTitle;
    uint32_t unreadMsgBGColor = kUnreadBlue;
    std::vector<bool> unreadMsgNotificationUI = std::vector<bool>(1, false); // badges on/off
    // Entries in the order added, oldest first (the reverse of the display order).
    std::vector<NotificationEntryCtrler*> msgBoxGOs;
    bool mirrorsStore = false; // listens to the dialogue store's records (ConnectPages)

    // --- view (null without UI) ---
    plat::ui::Text* viewTitleLabel = nullptr;
    plat::ui::Node* messagesRoot = nullptr;
    const plat::ui::Node* entryTemplate = nullptr;
    std::vector<plat::ui::Node*> badgeNodes; // one per entry of unreadMsgNotificationUI

    void AddToList(const NotificationMessage& msg);
    void RemoveFromList(size_t index);
    void RemoveAll();
    void ReadAllNotificationMsg();
    void SetTitle(const std::string& title);
    void RefreshUI();
    void ShowBadges();
    // A tapped entry: its record in the store is marked read too, so it stays read after a
    // restart. The store's records and the entries are in the same order.
    void OnEntryRead(const NotificationEntryCtrler& entry);
    // Shows the records in their nodes (entries added before the page had its UI get theirs).
    void SyncView();

    // Top first, as shown.
    std::vector<const NotificationEntryCtrler*> DisplayOrder() const;

private:
    void BindEntry(NotificationEntryCtrler& entry);
    EntryPool<NotificationEntryCtrler> pool;
};

} // namespace ghostline
