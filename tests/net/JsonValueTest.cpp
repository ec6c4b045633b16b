/*
 * Checks a JSON reader that answers with empty values instead of throwing. Parse and ParseFile
 * return something testable as false on failure and put the reason in an optional string. Indexing
 * gives a null value for whatever is absent, so lookups can be chained without checks between
 * them. Merging yields a new value and leaves its base alone.
 */
#include "platform/net/JsonValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace plat;

TEST(JsonValue, ReadsMembersAndAnswersNullForWhatIsNotThere) {
    auto v = JsonValue::Parse(R"({"a": 1.5, "b": "x", "c": [true, {"d": null}], "e": {}})");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["a"].Number(), 1.5);
    EXPECT_EQ((*v)["b"].String(), "x");
    EXPECT_EQ((*v)["c"][0].Bool(), true);
    EXPECT_TRUE((*v)["c"][1]["d"].IsNull());
    EXPECT_TRUE((*v)["c"][7].IsNull());
    // Each step of the chain indexes the null from the step before, by name and then by position.
    EXPECT_TRUE((*v)["missing"]["deeper"][3].IsNull());
    // Getters of another kind answer empty rather than converting.
    EXPECT_FALSE((*v)["a"].String());
    EXPECT_FALSE((*v)["b"].Number());
    EXPECT_FALSE((*v)["c"].Bool());
    EXPECT_EQ((*v)["c"].Size(), 2u);
    EXPECT_EQ(v->Keys(), (std::vector<std::string>{"a", "b", "c", "e"}));
    EXPECT_TRUE(v->Has("e"));
    // Asking a string for a member answers false, as for an object without it.
    EXPECT_FALSE((*v)["b"].Has("e"));
}

TEST(JsonValue, SyntaxErrorsAreReportedNotThrown) {
    // Besides cut-off texts, the list holds a complete object followed by a stray x and a string
    // with the byte 0xFF, which is not valid UTF-8.
    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "nul", "{\"a\":1}x", "\"\xff\""}) {
        std::string error;
        EXPECT_FALSE(JsonValue::Parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(JsonValue, ValuesOutliveTheirParentCopies) {
    // Declared outside the block so that it outlives the parsed document, and must keep its part
    // of the data alive by itself.
    JsonValue inner;
    {
        auto v = JsonValue::Parse(R"({"x": {"y": "kept"}})");
        inner = (*v)["x"];
    }
    EXPECT_EQ(inner["y"].String(), "kept");
}

TEST(JsonValue, MergeReplacesTopLevelMembers) {
    auto base = JsonValue::Parse(R"({"a": 1, "b": {"x": 1, "y": 2}})");
    auto over = JsonValue::Parse(R"({"b": {"x": 5}, "c": true})");
    JsonValue m = base->MergedWith(*over);
    EXPECT_EQ(m["a"].Number(), 1);
    EXPECT_EQ(m["b"]["x"].Number(), 5);
    EXPECT_TRUE(m["b"]["y"].IsNull()); // one level deep: the whole member is replaced
    EXPECT_EQ(m["c"].Bool(), true);
    EXPECT_EQ((*base)["b"]["y"].Number(), 2); // the base is untouched
}

TEST(JsonValue, TextsNestedTooDeepAndSettingsTooLargeAreRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(JsonValue::Parse(std::string(100000, '['), &error));
    // The text also lacks its closing brackets, but the depth is what gets reported.
    EXPECT_EQ(error, "nested deeper than 64 levels");
    // Exactly 64 levels still pass, so the limit itself is allowed.
    EXPECT_TRUE(JsonValue::Parse(std::string(64, '[') + std::string(64, ']')));
    EXPECT_TRUE(JsonValue::Parse("[\"" + std::string(1000, '[') + "\"]")); // text, not nesting
    auto path = std::filesystem::temp_directory_path() / "ghostline_json_value_large.json";
    // The file is well-formed, 3145728 letters and 8 bytes around them, so only its size can be
    // the reason for refusal.
    std::ofstream(path) << "{\"a\":\"" << std::string(3u << 20, 'x') << "\"}";
    EXPECT_FALSE(JsonValue::ParseFile(path.string(), &error));
    EXPECT_EQ(error, "the file is 3 MB, more than the 1 MB it may hold");
    std::filesystem::remove(path);
}

TEST(JsonValue, FileErrorsSayWhat) {
    std::string error;
    EXPECT_FALSE(JsonValue::ParseFile("/nonexistent/ghostline.json", &error));
    EXPECT_EQ(error, "cannot be read");
    auto path = std::filesystem::temp_directory_path() / "ghostline_json_value_test.json";
    std::ofstream(path) << "{\n  \"a\": 1,\n  \"b\": ]\n}";
    EXPECT_FALSE(JsonValue::ParseFile(path.string(), &error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    std::filesystem::remove(path);
}
