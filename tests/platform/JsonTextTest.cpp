// The one JSON string writer: what it escapes, and which bytes it must replace so that the
// save, the preferences and every request stay valid JSON and valid UTF-8.
#include "platform/core/JsonText.h"

#include <gtest/gtest.h>

#include <string>

using namespace plat;

namespace {

TEST(JsonTextTest, QuotesEscapesAndRepairsBadUtf8) {
    const std::string bad = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
        bool repaired;
    } cases[] = {
        {"plain", "\"plain\"", false},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", false},
        {"\n\r\t", "\"\\n\\r\\t\"", false},
        {std::string("\b\f\x1f\0", 4), "\"\\u0008\\u000c\\u001f\\u0000\"", false},
        {"值 \xF0\x9F\x98\x80", "\"值 \xF0\x9F\x98\x80\"", false}, // 3- and 4-byte sequences
        {"a\xFF"
         "b",
         "\"a" + bad + "b\"", true},
        {"\xC0\x80", "\"" + bad + bad + "\"", true},           // an overlong NUL
        {"\xED\xA0\x80", "\"" + bad + bad + bad + "\"", true}, // a lone surrogate
        {"end\xE5\x80", "\"end" + bad + bad + "\"", true},     // cut off at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        bool repaired = false;
        std::string out = "x";
        AppendJsonString(out, c.in, &repaired);
        EXPECT_EQ(out, "x" + c.out); // appends, never replaces
        EXPECT_EQ(repaired, c.repaired);
        EXPECT_EQ(JsonQuote(c.in), c.out);
    }
}

} // namespace
