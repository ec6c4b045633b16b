// One character in the friend list: portrait, name, preview line, status and unread badge.
#pragma once

#include "narrative/CharacterData.h"
#include "phone/EntryPool.h"
#include "platform/image/Image.h"

#include <memory>
#include <string>

namespace ghostline {

class FriendEntryCtrler {
public:
    std::shared_ptr<plat::Image> portraitImg;
    std::string actorName;
    std::string latestMsg;
    CharacterData::Status status = CharacterData::Status::Online;
    UnreadBadge unreadMsgInfoUI;
    DialogDBAndConversation dialogData;
    bool active = false;

    void SetUnreadMsgNum(int count) { unreadMsgInfoUI.Set(count); }
    void SetStatus(CharacterData::Status s) { status = s; }
    // The entry's button: opens the conversation and clears the badge.
    void ViewMessageButtonPressed();
    void Reset();
};

} // namespace ghostline
