/*
 * Checks the text type that holds one common string and strings per language, first alone and then
 * as the database loader fills it. The tests on their own cover lookup order, replacement, copying
 * and emptiness. Those that load JSON look at storage: equal texts and file names are compared by
 * address to prove sharing, and heap use is measured over a large generated story.
 */
#include "platform/dialogue/database/ConversationDatabase.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

LocalizedText Bilingual(std::string_view zh, std::string_view en) {
    LocalizedText t;
    t.Set("zh-TW", zh);
    t.Set("en", en);
    return t;
}

} // namespace

// The order is the asked language, the common text, the fallback language, then the first
// non-empty text. An empty string never ends the search, and when nothing is left the result is
// empty.
TEST(LocalizedText, GetFallsBackInOrder) {
    LocalizedText commonAndEn("common");
    commonAndEn.Set("en", "english");
    LocalizedText emptyEn = Bilingual("中文", "");
    LocalizedText onlyFr;
    onlyFr.Set("fr", "");
    onlyFr.Set("de", "deutsch");
    struct Case {
        const char* name;
        // A reference, so a case copies no text. The temporary in the last case is bound by brace
        // initialisation and therefore lives as long as the array.
        const LocalizedText& text;
        const char* language;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {"the language itself", commonAndEn, "en", "zh-TW", "english"},
        {"the common text before the fallback", commonAndEn, "ja", "en", "common"},
        {"an empty text counts as missing", emptyEn, "en", "zh-TW", "中文"},
        {"the first non-empty text last", onlyFr, "en", "zh-TW", "deutsch"},
        {"nothing at all", LocalizedText(), "en", "zh-TW", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.Get(c.language, c.fallback), c.expected) << c.name;
}

TEST(LocalizedText, SetReplacesOneLanguageAndKeepsTheOthersInOrder) {
    LocalizedText t("common");
    t.Set("zh-TW", "一");
    t.Set("en", "one");
    // Much longer than the text it replaces, so the storage has to grow while the common and
    // English texts, and the order of languages, stay intact.
    t.Set("zh-TW", "一二三四五六七八九十，比原來的長得多");
    EXPECT_EQ(t.Common(), "common");
    EXPECT_EQ(t.Find("zh-TW"), "一二三四五六七八九十，比原來的長得多");
    EXPECT_EQ(t.Find("en"), "one");
    EXPECT_EQ(t.Find("fr"), std::nullopt);
    using Pair = std::pair<std::string_view, std::string_view>;
    EXPECT_EQ(t.PerLanguage(), (std::vector<Pair>{{"zh-TW", "一二三四五六七八九十，比原來的長得多"},
                                                  {"en", "one"}}));
    // An empty text stays as given: it is there, and empty.
    t.Set("en", "");
    // Find tells an empty text from an absent one (nullopt), whereas Get skips both.
    EXPECT_EQ(t.Find("en"), "");
    // Replaces the common text and drops the per-language ones, so asking for English now yields
    // the common text.
    t.SetAll("all");
    EXPECT_EQ(t.Find("zh-TW"), std::nullopt);
    EXPECT_EQ(t.Get("en", "en"), "all");
}

TEST(LocalizedText, CopiesAreIndependentAndCompareByContent) {
    LocalizedText a = Bilingual("你好", "Hello");
    LocalizedText b = a;
    EXPECT_EQ(a, b);
    b.Set("en", "Bye");
    EXPECT_EQ(a.Get("en", "en"), "Hello");
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(b.Get("en", "en"), "Hello");
    b = b; // self-assignment keeps the text
    EXPECT_EQ(b.Get("zh-TW", "en"), "你好");
    LocalizedText moved = std::move(b);
    EXPECT_EQ(moved, a);
    EXPECT_NE(a, Bilingual("你好", "Hello!"));
    // Both give "Hello" for English, yet they differ: equality looks at how the texts are stored
    // by language, not at what a lookup returns.
    EXPECT_NE(LocalizedText("Hello"), Bilingual("Hello", "Hello"));
}

// A conversation's equal texts (its many "Okay." replies) are kept once: one block, whose
// holders still change apart, across copies of the database and from any thread's release.
TEST(LocalizedText, EqualTextsOfAConversationAreKeptOnce) {
    DatabaseLoad load = ConversationDatabase::LoadText(
        R"({"actors": [{"id": 1, "name": "P", "isPlayer": true}],
            "conversations": [{"id": 1, "title": "A", "actor": 1, "conversant": 1,
              "entries": [{"id": 0, "actor": null, "links": [1]},
                          {"id": 1, "actor": 1, "text": {"zh-TW": "好。", "en": "Okay."}},
                          {"id": 2, "actor": 1, "text": {"zh-TW": "好。", "en": "Okay."}},
                          {"id": 3, "actor": 1, "text": {"zh-TW": "好。", "en": "Okay!"}},
                          {"id": 4, "actor": 1, "text": "Okay.", "menuText": "Okay."}]}]})",
        "pool.json");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    // A copy of the entries, so the edits below must leave the loaded database as it was.
    std::vector<DialogueEntry> e = load.database.Conversations().front().entries;
    // Yields the address of the characters, so the comparisons below test shared storage rather
    // than equal content.
    auto block = [](const LocalizedText& t) { return t.Get("en", "en").data(); };
    EXPECT_EQ(block(e[1].text), block(e[2].text));
    // The Chinese texts match, but "Okay!" differs from "Okay.", and sharing needs the whole set
    // of texts to be equal.
    EXPECT_NE(block(e[1].text), block(e[3].text));
    EXPECT_NE(block(e[1].text), block(e[4].text)) << "one text for all languages is another";
    EXPECT_EQ(block(e[4].text), block(e[4].menuText));
    EXPECT_EQ(e[1].text, e[2].text);

    // Entries 1 and 2 share storage here, so the write must detach entry 2 first; otherwise entry
    // 1 would change with it.
    e[2].text.Set("en", "Fine.");
    EXPECT_EQ(e[1].text.Get("en", "en"), "Okay.");
    EXPECT_EQ(e[2].text.Get("en", "en"), "Fine.");
    EXPECT_EQ(e[2].text.Get("zh-TW", "en"), "好。");
    e[4].menuText.SetAll("");
    EXPECT_EQ(e[4].text.Get("en", "en"), "Okay.");
    EXPECT_EQ(load.database.Conversations().front().entries[2].text.Get("en", "en"), "Okay.")
        << "the loaded database keeps its own";

    // Copies released on other threads leave the block to the last holder.
    std::vector<std::thread> threads;
    // Each thread owns 100 further holders of entry 1's text and destroys them when it ends, so
    // 400 releases may overlap.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([copies = std::vector<LocalizedText>(100, e[1].text)] {});
    // All releases must be over before the text is read again; a miscounted one would have freed
    // it under entry 1.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(e[1].text.Get("zh-TW", "en"), "好。");
}

