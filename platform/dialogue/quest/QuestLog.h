// The dialogue package's quest log: the state and tracking flag of each named quest, and the
// quest events listeners subscribe to.
//
//     auto& quests = obj.AddComponent<plat::QuestLog>();
//     auto sub = quests.Subscribe([](const plat::QuestEvent& e) { ... });
//     quests.SetQuestState("FindTheDiary", plat::QuestState::Active); // StateChanged
//     quests.SetTracking("FindTheDiary", true);                      // TrackingEnabled
//
// Events go out only for real changes, synchronously, to the listeners subscribed when the
// event is raised; a listener may subscribe or unsubscribe from inside its callback. A
// subscription ends when its QuestSubscription is reset or destroyed, and is harmless after
// the quest log is gone. With BindLua, conversation scripts and conditions reach the log
// through SetQuestState(name, state), CurrentQuestState(name) and SetQuestTracking(name, on);
// the environment must then outlive the log.
#pragma once

#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/engine/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

enum class QuestState { Unassigned, Active, Success, Failure, Abandoned, Grantable, ReturnToNPC };

// "unassigned", "active", "success", "failure", "abandoned", "grantable", "returnToNPC".
const char* QuestStateName(QuestState state);
// The state of a name above, compared without regard to case.
std::optional<QuestState> ParseQuestState(std::string_view name);

enum class QuestEventType { StateChanged, TrackingEnabled, TrackingDisabled };

struct QuestEvent {
    QuestEventType type = QuestEventType::StateChanged;
    std::string questName;
    QuestState state = QuestState::Unassigned; // the quest's state after the event
};

using QuestListener = std::function<void(const QuestEvent&)>;

class QuestSubscription {
public:
    QuestSubscription() = default;
    ~QuestSubscription() { Reset(); }
    QuestSubscription(QuestSubscription&& other) noexcept { *this = std::move(other); }
    QuestSubscription& operator=(QuestSubscription&& other) noexcept;
    QuestSubscription(const QuestSubscription&) = delete;
    QuestSubscription& operator=(const QuestSubscription&) = delete;

    void Reset();
    bool Active() const { return id != 0 && !listeners.expired(); }

private:
    friend class QuestLog;
    using Listeners = std::vector<std::pair<uint64_t, QuestListener>>;
    QuestSubscription(std::weak_ptr<Listeners> l, uint64_t i) : listeners(std::move(l)), id(i) {}

    std::weak_ptr<Listeners> listeners;
    uint64_t id = 0;
};

class QuestLog : public Component {
public:
    QuestLog();
    ~QuestLog() override;

    QuestState GetQuestState(std::string_view questName) const;
    void SetQuestState(std::string_view questName, QuestState state);
    bool IsTrackingEnabled(std::string_view questName) const;
    void SetTracking(std::string_view questName, bool enabled);
    // Quest names in name order.
    std::vector<std::string> QuestNames() const;

    [[nodiscard]] QuestSubscription Subscribe(QuestListener listener);

    // Registers the quest functions in this environment (until OnDestroy or UnbindLua).
    void BindLua(LuaEnvironment& lua);
    void UnbindLua();

protected:
    void OnDestroy() override;

private:
    struct Quest {
        QuestState state = QuestState::Unassigned;
        bool tracking = false;
    };
    Quest& At(std::string_view questName);
    void Raise(QuestEventType type, std::string_view questName, QuestState state);

    std::map<std::string, Quest, std::less<>> quests;
    std::shared_ptr<QuestSubscription::Listeners> listeners;
    uint64_t nextId = 1;
    LuaEnvironment* boundLua = nullptr;
};

} // namespace plat
