/*
 * Writes a log line for quest state and tracking events. OnEnable and Start both go through
 * Subscribe, which prefers the assigned quest log and otherwise searches the engine; OnDisable
 * drops the subscription.
 */
#include "narrative/QuestWatcher.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace ghostline {

void QuestWatcher::OnQuestEvent(const plat::QuestEvent& event) {
    switch (event.type) {
    case plat::QuestEventType::StateChanged:
        plat::Log::Info("quest:" + event.questName + " state changed");
        break;
    case plat::QuestEventType::TrackingEnabled:
        plat::Log::Info("quest:" + event.questName + " tracking enabled");
        break;
    case plat::QuestEventType::TrackingDisabled:
        plat::Log::Info("quest:" + event.questName + " tracking disabled");
        break;
    }
}

void QuestWatcher::Subscribe() {
    // A live subscription is kept, so Start only matters when OnEnable found no log. A questLog
    // assigned later takes effect after the component is disabled and enabled again.
    if (subscription.Active())
        return;
    plat::QuestLog* log = questLog ? questLog : GetEngine().FindObjectOfType<plat::QuestLog>();
    if (log)
        subscription = log->Subscribe(&QuestWatcher::OnQuestEvent);
}

void QuestWatcher::OnEnable() {
    Subscribe();
}

// The quest log may be set or created after this component was enabled.
void QuestWatcher::Start() {
    Subscribe();
}

void QuestWatcher::OnDisable() {
    subscription.Reset();
}

} // namespace ghostline
