// The simulator's runs: repeatable, exact when fast-forwarding, driven by a choices file,
// continuing from a save, and failing clearly on faulty content.
#include "StoryTestSupport.h"

#include "tools/storygen/StoryGenerator.h"

#include <gtest/gtest.h>

namespace ghostline::story::testing {
namespace {

SimulateOptions Demo(double seconds) {
    SimulateOptions o;
    o.contentDir = DemoContent();
    o.durationSeconds = seconds;
    return o;
}

TEST(SimulatorRun, SameSeedsGiveTheSameTranscript) {
    SimulateOptions o = Demo(2 * 86400);
    o.choices = "random:5";
    o.seed = 9;
    SimulationResult a = Simulate(o);
    SimulationResult b = Simulate(o);
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_GE(FindLine(a.transcript, {"chooses reply"}), 0);
    EXPECT_GE(FindLine(a.transcript, {"(comment)"}), 0);
    EXPECT_EQ(a.transcript, b.transcript);
}

TEST(SimulatorRun, ANewPlayersFirstRunComesBeforeTheStory) {
    ScratchDir scratch;
    SimulateOptions o = Demo(3600);
    o.firstRun = true;
    o.dataDir = scratch.Path() + "/data";
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0) << (r.problems.empty() ? "" : r.problems.front());
    const int agreed = FindLine(r.transcript, {"[first run] agrees to the permissions"});
    const int registered = FindLine(r.transcript, {"[first run] registers as Player"}, agreed);
    const int quiz = FindLine(r.transcript, {"[first run] answers the quiz"}, registered);
    const int begins = FindLine(r.transcript, {"[first run] done; the story begins"}, quiz);
    EXPECT_GE(agreed, 0);
    EXPECT_GT(registered, agreed);
    EXPECT_GT(quiz, registered);
    EXPECT_GT(begins, quiz);
    // The story's first line comes after the registration, with the name the player gave.
    EXPECT_GT(FindLine(r.transcript, {"雨晴:"}), registered);
    EXPECT_GT(FindLine(r.transcript, {"Player: "}), begins);
    // Without the option the player starts registered: no first run at all.
    SimulateOptions registeredPlayer = Demo(600);
    EXPECT_LT(FindLine(Simulate(registeredPlayer).transcript, {"[first run]"}), 0);
}

// Fast-forwarding replaces idle frames by long ones; the passes must still end at exactly the
// times every fixed frame gives them, and so must everything else.
TEST(SimulatorRun, FastForwardMatchesSteppingEveryFrame) {
    SimulateOptions o = Demo(12 * 3600); // to 8:00, through Wei's 3:33 and Yuqing's 7:00
    o.choices = "random:3";
    SimulationResult fast = Simulate(o);
    o.fastForward = false;
    SimulationResult slow = Simulate(o);
    ASSERT_EQ(fast.exitCode, 0);
    ASSERT_EQ(slow.exitCode, 0);
    EXPECT_EQ(fast.transcript, slow.transcript);
    ASSERT_EQ(fast.passTimes.size(), slow.passTimes.size());
    EXPECT_EQ(fast.passTimes, slow.passTimes);
    EXPECT_LT(fast.frames * 10, slow.frames); // and it does skip most frames
}

// With one friend and no posts the store's pass ends in the frame it starts, so its wait
// begins a frame earlier than with the demo's four conversations.
TEST(SimulatorRun, FastForwardMatchesSteppingEveryFrameWithOneFriend) {
    SimulateOptions o = Demo(2 * 3600);
    o.contentDir = GHOSTLINE_TEST_DIR "/fixtures/one_friend";
    o.readAfterSeconds = 20;
    SimulationResult fast = Simulate(o);
    o.fastForward = false;
    SimulationResult slow = Simulate(o);
    ASSERT_EQ(fast.exitCode, 0) << fast.problems.front();
    EXPECT_EQ(fast.transcript, slow.transcript);
    EXPECT_EQ(fast.passTimes, slow.passTimes);
    EXPECT_LT(fast.frames * 10, slow.frames);
    EXPECT_GE(FindLine(fast.transcript, {"[Amy] Amy: An hour later. (unread)"}), 0);
}

TEST(SimulatorRun, ChoicesFileChoosesPerConversation) {
    ScratchDir dir;
    const std::string file = dir.Path() + "/choices.txt";
    WriteFile(file, "# the player who asks questions\n"
                    "Yuqing: 2 2\n"
                    "4: auto   # Wei's menu has no automatic reply\n");
    SimulateOptions o = Demo(86400);
    o.choices = file;
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0);
    const auto& t = r.transcript;
    EXPECT_GE(FindLine(t, {"[Yuqing] chooses reply 2 of 2: 那個位子怎麼了？"}), 0);
    int why = FindLine(t, {"[Yuqing] chooses reply 2 of 2: 你為什麼這麼在意小薇？"});
    ASSERT_GE(why, 0);
    EXPECT_GT(FindLine(t, {"[Yuqing] 雨晴: 因為那天，我是最後一個跟她說話的人。"}, why), why);
    // Jay is not listed: his first reply.
    EXPECT_GE(FindLine(t, {"[Jay] chooses reply 1 of 2: 你是在嚇我嗎？"}), 0);
    int note = FindLine(t, {"[Wei] note: \"auto\" asked for"});
    ASSERT_GE(note, 0);
    EXPECT_GE(FindLine(t, {"[Wei] chooses reply 1 of 2: 小薇？真的是你嗎？"}, note), 0);
}

