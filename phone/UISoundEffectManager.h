// The phone's interface sounds. Until sounds are wired to the audio device this keeps count
// of what was asked, which the pages' rules (one notification sound per new unread total)
// are checked against.
#pragma once

#include "platform/engine/Component.h"

namespace ghostline {

class UISoundEffectManager : public plat::Component {
public:
    int notificationCount = 0;
    int sendCount = 0;
    int receiveCount = 0;
    int confirmCount = 0;

    void PlayNotificationSound() { ++notificationCount; }
    void PlaySendMsgSound() { ++sendCount; }
    void PlayReceiveMsgSound() { ++receiveCount; }
    void PlayConfirmSound() { ++confirmCount; }
};

} // namespace ghostline
