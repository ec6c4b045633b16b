// Black-screen and hunted modes: the flags they keep (the "isBlackScreen" dialogue variable
// and the saved "ZAVHuntedMode") and the order of a change. What the phone shows during a mode
// is the blackScreenMode hook; the countdown is the huntedCountdown hook.
#include "foundation/ESCacheMgr.h"
#include "platform/core/Log.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

namespace ghostline {

void FunctionsManager::SetVariable(const std::string& name, const plat::DynValue& value) {
    if (hooks.setVariable)
        hooks.setVariable(name, value);
    else
        plat::Log::Warning("story functions: no dialogue variables connected; " + name +
                           " is not written");
}

plat::DynValue FunctionsManager::GetVariable(const std::string& name) const {
    return hooks.getVariable ? hooks.getVariable(name) : plat::DynValue();
}

bool FunctionsManager::IsBlackScreenMode() const {
    return GetVariable(IsBlackScreenVariable) == plat::DynValue(true);
}

bool FunctionsManager::isHuntedMode() const {
    return ESCacheMgr::Instance().Load<bool>(HuntedModeKey, false);
}

void FunctionsManager::SetBlackScreenMode(bool enable, Completion callback) {
    SetVariable(IsBlackScreenVariable, enable);
    const bool hunted = isHuntedMode();
    // The flags are set before the phone's side starts, so that a restart in between brings
    // the mode back; the operations named here belong to the place lists and the store.
    auto finish = [this, enable, callback] {
        if (enable) {
            SetVariable(HasBeenBlackScreenVariable, true);
        } else {
            SetVariable(EyeOpenVariable, true);
            SendToManager(StoryOperations::SetUpdateEntry, {"showSchool"});
            SendToManager(StoryOperations::UpdateSchoolListIfNeeded);
            SendToManager(StoryOperations::RescheduleDialogUpdate);
            SendToManager(StoryOperations::ResetTargetLoc);
        }
        if (callback)
            callback();
    };
    if (hooks.blackScreenMode)
        hooks.blackScreenMode(enable, hunted, std::move(finish));
    else
        finish();
}

void FunctionsManager::SetHuntedMode(bool enable, Completion callback) {
    if (enable)
        ESCacheMgr::Instance().Save(HuntedModeKey, true);
    SetBlackScreenMode(enable, [this, enable, callback] {
        if (hooks.huntedCountdown)
            hooks.huntedCountdown(enable);
        if (!enable)
            ESCacheMgr::Instance().Save(HuntedModeKey, false);
        if (callback)
            callback();
    });
}

} // namespace ghostline
