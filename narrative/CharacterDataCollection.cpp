#include "narrative/CharacterDataCollection.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ghostline {

namespace {

constexpr std::array<std::string_view, 12> kDayModeNames = {
    "Sun", "Mon",      "Tue",      "Wed",      "Thu",     "Fri",
    "Sat", "Everyday", "Weekends", "Weekdays", "Anytime", "None"};

DayMode ReadDayMode(const plat::JsonNode& node) {
    if (node.IsNumber()) {
        int v = node.AsInt(-1);
        if (v >= 0 && v < int(kDayModeNames.size()))
            return DayMode(v);
    } else if (node.IsString()) {
        std::string name = node.AsString();
        for (size_t i = 0; i < kDayModeNames.size(); ++i)
            if (kDayModeNames[i] == name)
                return DayMode(i);
    }
    node.Fail("should be one of Sun, Mon, Tue, Wed, Thu, Fri, Sat, Everyday, Weekends, "
              "Weekdays, Anytime, None");
    return DayMode::None;
}

} // namespace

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
    order = std::clamp(order, 0, int(charDataList.size()));
    charDataList.insert(charDataList.begin() + order, &charData);
}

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
        rest.erase(it);
    }
    // Characters added to the content since the order was saved go last, by rank.
    std::stable_sort(rest.begin(), rest.end(), byDefault);
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    charDataList = std::move(ordered);
}

void CharacterDataCollection::PrepareKeys() {
    for (CharacterData* c : charDataList)
        c->unreadMsgNumKey = "actor" + std::to_string(c->actor.ID()) + "_unreadMsgNum";
}

std::unique_ptr<CharacterDataCollection>
CharacterDataCollection::LoadFile(const std::string& path, const std::string& displayName,
                                  std::vector<plat::ContentError>& errors) {
    auto doc = plat::JsonDocument::LoadFile(path, displayName);
    auto collection = std::make_unique<CharacterDataCollection>();
    plat::JsonNode list = doc->Root().Array("characters", doc->Ok());
    for (size_t i = 0; i < list.Size(); ++i) {
        plat::JsonNode n = list.At(i);
        CharacterData c;
        c.actor.m_id = n.Int("actor", true, -1);
        c.dialogData.SetConversationID(n.Int("conversation", true, -1));
        c.defaultOrder = n.Int("defaultOrder", true);
        c.unreadMsgNumKey = n.String("unreadKey", false);
        plat::JsonNode intervals = n.Array("intervals", false);
        for (size_t k = 0; k < intervals.Size(); ++k) {
            plat::JsonNode iv = intervals.At(k);
            OnlineInterval interval;
            interval.dayMode = ReadDayMode(iv.Get("days"));
            interval.hourRange = iv.String("hours", false);
            c.intervals.push_back(std::move(interval));
        }
        collection->Add(std::move(c));
    }
    errors.insert(errors.end(), doc->Errors().begin(), doc->Errors().end());
    if (!doc->Ok())
        return nullptr;
    return collection;
}

} // namespace ghostline
