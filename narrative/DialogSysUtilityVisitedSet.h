// The visited-entry set of the dialogue walks: (conversation, entry) pairs in an open-addressed
// table that is emptied by bumping a stamp, so that the periodic walks reuse its storage and
// allocate only when a walk visits more entries than any walk before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ghostline {

class DialogSysUtilityVisitedSet {
public:
    void Clear();
    // True when the pair was not in the set (it is now).
    bool Insert(int conversationId, int entryId);
    bool Contains(int conversationId, int entryId) const;
    size_t Size() const { return count; }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t stamp = 0; // the slot is filled when it equals the set's stamp
    };

    static uint64_t Key(int conversationId, int entryId) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(conversationId)) << 32) |
               static_cast<uint32_t>(entryId);
    }
    static size_t Hash(uint64_t key);
    void Grow();

    std::vector<Slot> slots; // size is zero or a power of two
    uint32_t stamp = 1;
    size_t count = 0;
};

} // namespace ghostline
