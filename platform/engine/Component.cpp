/*
 * Links a component to its engine: enabling and disabling become changes of the live state, and
 * routines run on the engine's scheduler with the component as their owner. The live flag ties the
 * two together, since a routine is accepted only while it is set.
 */
#include "platform/engine/Component.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace plat {

Engine& Component::GetEngine() const {
    return gameObject->GetEngine();
}

void Component::SetEnabled(bool on) {
    if (enabled == on || destroyed)
        return;
    enabled = on;
    // Before Awake or on an inactive object only the flag changes; neither OnEnable nor OnDisable
    // runs here.
    if (!gameObject->ActiveInHierarchy() || !awoken)
        return;
    // A component pending destroy can still be disabled but is not made live again.
    if (on && !live && !destroyPending)
        GetEngine().ComponentBecameLive(*this);
    else if (!on && live)
        GetEngine().ComponentStopsBeingLive(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyed && gameObject->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!live) {
        Log::Error("routine not started: " + gameObject->Name() + " is inactive or disabled");
        return {};
    }
    return GetEngine().Routines().Start(this, std::move(routine));
}

RoutineHandle Component::StartRoutine(std::string_view tag, TagRule rule, Routine routine) {
    if (!live) {
        Log::Error("routine " + std::string(tag) + " not started: " + gameObject->Name() +
                   " is inactive or disabled");
        return {};
    }
    return GetEngine().Routines().Start(this, tag, rule, std::move(routine));
}

void Component::StopAllRoutines() {
    GetEngine().Routines().StopOwner(this);
}

} // namespace plat
