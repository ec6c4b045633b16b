#include "platform/core/PackedString.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using plat::PackedString;

TEST(PackedString, HoldsAnyTextWhole) {
    const std::string withNul("a\0b", 3);
    const std::string cases[] = {"",         "a",
                                 "Delay(1)", std::string(300, 'x'),
                                 withNul,    "compareToTime(\"MeetTime\", 30) ~= \"tooEarly\""};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        PackedString s(text);
        EXPECT_EQ(s.empty(), text.empty());
        EXPECT_EQ(s.size(), text.size());
        EXPECT_EQ(s.view(), text);
        EXPECT_EQ(s.str(), text);
        EXPECT_TRUE(s == text);
        EXPECT_EQ(s.c_str()[text.size()], '\0');
        std::ostringstream printed;
        printed << s;
        EXPECT_EQ(printed.str(), text);
    }
    EXPECT_STREQ(PackedString().c_str(), "");
}

TEST(PackedString, CopiesAreIndependentAndAssignmentMayReadItself) {
    PackedString a = "Delay(1)";
    PackedString b = a;
    b = "SendMessage(Done)";
    EXPECT_EQ(a, "Delay(1)");
    EXPECT_EQ(b, "SendMessage(Done)");

    // From a view into its own text: the new block is made before the old one goes.
    b = b.view().substr(12, 4);
    EXPECT_EQ(b, "Done");
    const PackedString& same = b;
    b = same;
    EXPECT_EQ(b, "Done");

    PackedString moved = std::move(a);
    EXPECT_EQ(moved, "Delay(1)");
    EXPECT_TRUE(a.empty()); // NOLINT: a moved-from text is empty
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.size(), 0u);
    b = std::string();
    EXPECT_TRUE(b.empty());
}

} // namespace
