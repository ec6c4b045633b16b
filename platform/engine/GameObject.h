// A scene object: a name, an active flag, a parent and children, and components.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Scene;

class GameObject {
public:
    GameObject(Engine& engine, Scene* scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    Engine& GetEngine() const { return engine; }
    Scene* GetScene() const { return scene; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    GameObject* Parent() const { return parent; }
    const std::vector<GameObject*>& Children() const { return children; }
    // Re-parents this object (nullptr: a root of its scene). Children follow their root
    // across scenes.
    void SetParent(GameObject* newParent);
    GameObject* CreateChild(std::string childName);

    // Sibling order among the parent's children (first is drawn first / listed on top).
    int GetSiblingIndex() const;
    // Moves this object to `index` among its siblings, clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T> T* GetComponent() const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed)
                return t;
        return nullptr;
    }
    template <class T> T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>())
            return t;
        for (GameObject* child : children)
            if (T* t = child->GetComponentInChildren<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    bool IsDestroyPending() const { return destroyPending; }

private:
    friend class Engine;
    friend class Scene;
    void Attach(std::unique_ptr<Component> c);
    // Called when ActiveInHierarchy may have changed for this subtree.
    void PropagateActive(bool nowActive);

    Engine& engine;
    Scene* scene;
    std::string name;
    bool activeSelf = true;
    bool destroyPending = false;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children; // owned by the scene's object list
    std::vector<std::unique_ptr<Component>> components;
};

} // namespace plat
