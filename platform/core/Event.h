// A scene event: listeners subscribe, the owner raises it. Raising with no listener does
// nothing. Listeners may unsubscribe (or subscribe others) while it is being raised.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace plat {

template <class... Args> class Event {
public:
    using Listener = std::function<void(Args...)>;

    int Subscribe(Listener listener) {
        int id = nextId++;
        listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void Unsubscribe(int id) {
        std::erase_if(listeners, [id](const auto& p) { return p.first == id; });
    }
    void Clear() { listeners.clear(); }
    bool HasListeners() const { return !listeners.empty(); }

    void Raise(Args... args) const {
        if (listeners.empty())
            return;
        auto copy = listeners;
        for (auto& [id, listener] : copy)
            listener(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 1;
};

} // namespace plat
