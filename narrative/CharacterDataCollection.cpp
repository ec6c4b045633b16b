/*
 * Builds the character list from JSON, checks it and reorders it. LoadFile does not stop at the
 * first bad field: the document gathers its errors while stand-by values keep the loop going, and
 * the uniqueness check follows only if the document is in order. A collection is returned only
 * when neither stage found an error. From then on the friend-list order exists only in the pointer
 * list; SetOrder and Reorder rearrange that and leave the owning storage alone.
 */
#include "narrative/CharacterDataCollection.h"

#include "platform/core/JsonReader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ghostline {

namespace {

// The order must match the numeric values of DayMode, because a name's position is cast straight
// to the enum: "Everyday" at position 7 gives the same mode as the number 7.
constexpr std::array<std::string_view, 12> kDayModeNames = {
    "Sun", "Mon",      "Tue",      "Wed",      "Thu",     "Fri",
    "Sat", "Everyday", "Weekends", "Weekdays", "Anytime", "None"};

DayMode ReadDayMode(const plat::JsonNode& node) {
    if (node.IsNumber()) {
        // A number that does not read as an int becomes -1, falls outside 0 to 11 and ends at the
        // error below.
        int v = node.Int().value_or(-1);
        if (v >= 0 && v < int(kDayModeNames.size()))
            return DayMode(v);
    } else if (node.IsString()) {
        std::string name = node.TextValue();
        for (size_t i = 0; i < kDayModeNames.size(); ++i)
            if (kDayModeNames[i] == name)
                return DayMode(i);
    }
    node.Fail("expected one of Sun, Mon, Tue, Wed, Thu, Fri, Sat, Everyday, Weekends, "
              "Weekdays, Anytime, None");
    return DayMode::None;
}

// The saved order names characters by defaultOrder and each count is saved under its unread
// key, so both must be unique: two characters sharing one would swap places or counts.
void CheckUniqueKeys(const std::vector<CharacterData*>& list, const std::vector<std::string>& paths,
                     const std::string& file, std::vector<plat::LoadError>& errors) {
    // paths[i] must belong to list[i]. LoadFile ensures this by adding a path only for entries it
    // also adds to the collection, and by checking before anything is reordered.
    for (size_t i = 0; i < list.size(); ++i) {
        const CharacterData& c = *list[i];
        if (c.unreadMsgNumKey.empty())
            errors.push_back({file, paths[i] + ".unreadKey",
                              "the unread key of actor " + std::to_string(c.actor.ID()) +
                                  " is missing or empty"});
        // Looking back at earlier entries only reports each clashing pair once, at the later
        // entry. Three characters with the same rank give three errors: one at the second, two at
        // the third.
        for (size_t k = 0; k < i; ++k) {
            const CharacterData& other = *list[k];
            if (c.defaultOrder == other.defaultOrder)
                errors.push_back({file, paths[i] + ".defaultOrder",
                                  "defaultOrder " + std::to_string(c.defaultOrder) +
                                      " is also the defaultOrder of " + paths[k] + " (actor " +
                                      std::to_string(other.actor.ID()) + ")"});
            // Empty keys were reported above, so two of them are not called duplicates as well.
            if (!c.unreadMsgNumKey.empty() && c.unreadMsgNumKey == other.unreadMsgNumKey)
                errors.push_back({file, paths[i] + ".unreadKey",
                                  "unread key \"" + c.unreadMsgNumKey + "\" is also the key of " +
                                      paths[k] + " (actor " + std::to_string(other.actor.ID()) +
                                      ")"});
        }
    }
}

} // namespace

// The collection owns the record through storage. Growing that vector moves the unique_ptrs, not
// the records, so the returned reference and the pointers in the list stay valid.
CharacterData& CharacterDataCollection::Add(CharacterData data) {
    storage.push_back(std::make_unique<CharacterData>(std::move(data)));
    charDataList.push_back(storage.back().get());
    return *storage.back();
}

CharacterData* CharacterDataCollection::GetCharData(int conversationID) const {
    for (CharacterData* c : charDataList)
        if (c->dialogData.ConversationID() == conversationID)
            return c;
    return nullptr;
}

