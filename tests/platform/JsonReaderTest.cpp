/*
 * Parses small JSON texts held in memory and checks the values the typed getters return, together
 * with the exact wording and place of the faults. Reads go through nodes taken from the document.
 * A read that fails answers nullopt, and its fault is then found in the document's own error list,
 * so the order of the reads decides the order of the lines.
 */
#include "platform/core/JsonReader.h"

#include <gtest/gtest.h>

using plat::JsonDocument;

TEST(JsonReaderTest, ReadsFieldsAndReportsEveryFaultWithItsPlace) {
    auto doc = JsonDocument::Parse(R"({"characters": [
        {"actor": 2, "name": "Mei", "online": true},
        {"actor": "three", "ratio": 1.5},
        {"actor": 4.5, "name": 7}
    ]})",
                                   "characters.json");
    plat::JsonNode list = doc->Root().Member("characters", true);
    ASSERT_TRUE(list.ExpectList("characters"));
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.At(0).Int("actor", true), 2);
    EXPECT_EQ(list.At(0).Text("name", true), "Mei");
    EXPECT_EQ(list.At(0).Bool("online", false), true);
    EXPECT_EQ(list.At(0).Int("missingOptional", false), std::nullopt);
    // Has to be asked before the bad reads below. It shows that leaving out an optional field is
    // no fault.
    EXPECT_TRUE(doc->Ok());

    EXPECT_EQ(list.At(1).Int("actor", true), std::nullopt);
    EXPECT_EQ(list.At(1).Text("name", true), std::nullopt);
    EXPECT_EQ(list.At(2).Int("actor", true), std::nullopt);
    EXPECT_EQ(list.At(2).Text("name", true), std::nullopt);

    std::vector<std::string> lines;
    for (const auto& e : doc->Errors())
        lines.push_back(e.ToString());
    // A value of the wrong type is placed at the field itself, a missing one at the object that
    // lacks it.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "characters.json:characters[1].actor: expected a whole number, found text",
                         "characters.json:characters[1]: missing \"name\"",
                         "characters.json:characters[2].actor: expected a whole number, found a "
                         "decimal number",
                         "characters.json:characters[2].name: expected text, found a number",
                     }));
}

TEST(JsonReaderTest, NestingDeeperThanTheLimitIsAFault) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {std::string(64, '[') + std::string(64, ']'), true},
        {"{\"a\": \"" + std::string(500, '{') + "\"}", true},     // brackets in a text
        {"{\"a\": \"\\\"" + std::string(500, '{') + "\"}", true}, // after an escaped quote
        {std::string(65, '[') + std::string(65, ']'), false},
        {std::string(100000, '['), false},
    };
    // The limit is inclusive: 64 open brackets pass and 65 fail. The 500 braces stand inside a
    // string, so they do not count as nesting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        auto doc = JsonDocument::Parse(c.text, "characters.json");
        EXPECT_EQ(doc->Ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(doc->Errors().at(0).ToString(),
                      "characters.json: nested deeper than 64 levels");
        }
    }
}

TEST(JsonReaderTest, SyntaxErrorNamesLineAndColumn) {
    auto doc = JsonDocument::Parse("{\n  \"a\": 1,\n  \"b\" 2\n}", "x.json");
    ASSERT_EQ(doc->Errors().size(), 1u);
    EXPECT_EQ(doc->Errors()[0].place, "3:7");
    EXPECT_TRUE(doc->Errors()[0].message.starts_with("syntax error: ")) << doc->Errors()[0].message;
    // The root can still be asked for after a syntax error; it answers as a node that does not
    // exist.
    EXPECT_FALSE(doc->Root().Exists());
}
