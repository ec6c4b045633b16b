// Positions by integer id, for the database's conversations and actors: a direct table while
// the ids are small against their number (the usual 0..n or 1..n), else a hash map. The walks
// look up a conversation and an actor at every step, so the common case must not hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace plat {

class IdIndex {
public:
    static constexpr size_t kNone = SIZE_MAX;

    // Indexes items[0..n) by idOf(item); the first position of an id wins.
    template <class Items, class IdOf> void Build(const Items& items, IdOf idOf) {
        dense.clear();
        hashed.clear();
        int maxId = -1;
        bool negative = false;
        for (const auto& item : items) {
            const int id = idOf(item);
            negative = negative || id < 0;
            if (id > maxId)
                maxId = id;
        }
        const size_t n = items.size();
        useDense = !negative && static_cast<size_t>(maxId) < n * 4 + 64;
        if (useDense) {
            dense.assign(static_cast<size_t>(maxId + 1), kNoPosition);
            for (size_t i = n; i-- > 0;)
                dense[static_cast<size_t>(idOf(items[i]))] = static_cast<uint32_t>(i);
            return;
        }
        for (size_t i = 0; i < n; ++i)
            hashed.try_emplace(idOf(items[i]), i);
    }

    // The position of `id`, or kNone.
    size_t Find(int id) const {
        if (useDense) {
            if (id < 0 || static_cast<size_t>(id) >= dense.size())
                return kNone;
            const uint32_t at = dense[static_cast<size_t>(id)];
            return at == kNoPosition ? kNone : at;
        }
        auto it = hashed.find(id);
        return it == hashed.end() ? kNone : it->second;
    }

    void Clear() {
        dense.clear();
        hashed.clear();
        useDense = true;
    }

private:
    static constexpr uint32_t kNoPosition = UINT32_MAX;
    bool useDense = true;
    std::vector<uint32_t> dense;
    std::unordered_map<int, size_t> hashed;
};

} // namespace plat
