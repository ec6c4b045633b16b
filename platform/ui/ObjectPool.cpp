/*
 * Keeps returned nodes in a list per template address and remembers the template of each node
 * handed out, so that Despawn can file it under the right one.
 */
#include "platform/ui/ObjectPool.h"

#include "platform/core/Log.h"

namespace plat::ui {

ObjectPool::ObjectPool() = default;
ObjectPool::~ObjectPool() = default;

Node& ObjectPool::Spawn(const Node& templ, Node& parent) {
    std::unique_ptr<Node> node;
    auto& list = free[&templ];
    if (!list.empty()) {
        node = std::move(list.back());
        list.pop_back();
    } else {
        node = templ.Clone();
        ++created;
    }
    Node& ref = parent.AddChild(std::move(node));
    // Needed in both cases: a reused node was deactivated by Despawn, and a fresh clone copies the
    // template's active flag, which may be off.
    ref.SetActive(true);
    inUse[&ref] = &templ;
    return ref;
}

bool ObjectPool::Despawn(Node& node) {
    auto it = inUse.find(&node);
    if (it == inUse.end()) {
        Log::Warning("object pool: " + node.Name() + " was not taken from this pool");
        return false;
    }
    // The template is read before the erase, which invalidates the iterator.
    const Node* templ = it->second;
    inUse.erase(it);
    node.SetActive(false);
    std::unique_ptr<Node> owned = node.Detach();
    if (!owned) {
        Log::Warning("object pool: " + node.Name() + " has no parent to be taken from");
        return false;
    }
    free[templ].push_back(std::move(owned));
    return true;
}

size_t ObjectPool::AvailableFor(const Node& templ) const {
    auto it = free.find(&templ);
    return it == free.end() ? 0 : it->second.size();
}

} // namespace plat::ui
