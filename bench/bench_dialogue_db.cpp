// Conversation database: entry lookup against a linear search over the same records, and
// loading a document against parsing the same JSON alone. Both comparisons run in the same
// process on the same data; the *_Ratio benchmarks report the quotient as a counter, which is
// the number to watch (absolute times depend on the machine).
#include "platform/dialogue/database/ConversationDatabase.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kConversations = 200;
constexpr int kEntries = 100;

// Builds the JSON text of 200 conversations with ids 0 to 199 and titles "C0" to "C199". Each has
// entries 0 to 99, so entry ids repeat between conversations and an entry is identified only by
// both ids together.
std::string MakeDocument() {
    std::string doc =
        R"({"actors": [{"id": 1, "name": "P", "isPlayer": true}, {"id": 2, "name": "M"}],
                         "conversations": [)";
    for (int c = 0; c < kConversations; ++c) {
        if (c)
            doc += ",";
        doc += "{\"id\": " + std::to_string(c) + ", \"title\": \"C" + std::to_string(c) +
               "\", \"actor\": 2, \"conversant\": 1, \"entries\": [";
        for (int e = 0; e < kEntries; ++e) {
            if (e)
                doc += ",";
            // Entries 0, 3, 6 and so on belong to actor 1, the others to actor 2. Each entry links
            // to the next; entry 99 gets an empty link list, which ends the chain.
            doc += "{\"id\": " + std::to_string(e) + ", \"actor\": " + (e % 3 ? "2" : "1") +
                   ", \"text\": {\"zh-TW\": \"第" + std::to_string(e) + "句\", \"en\": \"Line " +
                   std::to_string(e) +
                   "\"}, \"condition\": \"Variable[\\\"x\\\"] ~= " + std::to_string(e) +
                   "\", \"fields\": {\"FetchDepth\": \"1\"}, \"links\": [" +
                   (e + 1 < kEntries ? std::to_string(e + 1) : std::string()) + "]}";
        }
        doc += "]}";
    }
    return doc + "]}";
}

// Built on the first call and then shared. The benchmarks call it before their loops, so the build
// stays out of their timings.
const plat::ConversationDatabase& Database() {
    static plat::ConversationDatabase db = [] {
        plat::DatabaseLoad load = plat::ConversationDatabase::LoadText(MakeDocument(), "bench");
        return std::move(load.database);
    }();
    return db;
}

// What a database without indexes does.
const plat::DialogueEntry* LinearFind(const plat::ConversationDatabase& db, int conv, int entry) {
    for (const plat::Conversation& c : db.Conversations())
        if (c.id == conv) {
            for (const plat::DialogueEntry& e : c.entries)
                if (e.id == entry)
                    return &e;
            return nullptr;
        }
    return nullptr;
}

// Wall time of one call of `f`, including the destruction of temporaries made inside it.
template <class F> double Seconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_EntryLookup_Ratio(benchmark::State& state) {
    const plat::ConversationDatabase& db = Database();
    double indexed = 0, linear = 0;
    for (auto _ : state) {
        // Entries 0, 7, up to 98 make 15 per conversation, so 3000 lookups a pass, every one a
        // hit. The linear pass asks for the same pairs.
        indexed += Seconds([&] {
            for (int c = 0; c < kConversations; ++c)
                for (int e = 0; e < kEntries; e += 7)
                    benchmark::DoNotOptimize(db.FindEntry(c, e));
        });
        linear += Seconds([&] {
            for (int c = 0; c < kConversations; ++c)
                for (int e = 0; e < kEntries; e += 7)
                    benchmark::DoNotOptimize(LinearFind(db, c, e));
        });
    }
    // Below 1 the index is faster; 0.01 would mean a hundredth of the linear time. The benchmark's
    // own reported time covers both passes together.
    state.counters["indexed_over_linear"] = indexed / linear;
}
BENCHMARK(BM_EntryLookup_Ratio)->Unit(benchmark::kMillisecond);

void BM_TitleLookup(benchmark::State& state) {
    const plat::ConversationDatabase& db = Database();
    std::vector<std::string> titles;
    for (int c = 0; c < kConversations; ++c)
        titles.push_back("C" + std::to_string(c));
    // One iteration looks up all 200 titles, so the reported time is for 200 lookups, not one.
    for (auto _ : state)
        for (const std::string& t : titles)
            benchmark::DoNotOptimize(db.FindConversationByTitle(t));
}
BENCHMARK(BM_TitleLookup);

void BM_Load_Ratio(benchmark::State& state) {
    std::string doc = MakeDocument();
    double load = 0, parse = 0;
    for (auto _ : state) {
        // The result is a temporary, so freeing the loaded database is timed too, just as freeing
        // the JSON tree is below.
        load += Seconds(
            [&] { benchmark::DoNotOptimize(plat::ConversationDatabase::LoadText(doc, "bench")); });
        parse += Seconds([&] { benchmark::DoNotOptimize(nlohmann::ordered_json::parse(doc)); });
    }
    // A value of 1.5 would mean that loading takes half as long again as parsing alone.
    state.counters["load_over_json_parse"] = load / parse;
    state.counters["entries"] = kConversations * kEntries;
}
BENCHMARK(BM_Load_Ratio)->Unit(benchmark::kMillisecond);

} // namespace
