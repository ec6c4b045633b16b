// Logs the dialogue package's quest events: "quest:" + the quest's name + " state changed",
// " tracking enabled" or " tracking disabled".
#pragma once

#include "platform/dialogue/quest/QuestLog.h"
#include "platform/engine/Component.h"

namespace ghostline {

class QuestWatcher : public plat::Component {
public:
    plat::QuestLog* questLog = nullptr; // null: the engine's quest log, found when enabled

    static void OnQuestEvent(const plat::QuestEvent& event);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Subscribe();
    plat::QuestSubscription subscription;
};

} // namespace ghostline
