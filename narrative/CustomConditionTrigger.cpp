/*
 * Polls Lua conditions from the per-frame update and calls the bound listeners when the trigger
 * condition holds. Each check runs the trigger test, the listeners and the disable test in that
 * order, with lastError carrying a failure from Holds back to Update.
 */
#include "narrative/CustomConditionTrigger.h"

#include "narrative/DialogSysUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace ghostline {

void CustomConditionTriggerEvent::Invoke() const {
    // The loop walks the live list, so a listener must not add or clear listeners during the call.
    for (const auto& listener : listeners)
        if (listener)
            listener();
}

bool CustomConditionTrigger::Holds(const std::string& condition, const char* what) {
    if (condition.empty())
        return true;
    plat::LuaEnvironment* env = lua ? lua : DialogSysUtility::Lua();
    if (!env) {
        lastError = "no Lua environment";
        plat::Log::Error("CustomConditionTrigger on " + Owner().Name() + ": " + lastError);
        return false;
    }
    // Compiled once per text by the environment; the context names this object in its log.
    plat::LuaConditionResult r = env->EvaluateCondition(condition, "CustomConditionTrigger on " +
                                                                       Owner().Name() + " " + what);
    if (debug)
        plat::Log::Info("CustomConditionTrigger on " + Owner().Name() + ": Lua(" + condition +
                        ") = " + (r.ok ? (r.value ? "true" : "false") : "error: " + r.error));
    if (!r.ok) {
        lastError = std::move(r.error);
        return false;
    }
    return r.value;
}

void CustomConditionTrigger::Update() {
    // With a period of 1 and frames of 0.4 s, the timer reaches 1.2 on the third update and the
    // fourth one tests; the excess is dropped.
    if (timer > checkingPeriod) {
        timer = 0;
        lastError.clear();
        if (Holds(triggerCondition, "triggerCondition"))
            actionToTrigger.Invoke();
        if (!lastError.empty())
            return; // a faulty condition interrupts this check
        // Holds takes empty text for true, so without the empty check a blank disableCondition
        // would disable the component at its first check.
        if (!disableCondition.empty() && Holds(disableCondition, "disableCondition"))
            SetEnabled(false);
        return;
    }
    timer += static_cast<float>(GetEngine().Time().unscaledDeltaTime);
}

} // namespace ghostline
