// A loaded scene: a name and the objects created in it.
#pragma once

#include "platform/engine/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {

class Scene {
public:
    Scene(std::string name, int handle) : name(std::move(name)), handle(handle) {}
    const std::string& Name() const { return name; }
    int Handle() const { return handle; }
    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects; }

private:
    friend class Engine;
    friend class GameObject;
    std::string name;
    int handle;
    std::vector<std::unique_ptr<GameObject>> objects;
};

} // namespace plat
