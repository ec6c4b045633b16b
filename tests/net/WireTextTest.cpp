/*
 * Checks the text encoders that prepare data for requests: form bodies, percent escaping, Base64
 * and JSON strings. Each test compares literal input with the exact expected output and shares no
 * state with the others.
 */
#include "platform/net/WireText.h"
#include "platform/core/JsonText.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(WireText, FormEncodingKeepsOrderAndEscapesLikeAnHtmlForm) {
    EXPECT_EQ(EncodeForm({{"device_id", "a b"}, {"event_type", "library"}}),
              "device_id=a+b&event_type=library");
    // Delimiters inside values cannot add fields; UTF-8 goes byte by byte.
    EXPECT_EQ(EncodeForm({{"m", "x&y=z+1%"}}), "m=x%26y%3Dz%2B1%25");
    // Each of these characters is three UTF-8 bytes, so three of them become nine escapes.
    EXPECT_EQ(EncodeForm({{"message", "圖書館"}}), "message=%E5%9C%96%E6%9B%B8%E9%A4%A8");
    EXPECT_EQ(EncodeForm({{"t", "2026-12-24 20:00"}}), "t=2026-12-24+20%3A00");
    EXPECT_EQ(EncodeForm({}), "");
}

TEST(WireText, UriEscapingKeepsStructureDataEscapingDoesNot) {
    // One input with both expected results: the URI form leaves delimiters such as ":", "/", "&"
    // and "=" alone, the data form escapes them. A space is %20 in both, unlike the "+" of
    // EncodeForm.
    struct Case {
        const char* in;
        const char* uri;
        const char* data;
    } cases[] = {
        {"https://h/v1/images:annotate", "https://h/v1/images:annotate",
         "https%3A%2F%2Fh%2Fv1%2Fimages%3Aannotate"},
        {"a b", "a%20b", "a%20b"},
        {"k&x=1", "k&x=1", "k%26x%3D1"},
        {"100%", "100%25", "100%25"},
        {"\"<>", "%22%3C%3E", "%22%3C%3E"},
        {"é", "%C3%A9", "%C3%A9"},
        {"AZaz09-_.~", "AZaz09-_.~", "AZaz09-_.~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeUriString(c.in), c.uri) << c.in;
        EXPECT_EQ(EscapeDataString(c.in), c.data) << c.in;
    }
}

// Input of one, two or three bytes past a full group covers both padding lengths and none: "f"
// ends in "==", "fo" in "=".
TEST(WireText, Base64MatchesTheStandardVectors) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(Base64Encode(std::vector<uint8_t>(s.begin(), s.end())), c.out) << c.in;
    }
    // The top bits and both characters past "z".
    EXPECT_EQ(Base64Encode({0xFB, 0xFF, 0xBF}), "+/+/");
    // No line breaks, however long.
    EXPECT_EQ(Base64Encode(std::vector<uint8_t>(3000, 0)).find('\n'), std::string::npos);
}

TEST(WireText, JsonQuoteEscapesWhatJsonRequires) {
    EXPECT_EQ(JsonQuote("plain"), "\"plain\"");
    EXPECT_EQ(JsonQuote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Line feed and tab have short escapes; byte 1 has none and takes the four-digit form.
    EXPECT_EQ(JsonQuote("\n\t\x01"), "\"\\n\\t\\u0001\"");
    EXPECT_EQ(JsonQuote("值"), "\"值\"");
}
