// The simulator on the demo story: what a writer reads in the transcript of three days.
#include "StoryTestSupport.h"

#include <gtest/gtest.h>

namespace ghostline::story::testing {
namespace {

class DemoStory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SimulateOptions o;
        o.contentDir = DemoContent();
        o.durationSeconds = 3 * 86400;
        run = new SimulationResult(Simulate(o));
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    static const std::vector<std::string>& Lines() { return run->transcript; }
    static SimulationResult* run;
};

SimulationResult* DemoStory::run = nullptr;

TEST_F(DemoStory, PlaysWithoutFaults) {
    EXPECT_EQ(run->exitCode, 0);
    EXPECT_TRUE(run->problems.empty()) << run->problems.front();
}

struct Expected {
    std::vector<std::string> fragments;
    double earliest, latest; // seconds after 2026-12-24 20:00
};

// Each event at the time the story's conditions and the player's habits put it.
TEST_F(DemoStory, EventsComeAtTheirTimes) {
    const Expected table[] = {
        // the store's first pass at the start delivers Yuqing's first two lines (FetchDepth 2)
        {{"[Yuqing] 雨晴: 嗨，你是今天轉來的新同學吧？ (unread)"}, 0, 0},
        {{"[Yuqing] 雨晴: 老師把你排在窗邊第三個位子。 (unread)"}, 0, 0},
        {{"[Yuqing] notification: 雨晴 傳來了新訊息"}, 0, 0},
        // the player reads five minutes after the first unread message
        {{"[Yuqing] opens the chat (2 unread)"}, 300, 300},
        {{"[Yuqing] chooses reply 1 of 2: 小薇是誰？"}, 300, 305},
        {{"[Yuqing] 你: ……好，我記住了。 (sent automatically)"}, 300, 320},
        // Jay writes at the first pass from 21:00, Wei at 3:33, Yuqing at 7:00, Wei at 16:00
        {{"[Jay] 阿哲: 你就是雨晴說的轉學生？ (unread)"}, 3600, 3603},
        {{"[Wei] 小薇: 你坐在我的位子上。 (unread)"}, 27180, 27183},
        {{"[S1 Old building bell] 小薇: 鐘是為我敲的。 (comment)"}, 25200, 28800},
        {{"[Yuqing] 雨晴: 早安……你昨晚有收到奇怪的訊息嗎？ (unread)"}, 39600, 39603},
        {{"[Wei] 小薇: 放學了。 (unread)"}, 72000, 72003},
    };
    for (const Expected& e : table) {
        int at = FindLine(Lines(), e.fragments);
        ASSERT_GE(at, 0) << "no line with " << e.fragments.front();
        double t = SecondsAt(Lines()[size_t(at)]);
        EXPECT_GE(t, e.earliest) << Lines()[size_t(at)];
        EXPECT_LE(t, e.latest) << Lines()[size_t(at)];
    }
}

TEST_F(DemoStory, TimedWaitLastsTenMinutesAndArrivesUnreadAfterTheChatClosed) {
    int asked = FindLine(Lines(), {"[Yuqing] 雨晴: 我去問阿哲學長"});
    int closed = FindLine(Lines(), {"[Yuqing] closes the chat"}, asked);
    int back = FindLine(Lines(), {"[Yuqing] 雨晴: 問到了。", "(unread)"});
    ASSERT_GE(asked, 0);
    ASSERT_GT(closed, asked);
    ASSERT_GT(back, closed);
    double wait = SecondsAt(Lines()[size_t(back)]) - SecondsAt(Lines()[size_t(asked)]);
    EXPECT_GE(wait, 600);
    EXPECT_LE(wait, 603); // the next pass after the ten minutes
    // FetchDepth 3: all three lines come in the same pass, with one notification.
    EXPECT_EQ(FindLine(Lines(), {"[Yuqing] 雨晴: 他說你會想看。 (unread)"}), back + 1);
    EXPECT_EQ(FindLine(Lines(), {"[Yuqing] 雨晴: 還有……", "(unread)"}), back + 2);
    EXPECT_EQ(FindLine(Lines(), {"[Yuqing] notification:"}, back), back + 3);
}

TEST_F(DemoStory, PostIsPublishedOnceYuqingHasTalkedAndCollectsComments) {
    int goodNight = FindLine(Lines(), {"[Yuqing] 雨晴: 晚安。記得鎖門。"});
    int post = FindLine(Lines(), {"[S1 Old building bell] post published by 阿哲: 【舊校舍】有人"});
    int jay = FindLine(Lines(), {"[Jay] 阿哲: 你就是雨晴說的轉學生？"});
    ASSERT_GE(goodNight, 0);
    EXPECT_GT(post, goodNight);
    EXPECT_GT(jay, post);
    EXPECT_EQ(FindLine(Lines(), {"[S1 Old building bell] notification: 阿哲 發表了新文章"}),
              post + 1);
    int comment =
        FindLine(Lines(), {"[S1 Old building bell] 雨晴: 學長，別再發這種文了。 (comment)"});
    EXPECT_GT(comment, post);
    EXPECT_GE(FindLine(Lines(), {"[S1 Old building bell] notification: 雨晴 回覆了你追蹤的文章"},
                       comment),
              0);
}

TEST_F(DemoStory, EndsWithWhereEachConversationWaits) {
    int end = FindLine(Lines(), {"simulation ends"});
    ASSERT_GE(end, 0);
    for (const char* wait : {
             "[Yuqing] has ended (after entry 21)",
             "[Jay] has ended (after entry 8)",
             "[Wei] waits for a condition: Variable[\"visitedOldBuilding\"] == true (after entry "
             "8)",
             "[S1 Old building bell] comments: has ended (after entry 3)",
         })
        EXPECT_GT(FindLine(Lines(), {wait}, end), end) << wait;
    EXPECT_TRUE(Lines().back().rfind("2026-12-27 20:00:00", 0) == 0) << Lines().back();
}

} // namespace
} // namespace ghostline::story::testing
