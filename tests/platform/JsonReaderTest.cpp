#include "platform/content/JsonReader.h"

#include <gtest/gtest.h>

using plat::JsonDocument;

TEST(JsonReaderTest, ReadsFieldsAndReportsEveryFaultWithItsPlace) {
    auto doc = JsonDocument::Parse(R"({"characters": [
        {"actor": 2, "name": "Mei", "online": true},
        {"actor": "three", "ratio": 1.5},
        {"actor": 4.5, "name": 7}
    ]})",
                                   "characters.json");
    plat::JsonNode list = doc->Root().Array("characters", true);
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.At(0).Int("actor", true), 2);
    EXPECT_EQ(list.At(0).String("name", true), "Mei");
    EXPECT_TRUE(list.At(0).Bool("online", false));
    EXPECT_EQ(list.At(0).Int("missingOptional", false, 9), 9);
    EXPECT_TRUE(doc->Ok());

    EXPECT_EQ(list.At(1).Int("actor", true, -1), -1);
    EXPECT_EQ(list.At(1).String("name", true), "");
    EXPECT_EQ(list.At(2).Int("actor", true, -1), -1);
    EXPECT_EQ(list.At(2).String("name", true, "?"), "?");

    std::vector<std::string> lines;
    for (const auto& e : doc->Errors())
        lines.push_back(e.ToString());
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "characters.json:characters[1].actor: should be a whole number, not a text",
                  "characters.json:characters[1].name: is missing",
                  "characters.json:characters[2].actor: should be a whole number",
                  "characters.json:characters[2].name: should be a text, not a number",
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
    EXPECT_EQ(doc->Errors()[0].place, "line 3, column 7");
    EXPECT_NE(doc->Errors()[0].message.find("not valid JSON"), std::string::npos);
    EXPECT_TRUE(doc->Root().IsNull());
}
