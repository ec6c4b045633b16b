/*
 * Handles the slower half of the visited set: starting a new walk, and the hashed pairs that the
 * inline Insert and Contains hand over when an id has no flat stamp. Both storages share one
 * stamp, so bumping it in Clear empties them together without touching their contents. Clear must
 * come before each walk, since it also picks the conversation whose ids go flat.
 */
#include "narrative/DialogSysUtilityVisitedSet.h"

#include <algorithm>

namespace ghostline {

namespace {

// Flat stamps for ids up to here (a conversation with a stray large id keeps the rest hashed).
constexpr size_t kHomeIdLimit = size_t(1) << 16;

} // namespace

void DialogSysUtilityVisitedSet::Clear(int homeConversationId, size_t homeIdLimit) {
    count = 0;
    otherCount = 0;
    if (++stamp == 0) { // wrapped: old stamps could read as filled again
        for (Slot& s : slots)
            s.stamp = 0;
        std::fill(homeStamps.begin(), homeStamps.end(), 0u);
        stamp = 1;
    }
    home = homeConversationId;
    homeIdLimit = std::min(homeIdLimit, kHomeIdLimit);
    // The array only grows. After a walk with limit 500, one with limit 100 keeps 500 stamps but
    // uses the first 100; stamps left by another home conversation are older than the set's and
    // read as absent.
    if (homeStamps.size() < homeIdLimit)
        homeStamps.resize(homeIdLimit, 0u); // new stamps are 0: never the set's
    homeLimit = static_cast<uint32_t>(homeIdLimit);
}

// The conversation id sits in the key's upper half, while callers mask off all but the low bits.
// Without the mixing, entry 5 of every conversation would start probing at the same slot.
size_t DialogSysUtilityVisitedSet::Hash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}

bool DialogSysUtilityVisitedSet::ContainsOther(int conversationId, int entryId) const {
    if (slots.empty())
        return false;
    const uint64_t key = Key(conversationId, entryId);
    const size_t mask = slots.size() - 1;
    // Pairs are never removed singly, so the first slot with an old stamp ends the search. The
    // loop terminates because at least half the slots are free.
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots[i];
        if (s.stamp != stamp)
            return false;
        if (s.key == key)
            return true;
    }
}

bool DialogSysUtilityVisitedSet::InsertOther(int conversationId, int entryId) {
    // Must run before the mask is taken, as it changes the size. With 64 slots the 33rd pair grows
    // the table (33 * 2 > 64); the first pair ever creates it.
    if ((otherCount + 1) * 2 > slots.size())
        Grow();
    const uint64_t key = Key(conversationId, entryId);
    const size_t mask = slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Slot& s = slots[i];
        if (s.stamp != stamp) {
            s.key = key;
            s.stamp = stamp;
            ++count;
            ++otherCount;
            return true;
        }
        if (s.key == key)
            return false;
    }
}

void DialogSysUtilityVisitedSet::Grow() {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    // Only this walk's pairs move over, so leftovers of earlier walks vanish here. The keys are
    // distinct, so finding a free slot needs no key comparison, and the counts stay as they are.
    for (const Slot& s : old)
        if (s.stamp == stamp) {
            Slot* to = &slots[Hash(s.key) & (slots.size() - 1)];
            while (to->stamp == stamp)
                to = to == &slots.back() ? &slots.front() : to + 1;
            *to = s;
        }
}

} // namespace ghostline