void CharacterDataCollection::SetOrder(CharacterData& charData, int order) {
    auto it = std::find(charDataList.begin(), charDataList.end(), &charData);
    if (it == charDataList.end())
        return;
    charDataList.erase(it);
    // Clamped to the size after the removal, so `order` is the final index: in a list of five,
    // four remain, 9 becomes 4 (the last place) and -2 becomes 0.
    order = std::clamp(order, 0, int(charDataList.size()));
    charDataList.insert(charDataList.begin() + order, &charData);
}

// For example, with ranks 0 to 3 in the content and a saved order of 2, 7, 0, the result is 2, 0,
// 1, 3: the 7 is passed over, and 1 and 3 follow by rank.
void CharacterDataCollection::Reorder(const std::vector<int32_t>& refOrder) {
    auto byDefault = [](const CharacterData* a, const CharacterData* b) {
        return a->defaultOrder < b->defaultOrder;
    };
    if (refOrder.empty()) {
        std::stable_sort(charDataList.begin(), charDataList.end(), byDefault);
        return;
    }
    std::vector<CharacterData*> rest = charDataList;
    std::vector<CharacterData*> ordered;
    ordered.reserve(rest.size());
    for (int32_t v : refOrder) {
        auto it = std::find_if(rest.begin(), rest.end(),
                               [v](const CharacterData* c) { return c->defaultOrder == v; });
        if (it == rest.end())
            continue; // a character the content no longer has
        ordered.push_back(*it);
        // Taken out of the rest, a character cannot be listed twice: a repeated value in the saved
        // order finds nothing the second time.
        rest.erase(it);
    }
    // Characters added to the content since the order was saved go last, by rank.
    std::stable_sort(rest.begin(), rest.end(), byDefault);
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    charDataList = std::move(ordered);
}

void CharacterDataCollection::PrepareKeys() {
    // Replaces keys read from the file too; actor 3 gets "actor3_unreadMsgNum". A count saved
    // under a different key is not carried over.
    for (CharacterData* c : charDataList)
        c->unreadMsgNumKey = "actor" + std::to_string(c->actor.ID()) + "_unreadMsgNum";
}

std::unique_ptr<CharacterDataCollection>
CharacterDataCollection::LoadFile(const std::string& path, const std::string& displayName,
                                  std::vector<plat::LoadError>& errors) {
    auto doc = plat::JsonDocument::LoadFile(path, displayName);
    auto collection = std::make_unique<CharacterDataCollection>();
    plat::JsonNode root = doc->Root();
    root.ExpectObject("an object with a list \"characters\"");
    plat::JsonNode list = root.Member("characters", true);
    list.ExpectList("characters");
    std::vector<std::string> paths;
    for (size_t i = 0; i < list.Size(); ++i) {
        plat::JsonNode n = list.At(i);
        if (!n.ExpectObject("a character"))
            continue;
        paths.push_back(n.Path());
        CharacterData c;
        // The fallbacks let reading go on after a bad field, so one load can report several
        // errors.
        c.actor.m_id = n.Int("actor", true).value_or(-1);
        c.dialogData.SetConversationID(n.Int("conversation", true).value_or(-1));
        c.defaultOrder = n.Int("defaultOrder", true).value_or(0);
        // A missing key becomes empty here and is turned into an error by CheckUniqueKeys.
        c.unreadMsgNumKey = n.Text("unreadKey", false).value_or("");
        plat::JsonNode intervals = n.Member("intervals", false);
        intervals.ExpectList("online intervals");
        for (size_t k = 0; k < intervals.Size(); ++k) {
            plat::JsonNode iv = intervals.At(k);
            if (!iv.ExpectObject("an online interval"))
                continue;
            OnlineInterval interval;
            interval.dayMode = ReadDayMode(iv.Get("days"));
            interval.hourRange = iv.Text("hours", false).value_or("");
            c.intervals.push_back(std::move(interval));
        }
        collection->Add(std::move(c));
    }
    errors.insert(errors.end(), doc->Errors().begin(), doc->Errors().end());
    // Stops before the uniqueness check, where fallback ranks of 0 would show up as duplicates
    // that the file does not contain.
    if (!doc->Ok())
        return nullptr;
    // The caller's list may already hold errors, from this call or before it, so only growth
    // counts as a failure of the check.
    const size_t before = errors.size();
    CheckUniqueKeys(collection->charDataList, paths, displayName, errors);
    if (errors.size() != before)
        return nullptr;
    return collection;
}

} // namespace ghostline
