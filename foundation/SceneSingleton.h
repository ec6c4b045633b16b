// The single-instance base of every long-lived manager.
//
// `Instance()` finds the registered object of type T, or searches the loaded scenes for one,
// or creates a new object named after T. A second object of T created while one is
// registered marks itself `isDestroyed` and removes itself. With `keepAcrossScenes` the
// object survives scene loads.
#pragma once

#include "platform/core/TypeName.h"
#include "platform/engine/Engine.h"

namespace ghostline {

template <class T> class SceneSingleton : public plat::Component {
public:
    bool isDestroyed = false;
    bool keepAcrossScenes = false;

    static T& Instance() {
        if (slot && !slot->IsDestroyPending())
            return *slot;
        plat::Engine& engine = plat::Engine::Current();
        if (T* found = engine.FindObjectOfType<T>()) {
            slot = found;
            return *found;
        }
        // The new object registers itself from Awake, through the search above.
        T& created = engine.CreateObject(plat::TypeName<T>()).template AddComponent<T>();
        slot = &created;
        return created;
    }

    // The registered instance or nullptr; never creates one.
    static T* GetInstanceDirectly() {
        if (slot && !slot->IsDestroyPending())
            return slot;
        return nullptr;
    }

protected:
    void Awake() override { SingletonAwake(); }
    void OnDestroy() override { SingletonDestroyed(); }

    // The base's creation step: returns false when this object is a duplicate removing itself.
    bool SingletonAwake() {
        if (!RegisterOrRemove())
            return false;
        if (keepAcrossScenes)
            GetEngine().KeepAcrossScenes(Owner());
        return true;
    }

    // Registers this object, or marks it destroyed and removes it when another one is
    // registered already.
    bool RegisterOrRemove() {
        T* self = static_cast<T*>(this);
        if (!slot || slot->IsDestroyPending()) {
            if (T* found = GetEngine().template FindObjectOfType<T>(); found && found != self) {
                slot = found;
            } else {
                slot = self;
                return true;
            }
        }
        if (slot == self)
            return true;
        isDestroyed = true;
        GetEngine().Destroy(Owner());
        return false;
    }

    void SingletonDestroyed() {
        if (slot == static_cast<T*>(this))
            slot = nullptr;
    }

private:
    static inline T* slot = nullptr;
};

} // namespace ghostline
