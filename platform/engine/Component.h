// A behaviour attached to a GameObject. The engine calls the lifecycle methods in this order:
//
//   Awake        once, when the object is first active (at AddComponent on an active object)
//   OnEnable     each time it becomes active and enabled
//   Start        once, before its first Update
//   Update, LateUpdate       every frame while active and enabled
//   OnApplicationPause(bool) when the app is paused and resumed
//   OnApplicationQuit        once, when the app quits
//   OnDisable    each time it stops being active and enabled (its routines are cancelled)
//   OnDestroy    once, when it or its object is destroyed
#pragma once

#include "platform/routine/Scheduler.h"

#include <cstdint>
#include <string_view>

namespace plat {

class Engine;
class GameObject;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& Owner() const { return *gameObject; }
    Engine& GetEngine() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsDestroyPending() const { return destroyPending; }

    // Routines owned by this component: cancelled when it is disabled or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(std::string_view tag, TagRule rule, Routine routine);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults mark themselves on their first call: the frame loop then passes the
    // component by, so a scene of thousands of widgets costs only what its few updaters do.
    virtual void Update() { updates = false; }
    virtual void LateUpdate() { lateUpdates = false; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Engine;
    friend class GameObject;

    GameObject* gameObject = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool live = false; // OnEnable ran and OnDisable has not
    bool destroyPending = false;
    bool destroyed = false;
    size_t registryIndex = 0;
    bool updates = true;                // overrides Update, as far as the engine knows
    bool lateUpdates = true;            // overrides LateUpdate, as far as the engine knows
    size_t updaterIndex = SIZE_MAX;     // its place in the engine's list of updaters
    size_t lateUpdaterIndex = SIZE_MAX; // and of late updaters
};

} // namespace plat
