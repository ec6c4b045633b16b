// Small scene-object helpers: an object that goes away when a named scene becomes active, and
// one that switches itself off before its first frame (a template kept in the scene).
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace ghostline {

class DestroyOnSceneChange : public plat::Component {
public:
    std::string destroyTargetSceneName;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int listener = 0;
};

class AutoDestroyer : public plat::Component {
protected:
    void Start() override;
};

} // namespace ghostline
