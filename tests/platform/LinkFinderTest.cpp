#include "platform/core/LinkFinder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// The expression the finder stands in for; on short texts it is the reference.
const char* const kLinkPattern =
    R"(https?:\/\/[-a-zA-Z0-9@:%._\+~#=]{2,256}\.[a-z]{2,6}\b([-a-zA-Z0-9@:%_\+.~#?&\/\/=]*))";

std::string ByRegex(const std::string& text) {
    static const std::regex re(kLinkPattern);
    std::smatch m;
    return std::regex_search(text, m, re) ? m.str(0) : std::string();
}

TEST(LinkFinder, FindsWhatTheExpressionFinds) {
    struct Case {
        std::string text;
        std::string link;
    } cases[] = {
        {"see https://zav.example.com/a?b=1 now", "https://zav.example.com/a?b=1"},
        {"http://ab.cd", "http://ab.cd"},
        {"http://a.bc", ""}, // one character is too short a host
        {"two: http://one.com and https://two.org", "http://one.com"},
        {"no link here", ""},
        {"http://xy.c", ""}, // a one-letter domain
        {"https://example.comma", "https://example.comma"},
        {"https://example.commerce", ""}, // no word boundary after six letters
        {"https://example.com_x", ""},    // '_' is a word character
        {"https://a.b.example.info/x", "https://a.b.example.info/x"},
        {"https://example.COM/", ""}, // the domain is lower case
        {"https://example.co.uk/p", "https://example.co.uk/p"},
        {"httpss://example.com", ""},
        {"xhttp://example.com/a b", "http://example.com/a"},
        {"https:/example.com http://ok.net", "http://ok.net"},
        {"http://user@host:80.de/", "http://user@host:80.de/"},
        {"http://ab.cd.e", "http://ab.cd.e"}, // the path takes the rest
        {"http://ab.cd-e", "http://ab.cd-e"},
        {"http://ab.cd9", ""},
        {"\xE5\x9C\xB0\xE5\x9D\x80 https://zav.tw/\xE9\xAC\xBC", "https://zav.tw/"},
        {"https://" + std::string(250, 'a') + ".com", "https://" + std::string(250, 'a') + ".com"},
        {"https://" + std::string(260, 'a') + ".com/x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(plat::FindWebLink(c.text)), c.link);
        EXPECT_EQ(ByRegex(c.text), c.link); // the table itself agrees with the expression
    }
}

TEST(LinkFinder, AddressesOfAnyLengthAreFound) {
    for (size_t length : {50'000u, 2'000'000u}) {
        std::string link = "https://zav.example.com/" + std::string(length, 'x');
        std::string text = "look: " + link + " (and more)";
        EXPECT_EQ(plat::FindWebLink(text), link);
    }
}

} // namespace
