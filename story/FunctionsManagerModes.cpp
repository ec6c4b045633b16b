// Black-screen and hunted modes: the flags they keep (the "isBlackScreen" dialogue variable
// and the saved "ZAVHuntedMode"), the order of a change, the target watch and the hunted
// countdown, and the school proximity check. What the phone shows is announced through
// modeEvents; the pages listen.
#include "foundation/ESCacheMgr.h"
#include "foundation/LatLng.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "services/LocationServiceMgr.h"
#include "services/ServiceMessages.h"
#include "story/FunctionsManager.h"
#include "story/MultiOutputTimer.h"
#include "story/StoryOperations.h"

namespace ghostline {

namespace {

// The target watch is not bound to the story functions' object: it keeps running when that
// object is disabled, as the mode does.
const char kTargetWatchOwner = 0;

// The timestamp alone decides: 0 means no target, whatever coordinates are stored with it.
bool TargetIsSet() {
    return LocationServiceMgr::Instance().TargetLoc().timestamp > 0;
}

plat::Routine TargetWatch(float period) {
    while (true) {
        // The wait comes before the first test, so a target drawn a moment ago is not tested until
        // one full period has passed. The object is looked up afresh after each wait because it
        // can go away while the routine sleeps.
        co_await plat::WaitForSeconds(period);
        FunctionsManager* self = FunctionsManager::GetInstanceDirectly();
        if (!self)
            co_return;
        // A cleared target (a hunted countdown that ran out) is not reached by standing still.
        if (TargetIsSet() && LocationServiceMgr::Instance().isCloseToTargetLoc()) {
            // A hunted mode has to end through SetHuntedMode: ending only the black screen would
            // leave its countdown running and its saved flag set.
            if (self->isHuntedMode())
                self->SetHuntedMode(false);
            else
                self->SetBlackScreenMode(false);
            co_return;
        }
    }
}

} // namespace

// Without a connected store the value is dropped with a warning. The black-screen flag then does
// not stick, and the mode reads as off in the checks that follow.
void FunctionsManager::SetVariable(const std::string& name, const plat::DynValue& value) {
    if (hooks.setVariable)
        hooks.setVariable(name, value);
    else
        plat::Log::Warning("story functions: no dialogue variables connected; " + name +
                           " is not written");
}

// With no reader connected the result is a default value, which equals neither true nor a filled
// string; callers therefore treat a missing variable as "off" or "unnamed".
plat::DynValue FunctionsManager::GetVariable(const std::string& name) const {
    return hooks.getVariable ? hooks.getVariable(name) : plat::DynValue();
}

bool FunctionsManager::IsBlackScreenMode() const {
    return GetVariable(IsBlackScreenVariable) == plat::DynValue(true);
}

// This flag lives in the saved cache, apart from the dialogue variable behind IsBlackScreenMode,
// so the two are written at different moments of a change. With nothing saved the mode counts as
// not hunted.
bool FunctionsManager::isHuntedMode() const {
    return ESCacheMgr::Instance().Load<bool>(HuntedModeKey, false);
}

void FunctionsManager::SetGlitch(bool on) {
    if (hauntedScreen.glitch == on)
        return;
    // Stored before the event is raised, so that a listener reading hauntedScreen in its handler
    // finds the new state. The early return keeps a repeated set-up from announcing the same state
    // twice; the two setters below follow the same pattern.
    hauntedScreen.glitch = on;
    modeEvents.glitchChanged.Raise(on);
}

void FunctionsManager::SetBackground(bool shown) {
    if (hauntedScreen.background == shown)
        return;
    hauntedScreen.background = shown;
    modeEvents.backgroundChanged.Raise(shown);
}

void FunctionsManager::SetCountdownShown(bool shown) {
    if (hauntedScreen.countdown == shown)
        return;
    hauntedScreen.countdown = shown;
    modeEvents.countdownShown.Raise(shown);
}

// The timer component is added to the owner on first use and the pointer kept, so the warning and
// the countdown work on one and the same timer.
MultiOutputTimer& FunctionsManager::HuntedModeTimer() {
    if (!huntedModeTimer)
        huntedModeTimer = &Owner().AddComponent<MultiOutputTimer>();
    return *huntedModeTimer;
}

// Switching on is a chain: flag, location, warning, target, and only then the callback, possibly
// long after this call has returned. Switching off does all its steps here and calls back before
// returning. Callers must not count on the mode being set up until the callback runs.
void FunctionsManager::SetBlackScreenMode(bool enable, Completion callback) {
    // The flag is set before anything shows, so that a restart in between brings the mode
    // back.
    SetVariable(IsBlackScreenVariable, enable);
    if (enable) {
        // The callback captures no object pointer and asks for the instance when the location
        // arrives, since the object may be gone by then.
        LocationServiceMgr::Instance().CallWithLocation([callback](const LocInfo&) {
            if (FunctionsManager* self = GetInstanceDirectly())
                self->ShowBlackScreenWarning(callback);
        });
        return;
    }
    SetGlitch(false);
    SetVariable(EyeOpenVariable, true);
    SendToManager(StoryOperations::SetUpdateEntry, {"showSchool"});
    modeEvents.eyeButtonShown.Raise();
    SendToManager(StoryOperations::UpdateSchoolListIfNeeded);
    SendToManager(StoryOperations::RescheduleDialogUpdate);
    // The target is cleared before its removal is announced, so that a listener that looks it up
    // does not draw the old one again.
    LocationServiceMgr::Instance().ResetTargetLoc();
    modeEvents.targetRemoved.Raise();
    SetBackground(false);
    // With the mode over there is no target to walk to.
    GetEngine().Routines().StopTag(CheckIsCloseToTargetRoutineTag);
    // Called last because SetHuntedMode finishes its own switching off in this callback: until it
    // runs, isHuntedMode() still answers true although the black-screen variable is already false.
    if (callback)
        callback();
}

void FunctionsManager::ShowBlackScreenWarning(Completion callback) {
    SetGlitch(true);
    const bool hunted = isHuntedMode();
    // Only the full time is put on the timer here. Counting starts in SetHuntedMode's callback,
    // after the warning is closed and the target shown, so reading the warning costs the player no
    // time.
    if (hunted)
        HuntedModeTimer().SetTime(huntedModeDuration);
    // The rest of the set-up waits for the player to close the warning. It is built as one step so
    // that it runs the same way with or without a window to show.
    auto next = [callback] {
        if (FunctionsManager* self = GetInstanceDirectly())
            self->EnableBlackScreenModeMainLogic(callback);
    };
    if (hooks.showHauntedModeMsg) {
        hooks.showHauntedModeMsg(hunted, std::move(next));
        return;
    }
    plat::Log::Info("story functions: no haunted-mode window; the warning counts as closed");
    next();
}

void FunctionsManager::EnableBlackScreenModeMainLogic(Completion callback) {
    // The force flag is read at this moment, not when the answer comes. OnHuntedTimeUp raises it
    // beforehand to ask for a new target in place of a kept one.
    LocationServiceMgr::Instance().SetTargetLocation(
        [callback](const std::optional<std::string>& error) {
            FunctionsManager* self = GetInstanceDirectly();
            if (!self)
                return;
            if (error) {
                // The mode stays on without a target until it is set up again (next start or
                // resume).
                plat::Log::Error("black-screen mode: no target: " + *error);
                // The callback stays uncalled on this path, so a hunted mode gets no countdown and
                // whatever waits for the set-up does not run.
                return;
            }
            // The flag is read again because the location request, the warning and the target
            // request all take time, and the mode can be switched off during each of them.
            if (!self->IsBlackScreenMode()) {
                // Ended while the warning showed: nothing is left to set up.
                if (callback)
                    callback();
                return;
            }
            LocationServiceMgr& location = LocationServiceMgr::Instance();
            self->SetBackground(true);
            self->SetVariable(HasBeenBlackScreenVariable, true);
            self->modeEvents.targetShown.Raise(location.latestData, location.TargetLoc(),
                                               self->isHuntedMode());
            // The watch starts after the target is set and shown, and before the callback, so a
            // hunted countdown begins with the watch already running.
            self->StartTargetWatch();
            if (callback)
                callback();
        },
        forceResetTargetLoc);
}

void FunctionsManager::StartTargetWatch() {
    plat::Scheduler& routines = GetEngine().Routines();
    // A watch that is already running is kept: it reads the target afresh every period and so
    // serves a newly drawn one too. This happens after a lost hunt, where OnHuntedTimeUp replaces
    // the target without stopping the watch. The period is handed over at the start, so a changed
    // checkBlackScreenPeriod counts only from the next watch.
    if (routines.IsTagRunning(CheckIsCloseToTargetRoutineTag))
        return;
    routines.Start(&kTargetWatchOwner, CheckIsCloseToTargetRoutineTag, plat::TagRule::DropIfRunning,
                   TargetWatch(checkBlackScreenPeriod));
}

void FunctionsManager::SetHuntedMode(bool enable, Completion callback) {
    // Saved before the black screen is set up, because ShowBlackScreenWarning reads this flag to
    // choose the warning and to set the timer. When the mode is switched off, the flag is cleared
    // at the end instead.
    if (enable)
        ESCacheMgr::Instance().Save(HuntedModeKey, true);
    SetBlackScreenMode(enable, [enable, callback] {
        FunctionsManager* self = GetInstanceDirectly();
        if (!self)
            return;
        if (enable && !self->IsBlackScreenMode()) {
            // Ended before its set-up finished: no countdown for a mode that is off.
            if (callback)
                callback();
            return;
        }
        self->SetCountdownShown(enable);
        MultiOutputTimer& timer = self->HuntedModeTimer();
        if (enable) {
            // The countdown begins at the full duration each time, also when a saved mode is
            // restored after a restart; the time already used is not kept.
            timer.StartCountingDown(self->huntedModeDuration, [] {
                if (FunctionsManager* s = GetInstanceDirectly())
                    s->OnHuntedTimeUp();
            });
        } else {
            // A countdown left running would end in OnHuntedTimeUp and go through the whole
            // switching off a second time.
            timer.KillTimer();
            ESCacheMgr::Instance().Save(HuntedModeKey, false);
        }
        if (callback)
            callback();
    });
}

void FunctionsManager::OnHuntedTimeUp() {
    LocationServiceMgr& location = LocationServiceMgr::Instance();
    // The watch looks only once per period, so a player may have arrived since its last look. The
    // position is tested once more before the hunt counts as lost.
    if (location.isCloseToTargetLoc() || !IsBlackScreenMode()) {
        SetHuntedMode(false);
        return;
    }
    // Too late: a new target is drawn from where the player now stands, and plain
    // black-screen mode follows (with its warning again).
    forceResetTargetLoc = true;
    SetCountdownShown(false);
    location.ResetTargetLoc();
    modeEvents.targetRemoved.Raise();
    // Must be cleared before the black screen is set up again, or ShowBlackScreenWarning would
    // take the mode for a hunted one and show that warning.
    ESCacheMgr::Instance().Save(HuntedModeKey, false);
    // The force flag drops back only when the set-up has finished. If no target could be drawn, it
    // stays raised and the next attempt still asks for a new one.
    SetBlackScreenMode(true, [] {
        if (FunctionsManager* self = GetInstanceDirectly())
            self->forceResetTargetLoc = false;
    });
}

// Restoring uses the same entry points as a fresh start, so the player passes the warning again.
// The black-screen variable decides whether there is anything to restore; a saved hunted flag
// alone brings nothing back. With no mode on, the follow-up runs at once.
void FunctionsManager::RestoreSavedMode(Completion then) {
    if (!IsBlackScreenMode()) {
        if (then)
            then();
        return;
    }
    plat::Log::Info(std::string("story functions: restoring ") +
                    (isHuntedMode() ? "hunted" : "black-screen") + " mode");
    if (isHuntedMode())
        SetHuntedMode(true, std::move(then));
    else
        SetBlackScreenMode(true, std::move(then));
}

void FunctionsManager::CheckIsCloseToSchool(Completion callback) {
    // One check runs at a time. A call made during a running check is dropped together with its
    // callback.
    if (isCheckingCloseToSchool)
        return;
    isCheckingCloseToSchool = true;
    LocationServiceMgr& location = LocationServiceMgr::Instance();
    auto check = [callback](const LocInfo& fix) {
        FunctionsManager* self = GetInstanceDirectly();
        if (!self)
            return;
        // This member tells only of the latest fix and is reset for each check. The dialogue
        // variable is only ever set to true here, and currentSchoolIndex keeps the last school
        // found, so neither changes when a check finds nothing near.
        self->isCurrentlyCloseToSchool = false;
        std::vector<LatLng> schools =
            ESCacheMgr::Instance().Load<std::vector<LatLng>>(MetaSchoolLocationsKey, {});
        for (size_t i = 0; i < schools.size(); ++i) {
            float km = LocationServiceMgr::GetDistance(float(schools[i].latitude),
                                                       float(schools[i].longitude), fix.latitude,
                                                       fix.longitude);
            // Distances are in kilometres, and the first school of the list in range wins, not the
            // nearest: with schools 1 and 3 both in range, the loop stops at index 1.
            if (km < CloseToSchoolKm) {
                self->isCurrentlyCloseToSchool = true;
                self->SetVariable(IsCloseToSchoolVariable, true);
                // GoToMetaSchool uses this index on the separately saved list of names, so both
                // lists must keep the same order.
                self->currentSchoolIndex = int(i);
                break;
            }
        }
        if (callback)
            callback();
        // Released after the callback, so a callback that asks for another check at once is turned
        // away.
        self->isCheckingCloseToSchool = false;
    };
    if (location.isServiceUsable()) {
        check(location.latestData);
        return;
    }
    location.EnableService([check](const std::optional<std::string>& error) {
        FunctionsManager* self = GetInstanceDirectly();
        if (!self)
            return;
        if (error) {
            // Released here as well, or one failed start of the service would block all later
            // checks. The caller's callback is not called on this path.
            self->isCheckingCloseToSchool = false;
            ServiceMessages::ShowErrorMessage(ServiceErrorKind::Location);
            return;
        }
        check(LocationServiceMgr::Instance().latestData);
    });
}

void FunctionsManager::GoToMetaSchool() {
    std::vector<std::string> names =
        ESCacheMgr::Instance().Load<std::vector<std::string>>(MetaSchoolNamesKey, {});
    plat::DynValue current = GetVariable(MetaSchoolNameVariable);
    const std::string* currentName = std::get_if<std::string>(&current);
    const bool unnamed = !currentName || currentName->empty();
    // An existing name is never overwritten. The index is tested against the names because they
    // are saved apart from the locations: index 2 with two names saved writes nothing.
    if (currentSchoolIndex >= 0 && size_t(currentSchoolIndex) < names.size() && unnamed)
        SetVariable(MetaSchoolNameVariable, names[size_t(currentSchoolIndex)]);
    // Saved after the name is written and before the scene is left, so that the stored dialogue
    // data can include the name.
    if (hooks.saveDialogData)
        hooks.saveDialogData();
    else
        plat::Log::Warning("story functions: no dialogue store to save before the school");
    plat::Engine& engine = GetEngine();
    if (hooks.enterMetaSchool)
        hooks.enterMetaSchool();
    else if (engine.HasScene(MetaSchoolSceneName))
        engine.LoadScene(MetaSchoolSceneName);
    else
        plat::Log::Warning(std::string("story functions: no scene \"") + MetaSchoolSceneName +
                           "\" in this build");
}

} // namespace ghostline
