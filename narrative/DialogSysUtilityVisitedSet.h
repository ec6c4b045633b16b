// The visited-entry set of the dialogue walks: (conversation, entry) pairs, emptied by bumping a
// stamp, so that the periodic walks reuse its storage and allocate only when a walk visits more
// entries than any walk before it.
//
// A walk stays almost always inside the conversation it starts in, whose entry ids are small
// and dense: those pairs are a flat array of stamps indexed by entry id; any other pair goes to
// an open-addressed table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ghostline {

class DialogSysUtilityVisitedSet {
public:
    // Empties the set for a walk in `homeConversationId`, whose entry ids below `homeIdLimit`
    // take the flat path.
    void Clear(int homeConversationId = -1, size_t homeIdLimit = 0);
    // True when the pair was not in the set (it is now).
    bool Insert(int conversationId, int entryId) {
        if (uint32_t* s = HomeStamp(conversationId, entryId)) {
            if (*s == stamp)
                return false;
            *s = stamp;
            ++count;
            return true;
        }
        return InsertOther(conversationId, entryId);
    }
    bool Contains(int conversationId, int entryId) const {
        if (const uint32_t* s = HomeStamp(conversationId, entryId))
            return *s == stamp;
        return ContainsOther(conversationId, entryId);
    }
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
    uint32_t* HomeStamp(int conversationId, int entryId) {
        return conversationId == home && static_cast<uint32_t>(entryId) < homeLimit
                   ? &homeStamps[static_cast<uint32_t>(entryId)]
                   : nullptr;
    }
    const uint32_t* HomeStamp(int conversationId, int entryId) const {
        return const_cast<DialogSysUtilityVisitedSet*>(this)->HomeStamp(conversationId, entryId);
    }
    bool InsertOther(int conversationId, int entryId);
    bool ContainsOther(int conversationId, int entryId) const;
    void Grow();

    std::vector<uint32_t> homeStamps; // by entry id; an id is in when its stamp is the set's
    int home = -1;
    uint32_t homeLimit = 0;  // ids below take the flat path in this walk
    std::vector<Slot> slots; // size is zero or a power of two, at most half used
    size_t otherCount = 0;   // pairs in `slots`
    uint32_t stamp = 1;
    size_t count = 0;
};

} // namespace ghostline
