// The characters in friend-list order (index 0 is the top), loaded from the characters file.
#pragma once

#include "narrative/CharacterData.h"
#include "platform/core/LoadError.h"

#include <memory>
#include <string>
#include <vector>

namespace ghostline {

class CharacterDataCollection {
public:
    // Records live at stable addresses: the list reorders pointers, not records.
    std::vector<CharacterData*> charDataList;

    CharacterDataCollection() = default;
    CharacterDataCollection(const CharacterDataCollection&) = delete;
    CharacterDataCollection& operator=(const CharacterDataCollection&) = delete;

    CharacterData& Add(CharacterData data);

    // The first character whose private conversation is `conversationID`, or nullptr.
    CharacterData* GetCharData(int conversationID) const;
    // Moves `charData` to index `order`.
    void SetOrder(CharacterData& charData, int order);
    // Empty: sorts by defaultOrder. Otherwise the saved order, merged with what the content
    // holds now: unknown values are skipped and characters the order does not name are
    // appended by defaultOrder.
    void Reorder(const std::vector<int32_t>& refOrder);
    // Sets every unread key to "actor{0}_unreadMsgNum" (an authoring aid).
    void PrepareKeys();

    // Loads the characters file (docs/characters.md). Errors name the file and the place.
    static std::unique_ptr<CharacterDataCollection> LoadFile(const std::string& path,
                                                             const std::string& displayName,
                                                             std::vector<plat::LoadError>& errors);

private:
    std::vector<std::unique_ptr<CharacterData>> storage;
};

} // namespace ghostline
