#include "platform/core/PackedString.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// Equal texts given to a pool end up in one block; each holder still changes on its own, and
// the block outlives whichever holder goes first, on any thread.
TEST(PackedString, APoolKeepsEqualTextsOnce) {
    std::vector<PackedString> texts = {"Delay(1)", "Delay(1)", "Delay(2)", "", "Delay(1)"};
    plat::PackedStringPool pool;
    for (PackedString& t : texts)
        pool.Share(t);
    EXPECT_EQ(texts[0].c_str(), texts[1].c_str());
    EXPECT_EQ(texts[0].c_str(), texts[4].c_str());
    EXPECT_NE(texts[0].c_str(), texts[2].c_str());
    EXPECT_TRUE(texts[3].empty());

    texts[1] = "SendMessage(Done)";
    texts[4].clear();
    EXPECT_EQ(texts[0], "Delay(1)");
    EXPECT_EQ(texts[1], "SendMessage(Done)");
    texts[2] = texts[0];
    texts[0] = texts[0].view().substr(0, 5); // a view into a shared block
    EXPECT_EQ(texts[0], "Delay");
    EXPECT_EQ(texts[2], "Delay(1)");

    {
        plat::PackedStringPool dropped;
        PackedString kept = "Delay(3)";
        dropped.Share(kept);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([copies = std::vector<PackedString>(100, kept)] {});
        for (std::thread& t : threads)
            t.join();
        texts[3] = kept;
    }
    EXPECT_EQ(texts[3], "Delay(3)") << "the pool and the threads are gone, the text stays";
}

} // namespace
