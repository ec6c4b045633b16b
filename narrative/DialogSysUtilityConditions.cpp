/*
 * Compiles an entry's condition once and evaluates the kept handle on later calls. Holds() binds
 * the cache to the environment, finds the entry's slot and recompiles only if the condition text
 * has changed. Slots for ids from 0 up to kFlatLimit lie in a table per conversation, indexed by
 * entry id; other ids share one open-addressing hash table. Handles belong to one environment:
 * Clear() releases them to it, whereas Forget() drops them without calling it.
 */
#include "narrative/DialogSysUtilityConditions.h"

#include <utility>

namespace ghostline {

namespace {

std::string EntryContext(const plat::DialogueEntry& entry) {
    return "conversation " + std::to_string(entry.conversationId) + " entry " +
           std::to_string(entry.id) + " condition";
}

size_t Hash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}

} // namespace

void DialogSysUtilityConditions::Bind(plat::LuaEnvironment& lua) {
    if (environment != &lua) {
        Forget();
        environment = &lua;
    }
}

DialogSysUtilityConditions::Table& DialogSysUtilityConditions::TableOf(plat::LuaEnvironment& lua,
                                                                       int conversationId) {
    Bind(lua);
    if (lastTable && lastConversation == conversationId)
        return *lastTable;
    lastConversation = conversationId;
    if (const size_t* at = tableOf.Find(conversationId))
        return *(lastTable = tables[*at].get());
    // The index is read before the new table is added, so it names the place that table gets.
    // Tables sit behind pointers, which keeps lastTable and a walk's home table valid as the
    // vector grows.
    tableOf[conversationId] = tables.size();
    return *(lastTable = tables.emplace_back(std::make_unique<Table>()).get());
}

DialogSysUtilityConditions::Keyed& DialogSysUtilityConditions::Slot(uint64_t key) {
    // Linear probing, where an invalid handle marks a free slot. The mask needs a power-of-two
    // size (64, then doubled), and a search for an absent key ends only because Find keeps slots
    // free.
    const size_t mask = others.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Keyed& k = others[i];
        if (!k.cached.handle.IsValid() || k.key == key)
            return k;
    }
}

void DialogSysUtilityConditions::Grow() {
    std::vector<Keyed> old;
    old.swap(others);
    others.resize(old.empty() ? 64 : old.size() * 2);
    for (Keyed& k : old)
        if (k.cached.handle.IsValid())
            Slot(k.key) = std::move(k);
}

DialogSysUtilityConditions::Cached&
DialogSysUtilityConditions::Find(Table* table, const plat::DialogueEntry& entry) {
    if (entry.id >= 0 && entry.id < kFlatLimit) {
        Table& t = table ? *table : TableOf(*environment, entry.conversationId);
        if (static_cast<size_t>(entry.id) >= t.size())
            t.resize(static_cast<size_t>(entry.id) + 1);
        return t[static_cast<size_t>(entry.id)];
    }
    // Keeps the table about half full at most: with 32 keys in 64 slots, the next call computes
    // (32 + 1) * 2 = 66 and doubles the size.
    if ((othersCount + 1) * 2 > others.size())
        Grow();
    const uint64_t key = Key(entry.conversationId, entry.id);
    Keyed& k = Slot(key);
    if (!k.cached.handle.IsValid()) {
        k.key = key;
        ++othersCount;
    }
    return k.cached;
}

bool DialogSysUtilityConditions::Holds(plat::LuaEnvironment& lua, const plat::DialogueEntry& entry,
                                       std::string& error, Table* table) {
    if (entry.condition.empty())
        return true;
    Bind(lua);
    Cached& cached = Find(table, entry);
    // The same address saves comparing the text. A different address with equal text keeps the
    // handle; only changed text has its handle released and is compiled again.
    if (cached.source.data() != entry.condition.data()) { // not known to be the same text
        const bool compiled = cached.handle.IsValid();
        if (!compiled || cached.source.view() != entry.condition.view()) {
            if (compiled)
                lua.ReleaseCondition(cached.handle);
            else
                ++count;
            cached.handle = lua.CompileCondition(entry.condition, EntryContext(entry));
        }
        cached.source = entry.condition; // share the entry's block from now on
    }
    plat::LuaConditionResult result = lua.EvaluateCondition(cached.handle);
    if (!result.ok) {
        error = std::move(result.error);
        return false;
    }
    return result.value;
}

void DialogSysUtilityConditions::Clear() {
    if (environment) {
        for (const auto& t : tables)
            for (const Cached& c : *t)
                if (c.handle.IsValid())
                    environment->ReleaseCondition(c.handle);
        for (const Keyed& k : others)
            if (k.cached.handle.IsValid())
                environment->ReleaseCondition(k.cached.handle);
    }
    Forget();
}

void DialogSysUtilityConditions::Forget() {
    // The tables themselves stay (a walk may hold one while a nested call rebinds); emptied.
    for (auto& t : tables)
        Table().swap(*t);
    others.clear();
    othersCount = 0;
    count = 0;
    environment = nullptr;
}

} // namespace ghostline
