/*
 * Keeps the object tree and the active state of its objects, and tells the engine when components
 * start or stop being live. An object counts as active only if its own flag and those of all its
 * ancestors are set, so SetActive and SetParent compare that result before and after their change
 * and call PropagateActive only when it flipped. Attach puts a single new component through the
 * same order: Awake first, then live.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Engine.h"

#include <algorithm>

namespace plat {

GameObject::GameObject(Engine& engine, Scene* scene, std::string name)
    : engine(engine), scene(scene), name(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent)
        if (!o->activeSelf)
            return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf == active || destroyPending)
        return;
    // Under an inactive parent both results are false, so the flag changes but nothing is
    // propagated.
    bool was = ActiveInHierarchy();
    activeSelf = active;
    bool now = ActiveInHierarchy();
    if (was != now)
        PropagateActive(now);
}

void GameObject::PropagateActive(bool nowActive) {
    // Index loops: callbacks may add components or children.
    for (size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c.destroyed)
            continue;
        if (nowActive) {
            // The flag is set before the call, so Awake runs once per component even if it causes
            // another activation from inside.
            if (!c.awoken) {
                c.awoken = true;
                c.Awake();
            }
            // Asked again after Awake, because that callback may have switched this object or an
            // ancestor off.
            if (c.enabled && !c.live && !c.destroyPending && ActiveInHierarchy())
                engine.ComponentBecameLive(c);
        } else if (c.live) {
            engine.ComponentStopsBeingLive(c);
        }
    }
    // A child whose own flag is off stays inactive whatever happens above it, so its subtree is
    // skipped.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeSelf)
            children[i]->PropagateActive(nowActive);
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == parent || newParent == this)
        return;
    for (GameObject* p = newParent; p; p = p->parent)
        if (p == this)
            return; // would make a cycle
    bool was = ActiveInHierarchy();
    if (parent)
        std::erase(parent->children, this);
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
        if (parent->scene != scene)
            engine.MoveToScene(*this, *parent->scene);
    }
    bool now = ActiveInHierarchy();
    if (was != now)
        PropagateActive(now);
}

GameObject* GameObject::CreateChild(std::string childName) {
    auto obj = std::make_unique<GameObject>(engine, scene, std::move(childName));
    GameObject* raw = obj.get();
    scene->objects.push_back(std::move(obj));
    raw->parent = this;
    children.push_back(raw);
    return raw;
}

int GameObject::GetSiblingIndex() const {
    if (!parent)
        return 0;
    auto& list = parent->children;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent)
        return;
    auto& list = parent->children;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // Clamped after the erase, so with three children the range is 0 to 2 and INT32_MAX lands
    // last.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.gameObject = this;
    components.push_back(std::move(c));
    engine.Register(ref);
    if (!ActiveInHierarchy())
        return; // Awake waits for the first activation
    ref.awoken = true;
    ref.Awake();
    if (ref.enabled && !ref.live && !ref.destroyPending && !destroyPending && ActiveInHierarchy())
        engine.ComponentBecameLive(ref);
}

} // namespace plat