// A player who leaves before the menu came up comes back to answer it.
TEST(SimulatorRun, PlayerReturnsToAnswerAReplyLeftOpen) {
    SimulateOptions o = Demo(3600);
    o.staySeconds = 1; // shorter than the Delay(2) before Yuqing's first menu
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0);
    const auto& t = r.transcript;
    int left = FindLine(t, {"[Yuqing] closes the chat"});
    int back = FindLine(t, {"[Yuqing] opens the chat again to answer"}, left);
    ASSERT_GT(left, 0);
    ASSERT_GT(back, left);
    EXPECT_EQ(SecondsAt(t[size_t(back)]) - SecondsAt(t[size_t(left)]), 300);
    EXPECT_GT(FindLine(t, {"[Yuqing] chooses reply 1 of 2: 小薇是誰？"}, back), back);
}

TEST(SimulatorRun, GivenDataFolderGoesOnFromTheSave) {
    ScratchDir dir;
    SimulateOptions first = Demo(9 * 3600); // to 05:00, after Wei's first messages
    first.dataDir = dir.Path() + "/data";
    ASSERT_EQ(Simulate(first).exitCode, 0);

    SimulateOptions second = first;
    second.start = plat::DateTime::FromFields(2026, 12, 25, 5, 0, 0);
    second.durationSeconds = 12 * 3600;
    SimulationResult r = Simulate(second);
    ASSERT_EQ(r.exitCode, 0);
    const auto& t = r.transcript;
    // Nothing from the first night again; the next morning follows from what was saved.
    EXPECT_EQ(FindLine(t, {"嗨，你是今天轉來的新同學吧？"}), -1);
    EXPECT_EQ(FindLine(t, {"post published"}), -1);
    EXPECT_GE(FindLine(t, {"[Yuqing] 雨晴: 早安……"}), 0);
    EXPECT_GE(FindLine(t, {"[Yuqing] chooses reply 1 of 2: 小薇傳訊息給我了。"}), 0);
    EXPECT_GE(FindLine(t, {"[Wei] 小薇: 放學了。 (unread)"}), 0);
}

TEST(SimulatorRun, FaultyContentFailsWithItsPlace) {
    ScratchDir dir;
    const std::string content = CopyDemoContent(dir.Path());
    ASSERT_TRUE(ReplaceInFile(content + "/dialogue/conversations/jay.json", "\"links\": [7]",
                              "\"links\": [70]"));
    SimulateOptions o = Demo(60);
    o.contentDir = content;
    SimulationResult r = Simulate(o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.transcript.empty());
    ASSERT_GE(r.problems.size(), 2u);
    EXPECT_NE(r.problems[1].find("jay.json"), std::string::npos) << r.problems[1];
    EXPECT_NE(r.problems[1].find("70"), std::string::npos) << r.problems[1];
}

TEST(SimulatorRun, LuaErrorWhilePlayingFailsTheRun) {
    ScratchDir dir;
    const std::string content = CopyDemoContent(dir.Path());
    // A condition that compiles (so the content loads) and fails when it is evaluated.
    ASSERT_TRUE(ReplaceInFile(content + "/dialogue/conversations/yuqing.json",
                              "Variable[\\\"yuqingBackAt\\\"] > 0 and",
                              "Variable[\\\"yuqingBackAt\\\"] > {} and"));
    SimulateOptions o = Demo(3600);
    o.contentDir = content;
    SimulationResult r = Simulate(o);
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_FALSE(r.problems.empty());
    int error = FindLine(r.transcript, {"error:", "entry 11"});
    EXPECT_GE(error, 0) << r.problems.front();
}

