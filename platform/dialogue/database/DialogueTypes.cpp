#include "platform/dialogue/database/DialogueTypes.h"

#include <algorithm>

namespace plat {

namespace {
const std::string kEmpty;
}

const std::string* FindField(const CustomFields& fields, std::string_view title) {
    for (const CustomField& f : fields)
        if (f.title == title)
            return &f.value;
    return nullptr;
}

void LocalizedText::SetAll(std::string text) {
    common = std::move(text);
    byLanguage.clear();
}

void LocalizedText::Set(std::string_view languageCode, std::string text) {
    for (auto& [code, value] : byLanguage)
        if (code == languageCode) {
            value = std::move(text);
            return;
        }
    byLanguage.emplace_back(std::string(languageCode), std::move(text));
}

const std::string* LocalizedText::Find(std::string_view languageCode) const {
    for (const auto& [code, value] : byLanguage)
        if (code == languageCode)
            return &value;
    return nullptr;
}

const std::string& LocalizedText::Get(std::string_view languageCode,
                                      std::string_view fallbackCode) const {
    if (const std::string* s = Find(languageCode); s && !s->empty())
        return *s;
    if (!common.empty())
        return common;
    if (const std::string* s = Find(fallbackCode); s && !s->empty())
        return *s;
    for (const auto& [code, value] : byLanguage)
        if (!value.empty())
            return value;
    return kEmpty;
}

bool LocalizedText::Empty() const {
    if (!common.empty())
        return false;
    return std::all_of(byLanguage.begin(), byLanguage.end(),
                       [](const auto& p) { return p.second.empty(); });
}

const DialogueEntry* Conversation::FindEntry(int entryId) const {
    if (!dense.empty() || sparse.empty()) {
        if (entryId < 0 || static_cast<size_t>(entryId) >= dense.size())
            return nullptr;
        int32_t i = dense[static_cast<size_t>(entryId)];
        return i < 0 ? nullptr : &entries[static_cast<size_t>(i)];
    }
    auto it = std::lower_bound(sparse.begin(), sparse.end(), entryId,
                               [](const auto& p, int id) { return p.first < id; });
    if (it == sparse.end() || it->first != entryId)
        return nullptr;
    return &entries[static_cast<size_t>(it->second)];
}

DialogueEntry* Conversation::FindEntry(int entryId) {
    return const_cast<DialogueEntry*>(std::as_const(*this).FindEntry(entryId));
}

void Conversation::IndexEntries() {
    dense.clear();
    sparse.clear();
    int maxId = -1;
    bool negative = false;
    for (const DialogueEntry& e : entries) {
        maxId = std::max(maxId, e.id);
        negative = negative || e.id < 0;
    }
    // A direct table while it stays small against the number of entries.
    bool useDense = !negative && static_cast<size_t>(maxId) < entries.size() * 4 + 64;
    if (useDense) {
        dense.assign(static_cast<size_t>(maxId + 1), -1);
        // The first entry of an id wins, as the loader reports later duplicates.
        for (size_t i = entries.size(); i-- > 0;)
            dense[static_cast<size_t>(entries[i].id)] = static_cast<int32_t>(i);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        sparse.emplace_back(entries[i].id, static_cast<int32_t>(i));
    std::stable_sort(sparse.begin(), sparse.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (sparse.empty())
        return;
    // Keep the first of equal ids.
    sparse.erase(std::unique(sparse.begin(), sparse.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 sparse.end());
}

} // namespace plat
