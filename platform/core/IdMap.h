// A map keyed by the ids a story gives its conversations: non-negative numbers in a few runs
// (the friends from 1, the posts from 100000), looked up for every conversation at every
// update pass. Ids below a bound sit in pages of a flat table made as the runs need them, found
// with two loads instead of hashing and a pointer chase; the rest (negative, or beyond the
// bound) go to a hash map. Values stay where they are until Clear.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plat {

template <class T> class IdMap {
public:
    const T* Find(int id) const {
        if (IsPaged(id)) {
            const size_t page = size_t(id) >> kPageBits;
            if (page >= pages.size() || !pages[page])
                return nullptr;
            const std::optional<T>& slot = (*pages[page])[size_t(id) & kPageMask];
            return slot ? &*slot : nullptr;
        }
        auto it = others.find(id);
        return it == others.end() ? nullptr : &it->second;
    }
    T* Find(int id) { return const_cast<T*>(static_cast<const IdMap&>(*this).Find(id)); }

    // Inserts a default value when the id has none.
    T& operator[](int id) {
        if (!IsPaged(id))
            return others[id];
        const size_t page = size_t(id) >> kPageBits;
        if (page >= pages.size())
            pages.resize(page + 1);
        if (!pages[page])
            pages[page] = std::make_unique<Page>();
        std::optional<T>& slot = (*pages[page])[size_t(id) & kPageMask];
        if (!slot)
            slot.emplace();
        return *slot;
    }
    // Keeps the value already there; answers whether it inserted.
    bool TryEmplace(int id, T value) {
        if (Find(id))
            return false;
        (*this)[id] = std::move(value);
        return true;
    }
    void Clear() {
        pages.clear();
        others.clear();
    }

private:
    static constexpr size_t kPageBits = 8;
    static constexpr size_t kPageMask = (size_t(1) << kPageBits) - 1;
    // The page directory for ids up to here is at most 64k pointers.
    static constexpr int kPagedLimit = 1 << 24;
    using Page = std::array<std::optional<T>, size_t(1) << kPageBits>;

    static bool IsPaged(int id) { return id >= 0 && id < kPagedLimit; }

    std::vector<std::unique_ptr<Page>> pages;
    std::unordered_map<int, T> others;
};

} // namespace plat
