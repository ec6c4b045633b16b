// One character in the friend list: portrait, name, preview line, status and unread badge.
#pragma once

#include "narrative/CharacterData.h"
#include "phone/EntryPool.h"
#include "platform/image/Image.h"

#include <memory>
#include <string>

namespace plat::ui {
class Node;
class Text;
class Image;
class UIButton;
} // namespace plat::ui

namespace ghostline {

class FriendEntryCtrler {
public:
    std::shared_ptr<plat::Image> portraitImg;
    std::string actorName;
    std::string latestMsg;
    int actorID = -1;
    CharacterData::Status status = CharacterData::Status::Online;
    UnreadBadge unreadMsgInfoUI;
    DialogDBAndConversation dialogData;
    bool active = false;

    // --- view (kept across Reset) ---
    plat::ui::Node* selfNode = nullptr;
    plat::ui::Image* portraitView = nullptr;
    plat::ui::Text* actorNameLabel = nullptr;
    plat::ui::Text* latestMsgLabel = nullptr;
    plat::ui::Image* statusIndicator = nullptr;
    plat::Colour statusColors[2];
    plat::ui::UIButton* viewMsgBtn = nullptr;

    void SetUnreadMsgNum(int count) { unreadMsgInfoUI.Set(count); }
    void SetStatus(CharacterData::Status s);
    // The entry's button: opens the conversation and clears the badge.
    void ViewMessageButtonPressed();
    void Reset();

    // Takes the nodes of an entry built from the template ("Portrait", "Name", "Preview",
    // "Status", "Badge" with its "Count").
    void BindView(plat::ui::Node& node);
    void SyncView();
};

} // namespace ghostline
