// The built-in story played by `ghostline-story simulate` from its first message to each
// ending, as docs/walkthrough.md tells a tester to: a walk past the places of content/places,
// the game's own places and photo services, a shelf photo and a face, a choices file with the
// player's replies and steps. The transcript must reach every beat, in order.
#include "StoryTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

namespace ghostline::story::testing {
namespace {

const std::string kPlaythrough = GHOSTLINE_TEST_DIR "/fixtures/playthrough";
const std::string kVision = GHOSTLINE_SOURCE_DIR "/tests/vision/fixtures";

struct ToolRun {
    int status = -1;
    std::vector<std::string> lines;
};

std::string ErrorsFile(const std::string& choices) {
    return ::testing::TempDir() + "playthrough-" + choices + ".err";
}

ToolRun PlayStory(const std::string& choices, const std::string& more = "") {
    const std::string command =
        std::string(GHOSTLINE_STORY_BINARY) + " simulate --for 3d --language en" +
        " --location-track " + kPlaythrough + "/walk.gpx --offline-services" + " --photo " +
        kVision + "/shelf_label_813.jpg --gallery " + kVision + "/face.jpg --choices " +
        kPlaythrough + "/" + choices + " " + more + " 2>" + ErrorsFile(choices);
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string text;
    std::array<char, 4096> buffer;
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (run.status != 0) { // what the simulator said, so that the failure tells why
        std::ifstream errors(ErrorsFile(choices));
        std::string said((std::istreambuf_iterator<char>(errors)), {});
        ADD_FAILURE() << "simulate exited with " << run.status << "; its errors:\n"
                      << said.substr(said.size() > 4000 ? said.size() - 4000 : 0);
    }
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        run.lines.push_back(line);
    return run;
}

// Each beat is the fragments of one transcript line; every beat comes after the one before.
using Beats = std::vector<std::vector<std::string>>;

// From the first message to the last choice: the same for both endings.
const Beats kStory = {
    // The opening hour: a reply menu, an automatic reply, a ten-minute wait.
    {"[Meiling]", "(unread)"},
    {"[Meiling] notification: "},
    {"[Meiling] chooses reply 2 of 2: How do you know?"},
    {"[Meiling] ", ": ...Online? (sent automatically)"},
    {"2026-12-24 20:15:", "[Meiling] Meiling: Done.", "(unread)"},
    // The forum post and its comments.
    {"[S1 Siyan online at 3:33] post published by Hao:"},
    {"[S1 Siyan online at 3:33] notification: Hao wrote a new post"},
    {"[S1 Siyan online at 3:33] Meiling:", "(comment)"},
    // The library meeting 20 minutes on, the place check, the bookshelf photo.
    {"[story] MeetAtLibraryTime = \"20:45\""},
    {"[Zhou] Ms. Zhou: You're at "},
    {"[story] isCloseToLibrary = true"},
    {"[story] isShelfPhotoTaken = true"},
    {"[Zhou] Ms. Zhou: Yes, that's the row."},
    // The nearby schools, one chosen.
    {"[story] sends SchoolOptSet"},
    {"[Hao] chooses reply 1 of 3:"},
    {"[story] MeetMaryAtSchool = true"},
    // The night: only the missing girl writes, at 3:33 (and comments on the post then, see
    // ExpectStory).
    {"2026-12-25 03:33:", "[Her account] Siyan: You're sitting in my seat."},
    {"2026-12-25 07:00:", "[Meiling] Meiling: Morning..."},
    // The city, the face photo.
    {"[story] playerLoc = "},
    {"[story] sends LocSet"},
    {"[story] isFace = true"},
    // The old building: in through the eye at the school, the lock, out again.
    {"[S2 The locked classroom] post published by Hao:"},
    {"[player] presses the eye button near the school and goes in"},
    {"scene: MainGame"},
    {"[player] taps ToLockedRoom and enters 1130: the lock opens"},
    {"[player] taps the way out of MainGame and answers yes"},
    {"scene: MainUI"},
    {"[Hao] Hao: You're out!"},
    // The closest hospital, a day picked for the meeting, its reminder.
    {"[story] hospitalName = "},
    {"[story] sends hospitalSet"},
    {"[story] MeetAtHospitalTime = \"2026/12/26 03:00 PM\""},
    {"[story] schedules a reminder for 2026-12-26 15:00:00: Wanting is waiting for you"},
    // Black-screen mode until the player walks to the nearest store.
    {"[story] isBlackScreen = true"},
    {"[story] shows the black-screen warning"},
    {"[story] isBlackScreen = false"},
    {"[Unknown] Unknown number: ...You made it."},
    // The meeting: the reminder, the place check, the cards.
    {"2026-12-26 15:00:", "[story] reminder shown: Ghostline: Wanting is waiting for you"},
    {"[Wanting] Wanting: I see you."},
    {"[player] holds card Card01Locker up to the camera"},
    {"[story] ARLockerSeen = true"},
    {"[story] ARTapeSeen = true"},
    {"[story] ARMirrorSeen = true"},
    {"[Wanting] Wanting: The last one is the key to our home."},
    {"[player] holds card SpecialCode01 up to the camera"},
    {"scene: SpecialCodeGame"},
    {"[player] taps the way out of SpecialCodeGame and answers yes"},
    {"scene: MainUI"},
    // The hunt: five minutes, too short to reach the store; then the dark phone again.
    // (Its warning comes once the position is known, before or after the line: see the
    // countdown's check.)
    {"[Unknown] Unknown number: Five minutes."},
    {"[story] shows the black-screen warning"},
    {"[story] isBlackScreen = false"},
    {"[Unknown] Unknown number: ...You're alive."},
    {"[Her account] Siyan: One last thing: will you stay with me, or let me go?"},
};

int Expect(const ToolRun& run, const Beats& beats, int from = 0) {
    int at = from;
    for (const auto& beat : beats) {
        const int found = FindLine(run.lines, beat, at);
        EXPECT_GE(found, 0) << "beat not reached after line " << at << ": " << beat.back();
        if (found < 0)
            return -1;
        at = found + 1;
    }
    return at;
}

// The story's beats in order from `from`; the index after the last, or -1.
int ExpectStory(const ToolRun& run, int from = 0) {
    const int end = Expect(run, kStory, from);
    // The forum's comments come by its random trickle: in the night, in no fixed order with
    // the chat's lines.
    const int comment = FindLine(run.lines, {"[S1 Siyan online at 3:33] Siyan: I'm here."}, from);
    EXPECT_GE(comment, 0);
    if (comment >= 0) {
        EXPECT_NE(run.lines[comment].find("2026-12-25 03:"), std::string::npos);
    }
    return end;
}

// A new player: the first run's pages and the quiz, then English picked in the settings.
TEST(Playthrough, TheGoodEndingPlaysTheCreditsAndOpensTheMemories) {
    ToolRun run = PlayStory("good.choices", "--first-run");
    ASSERT_EQ(run.status, 0);
    const int quiz = Expect(run, {{"[first run] registers as Player"},
                                  {"[first run] answers the quiz's question"},
                                  {"[first run] answers the quiz's question"}});
    ASSERT_GE(quiz, 0);
    // The story's first lines come in the frame the first run ends, before the language.
    const int english = Expect(
        run,
        {{"[first run] done; the story begins"}, {"[first run] picks English in the settings"}},
        quiz);
    ASSERT_GE(english, 0);
    EXPECT_LE(english, FindLine(run.lines, {"[Meiling] opens the chat"}));
    const int end = ExpectStory(run, quiz);
    ASSERT_GE(end, 0);
    Expect(run,
           {{"[Her account] chooses reply 1 of 2: Let her go"},
            {"[story] shows AfterCreditMsg"},
            {"[story] hasPlayedCredit = true"},
            {"[player] taps memory 2 and watches Memory02.mp4"},
            {"[Her account] has ended"}},
           end);
    EXPECT_LT(FindLine(run.lines, {"error:"}), 0);
    // The hunt's countdown ran out away from the store: the dark phone came back with a new
    // target. The countdown starts once the hunt's target has been found (a request to the
    // places service, seconds of story time), and its end warns at once.
    const int hunt = FindLine(run.lines, {"[story] shows the hunted-mode warning"});
    const int again = FindLine(run.lines, {"[story] shows the black-screen warning"}, hunt);
    ASSERT_GE(hunt, 0);
    ASSERT_GT(again, hunt);
    const double countdown = SecondsAt(run.lines[again]) - SecondsAt(run.lines[hunt]);
    EXPECT_GE(countdown, 300);
    EXPECT_LT(countdown, 330);
}

TEST(Playthrough, TheBadEndingResetsTheStoryToItsFirstMessage) {
    ToolRun run = PlayStory("bad.choices");
    ASSERT_EQ(run.status, 0);
    const int end = ExpectStory(run);
    ASSERT_GE(end, 0);
    Expect(run,
           {{"[Her account] chooses reply 2 of 2: Stay with her"},
            {"[story] shows BadEndDialogMsg"},
            {"[Meiling] Meiling: Hi, you're the new student", "(unread)"}},
           end);
    EXPECT_LT(FindLine(run.lines, {"AfterCreditMsg"}), 0);
    EXPECT_LT(FindLine(run.lines, {"error:"}), 0);
}

} // namespace
} // namespace ghostline::story::testing