// A language that is set to an empty string does not make the text non-empty; a single non-empty
// one does.
TEST(LocalizedText, EmptyOnlyWhenEveryTextIsEmpty) {
    EXPECT_TRUE(LocalizedText().Empty());
    EXPECT_TRUE(LocalizedText("").Empty());
    EXPECT_TRUE(Bilingual("", "").Empty());
    EXPECT_FALSE(Bilingual("", "x").Empty());
    EXPECT_FALSE(LocalizedText("x").Empty());
}

TEST(SourceFile, RecordsOfOneFileShareItsName) {
    DatabaseLoad load = ConversationDatabase::LoadText(
        R"({"actors": [{"id": 1, "name": "P", "isPlayer": true}],
            "conversations": [{"id": 1, "title": "A", "actor": 1, "conversant": 1,
              "entries": [{"id": 0, "actor": null, "links": [1]}, {"id": 1, "actor": 1}]}]})",
        "shared.json");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    const Conversation& c = load.database.Conversations().front();
    EXPECT_EQ(c.source.file, "shared.json");
    EXPECT_EQ(c.source.file, std::string("shared.json"));
    // Compares addresses: both entries must refer to one stored name, not to two equal strings.
    EXPECT_EQ(&c.entries[0].source.file.str(), &c.entries[1].source.file.str());
    EXPECT_EQ(c.entries[1].source.path, "conversations[0].entries[1]");
    EXPECT_EQ(SourceFile("other.json"), SourceFile(std::string("other.json")));
    EXPECT_FALSE(SourceFile("other.json") == c.source.file);
    EXPECT_TRUE(SourceFile().empty());
}

// A story's lines held in memory: a bilingual line costs about its texts and a record, not
// several copies of them with a list of string pairs and a file name each (811 bytes a line
// before they were packed). 40 conversations of 250 lines as the generated stories write them.
TEST(DatabaseMemory, ABilingualLineHoldsUnderHalfAKilobyte) {
    std::string json = R"({"actors": [{"id": 1, "name": "P", "isPlayer": true},
                                      {"id": 2, "name": "F"}], "conversations": [)";
    constexpr int kConversations = 40, kLines = 250;
    for (int c = 1; c <= kConversations; ++c) {
        json += (c > 1 ? "," : "") + std::string("{\"id\": ") + std::to_string(c) +
                ", \"title\": \"Friend " + std::to_string(c) +
                "\", \"actor\": 2, \"conversant\": 1, \"entries\": [";
        // Entries form a chain in which each links to the next and the last has no link. Every
        // fifth line, starting with entry 3, is spoken by the player.
        for (int i = 0; i < kLines; ++i) {
            const std::string n = std::to_string(i), f = std::to_string(c);
            json += (i > 0 ? ",\n" : "") + std::string("{\"id\": ") + n +
                    ", \"actor\": " + (i % 5 == 3 ? "1" : "2") + ", \"text\": {\"zh-TW\": \"第 " +
                    n + " 句，來自朋友 " + f + "\", \"en\": \"Line " + n + " from friend " + f +
                    "\"}" + (i + 1 < kLines ? ", \"links\": [" + std::to_string(i + 1) + "]" : "") +
                    "}";
        }
        json += "]}";
    }
    json += "]}";
    // Read after the JSON string is complete, so its own memory is not counted. The second reading
    // is taken while the load result is still alive, so the difference is what the database holds.
    const size_t before = mallinfo2().uordblks;
    DatabaseLoad load = ConversationDatabase::LoadText(json, "story.json");
    const size_t held = mallinfo2().uordblks - before;
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    ASSERT_EQ(load.database.Conversations().size(), size_t(kConversations));
    // 40 * 250 = 10000 lines, so the limit allows just under 5,120,000 bytes in total.
    EXPECT_LT(double(held) / (kConversations * kLines), 512.0)
        << held << " bytes held for " << kConversations * kLines << " lines";
}
