#include "narrative/DialogSysUtilityVisitedSet.h"

namespace ghostline {

void DialogSysUtilityVisitedSet::Clear() {
    count = 0;
    if (++stamp == 0) { // wrapped: old stamps could read as filled again
        for (Slot& s : slots)
            s.stamp = 0;
        stamp = 1;
    }
}

size_t DialogSysUtilityVisitedSet::Hash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}

bool DialogSysUtilityVisitedSet::Contains(int conversationId, int entryId) const {
    if (slots.empty())
        return false;
    const uint64_t key = Key(conversationId, entryId);
    const size_t mask = slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots[i];
        if (s.stamp != stamp)
            return false;
        if (s.key == key)
            return true;
    }
}

bool DialogSysUtilityVisitedSet::Insert(int conversationId, int entryId) {
    if ((count + 1) * 2 > slots.size())
        Grow();
    const uint64_t key = Key(conversationId, entryId);
    const size_t mask = slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Slot& s = slots[i];
        if (s.stamp != stamp) {
            s.key = key;
            s.stamp = stamp;
            ++count;
            return true;
        }
        if (s.key == key)
            return false;
    }
}

void DialogSysUtilityVisitedSet::Grow() {
    std::vector<Slot> old;
    old.swap(slots);
    const uint32_t oldStamp = stamp;
    slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    stamp = 1;
    count = 0;
    for (const Slot& s : old)
        if (s.stamp == oldStamp)
            Insert(static_cast<int>(s.key >> 32), static_cast<int>(static_cast<uint32_t>(s.key)));
}

} // namespace ghostline
