// Fires an event while a Lua condition holds, testing it every `checkingPeriod` seconds of
// unscaled time, until `disableCondition` holds (then the component disables itself).
//
// A Lua error in a condition is not taken for false: it interrupts that check (nothing fires,
// the disable test is not made) and is logged by the Lua environment; LastError() keeps it.
#pragma once

#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/engine/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace ghostline {

// A scene event: the callbacks bound to it, called in order.
class CustomConditionTriggerEvent {
public:
    void AddListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners.clear(); }
    void Invoke() const;

private:
    std::vector<std::function<void()>> listeners;
};

class CustomConditionTrigger : public plat::Component {
public:
    std::string triggerCondition; // Lua; empty holds
    std::string disableCondition; // Lua; empty never disables
    float checkingPeriod = 1.0f;  // seconds
    bool debug = false;           // log each test and its result
    CustomConditionTriggerEvent actionToTrigger;
    plat::LuaEnvironment* lua = nullptr; // null: the conversation runner's

    float timer = 0; // run time

    const std::string& LastError() const { return lastError; }

protected:
    void Update() override;

private:
    // Whether `condition` holds; false with lastError set on a Lua error.
    bool Holds(const std::string& condition, const char* what);

    std::string lastError;
};

} // namespace ghostline
