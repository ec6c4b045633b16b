// Delivery of an operation by name to the story functions' object, as a conversation's
// SendToManager does it: to every receiver on that object, and with broadcast to those below.
#include "platform/engine/GameObject.h"
#include "story/FunctionsManager.h"

namespace ghostline {

namespace {

bool DeliverTo(plat::GameObject& object, const std::string& name,
               const std::vector<std::string>& args, bool broadcast) {
    if (!object.ActiveInHierarchy() || object.IsDestroyPending())
        return false;
    bool handled = false;
    // Receivers may add components or objects while they run: walk copies.
    std::vector<OperationReceiver*> receivers;
    for (const auto& c : object.Components())
        if (c->IsEnabled() && !c->IsDestroyPending())
            if (auto* r = dynamic_cast<OperationReceiver*>(c.get()))
                receivers.push_back(r);
    for (OperationReceiver* r : receivers)
        handled = r->ReceiveOperation(name, args) || handled;
    if (broadcast) {
        std::vector<plat::GameObject*> children = object.Children();
        for (plat::GameObject* child : children)
            handled = DeliverTo(*child, name, args, true) || handled;
    }
    return handled;
}

} // namespace

bool FunctionsManager::DeliverOperation(const std::string& name,
                                        const std::vector<std::string>& args, bool broadcast) {
    FunctionsManager* self = GetInstanceDirectly();
    if (!self)
        return false;
    return DeliverTo(self->Owner(), name, args, broadcast);
}

} // namespace ghostline
