/*
 * Keeps a scene-change callback registered from Start to OnDestroy, since it captures the
 * component and must not outlive it; the second component just deactivates its owner.
 */
#include "foundation/SceneObjectUtilities.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace ghostline {

void DestroyOnSceneChange::Start() {
    listener = GetEngine().OnActiveSceneChanged([this](const std::string&, plat::Scene& next) {
        if (next.Name() == destroyTargetSceneName)
            GetEngine().Destroy(Owner());
    });
}

void DestroyOnSceneChange::OnDestroy() {
    // Still 0 when Start never ran.
    if (listener)
        GetEngine().RemoveActiveSceneChanged(listener);
    listener = 0;
}

void AutoDestroyer::Start() {
    Owner().SetActive(false);
}

} // namespace ghostline
