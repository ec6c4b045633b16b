// The messenger's characters: who they are in the conversation database, their private
// conversation, unread count, friend-list rank and weekly online hours.
#pragma once

#include "foundation/OnlineInterval.h"
#include "narrative/DialogDBAndConversation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ghostline {

struct DialogActor {
    int m_id = -1;
    int ID() const { return m_id; }
};

struct CharacterData {
    enum class Status : int32_t { Online = 0, Offline = 1 };

    Status status = Status::Online;
    int32_t unreadMsgNum = 0;
    DialogActor actor;
    std::vector<OnlineInterval> intervals;
    DialogDBAndConversation dialogData;
    std::string unreadMsgNumKey; // "actor{0}_unreadMsgNum"
    int32_t defaultOrder = 0;    // fixed rank, and the identity in the saved order
};

} // namespace ghostline
