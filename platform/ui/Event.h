// A list of handlers called in the order they were added (click, value changed...).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace plat::ui {

template <class... Args> class UIEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Handler h) {
        int id = nextId++;
        handlers.emplace_back(id, std::move(h));
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(handlers, [id](const auto& p) { return p.first == id; });
    }
    void RemoveAllListeners() { handlers.clear(); }
    size_t ListenerCount() const { return handlers.size(); }

    // Handlers added or removed while it runs take effect from the next call.
    void Invoke(Args... args) const {
        auto copy = handlers;
        for (auto& [id, h] : copy)
            h(args...);
    }

    // Copies of widgets start without handlers: a handler belongs to whoever added it.
    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }

private:
    std::vector<std::pair<int, Handler>> handlers;
    int nextId = 1;
};

} // namespace plat::ui