TEST(SimulatorRun, BadChoicesAndLanguageAreArgumentFaults) {
    SimulateOptions o = Demo(60);
    o.choices = "random:x";
    EXPECT_EQ(Simulate(o).exitCode, 2);
    o.choices = "/nonexistent/choices.txt";
    EXPECT_EQ(Simulate(o).exitCode, 2);
    o.choices = "first";
    o.language = "fr";
    SimulationResult r = Simulate(o);
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.front().find("fr"), std::string::npos);
}

TEST(SimulatorRun, EnglishTranscript) {
    SimulateOptions o = Demo(3600);
    o.language = "en";
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_GE(FindLine(r.transcript,
                       {"[Yuqing] Yuqing: Hi, you're the new transfer student, right? (unread)"}),
              0);
    EXPECT_GE(FindLine(r.transcript, {"[Yuqing] notification: New message from Yuqing"}), 0);
    EXPECT_GE(
        FindLine(r.transcript, {"[Yuqing] You: ...Okay. I'll remember. (sent automatically)"}), 0);
}

// The closing report says what the store would do next: a line linked after a reply menu is not
// due while the menu waits, so it is not announced.
TEST(SimulatorRun, ClosingReportAnnouncesOnlyWhatTheStoreDelivers) {
    SimulateOptions o = Demo(600);
    o.contentDir = GHOSTLINE_TEST_DIR "/fixtures/waits";
    o.readAfterSeconds = 86400; // the chat is never opened
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0) << ::testing::PrintToString(r.problems);
    const int end = FindLine(r.transcript, {"simulation ends"});
    ASSERT_GE(end, 0);
    EXPECT_GE(FindLine(r.transcript,
                       {"[Amy] 1 unread; then waits for the player's reply: \"Yes.\""}, end),
              0)
        << ::testing::PrintToString(r.transcript);
    EXPECT_EQ(FindLine(r.transcript, {"Hello?"}), -1);
}

// The transcript's notifications are the store's records: a line the player never sees adds
// none, though its history grows while the chat is closed.
TEST(SimulatorRun, NotificationsAreTheStoresRecords) {
    SimulateOptions o = Demo(360);
    o.contentDir = GHOSTLINE_TEST_DIR "/fixtures/hidden";
    o.readAfterSeconds = 20;
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0) << ::testing::PrintToString(r.problems);
    const auto& t = r.transcript;
    const int unseen = FindLine(t, {"[Amy] Amy: (unseen) (passed unseen)"});
    ASSERT_GE(unseen, 0) << ::testing::PrintToString(t);
    EXPECT_EQ(FindLine(t, {"notification:"}, unseen), FindLine(t, {"Again."}, unseen) + 1)
        << "no notification between the unseen line and the next message";
    int notifications = 0;
    for (const std::string& line : t)
        notifications += line.find("notification: ") != std::string::npos;
    EXPECT_EQ(notifications, 2);
}

// The scene takes its sounds from the content it plays, as the game does with --content.
TEST(SimulatorRun, SoundsComeFromTheGivenContent) {
    ScratchDir dir;
    const std::string content = dir.Path() + "/content";
    std::filesystem::copy(GHOSTLINE_TEST_DIR "/fixtures/one_friend", content,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(content + "/sounds/send_msg.wav");
    SimulateOptions o = Demo(60);
    o.contentDir = content;
    SimulationResult r = Simulate(o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_GE(FindLine(r.problems, {content + "/sounds/send_msg.wav"}), 0)
        << ::testing::PrintToString(r.problems);
}

// The generated stories the benchmarks measure are real content: they load, and their friends
// write, ask and are answered, and their posts get comments.
TEST(SimulatorRun, AGeneratedStoryLoadsAndPlays) {
    ScratchDir dir;
    storygen::StoryShape shape;
    shape.characters = 3;
    shape.entries = 12;
    shape.posts = 2;
    std::string error;
    ASSERT_TRUE(storygen::WriteStory(shape, dir.Path() + "/content", kDemoContent, error)) << error;
    SimulateOptions o;
    o.contentDir = dir.Path() + "/content";
    o.durationSeconds = 3 * 3600;
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0) << ::testing::PrintToString(r.problems);
    EXPECT_GE(FindLine(r.transcript, {"[Friend 3] chooses reply 1 of 2: 好。"}), 0);
    EXPECT_GE(FindLine(r.transcript, {"[Friend 1] 朋友1: 第 11 句"}), 0);
    EXPECT_GE(FindLine(r.transcript, {"[S2 Post 2]", "(comment)"}), 0);
}

} // namespace
} // namespace ghostline::story::testing
