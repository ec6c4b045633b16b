// The object pool: copies of template nodes, handed out and taken back, never destroyed while
// the pool lives. A list rebuilt from the pool reuses the same nodes (and their widgets).
//
// The owner calls the entry's own Reset before Despawn; the pool only deactivates the node
// and keeps it out of every canvas until it is spawned again.
#pragma once

#include "platform/ui/Node.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace plat::ui {

class ObjectPool {
public:
    ObjectPool();
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A copy of the template as the last child of parent, active, with the template's local
    // layout values; a returned copy of the same template is reused before a new one is made.
    Node& Spawn(const Node& templ, Node& parent);
    template <class T> T* Spawn(const Node& templ, Node& parent) {
        return Spawn(templ, parent).GetWidget<T>();
    }
    // Takes a spawned node back (deactivated, out of its tree). False (and a warning) for a
    // node this pool did not hand out or already holds.
    bool Despawn(Node& node);

    size_t AvailableFor(const Node& templ) const;
    size_t CreatedCount() const { return created; }
    size_t InUseCount() const { return inUse.size(); }

private:
    std::unordered_map<const Node*, std::vector<std::unique_ptr<Node>>> free;
    std::unordered_map<const Node*, const Node*> inUse; // spawned node -> template
    size_t created = 0;
};

} // namespace plat::ui
