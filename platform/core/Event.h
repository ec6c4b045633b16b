// A scene event: listeners subscribe, the owner raises it. Raising with no listener does
// nothing. Listeners may unsubscribe (or subscribe others) while it is being raised; that
// raise still calls the listeners it began with, and only those.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

template <class... Args> class Event {
public:
    using Listener = std::function<void(Args...)>;

    int Subscribe(Listener listener) {
        int id = nextId++;
        Writable().emplace_back(id, std::move(listener));
        return id;
    }
    void Unsubscribe(int id) {
        if (listeners)
            std::erase_if(Writable(), [id](const auto& p) { return p.first == id; });
    }
    void Clear() { listeners.reset(); }
    bool HasListeners() const { return listeners && !listeners->empty(); }

    // The list is shared with the raise under way rather than copied for every raise: events
    // raised once per conversation per pass would otherwise copy every listener each time.
    void Raise(Args... args) const {
        if (!HasListeners())
            return;
        std::shared_ptr<const List> held = listeners;
        for (const auto& [id, listener] : *held)
            listener(args...);
    }

private:
    using List = std::vector<std::pair<int, Listener>>;

    // Copied first when a raise holds the list: that raise goes on with the list it began with.
    List& Writable() {
        if (!listeners)
            listeners = std::make_shared<List>();
        else if (listeners.use_count() > 1)
            listeners = std::make_shared<List>(*listeners);
        return *listeners;
    }

    std::shared_ptr<List> listeners;
    int nextId = 1;
};

} // namespace plat
