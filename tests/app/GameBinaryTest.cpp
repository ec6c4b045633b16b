/*
 * Tests the game's command line and its built binary from outside. The option parser is called
 * directly; the other tests start the binary through the shell and judge it by its exit status,
 * its printed output and the files it leaves. Runs work in temporary folders named after the test
 * process, and faults are written into a copy of the content, not the source tree. The statuses
 * expected are 0 for a normal quit, 1 for refused content, 2 for a bad command line and 3 for a
 * quit that could not save.
 */
#include "app/options/GameOptions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ghostline::ParseGameOptions;

TEST(GameOptionsTest, ParsesAndRefusesWithTheReason) {
    // An empty error stands for success twice over: the options must parse, and the parser must
    // leave the error text empty.
    struct Case {
        std::vector<std::string> args;
        std::string error; // empty: parses
    };
    const Case cases[] = {
        {{"--headless", "--frames", "12", "--data-dir", "/tmp/d"}, ""},
        {{"--clock", "2026-12-24 20:00", "--time-scale", "60"}, ""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames needs a whole number of frames, not '-3'"},
        {{"--clock", "tomorrow"},
         "--clock needs a date and time like \"2026-12-24 20:00\", "
         "not 'tomorrow'"},
        {{"--time-scale", "0"}, "--time-scale needs a positive number, not '0'"},
        {{"--fly"}, "unknown option '--fly'"},
        {{"--camera", "cards.mp4"}, ""},
        {{"--camera"}, "--camera needs a value"},
        {{"--gyro-replay", "turn.txt"}, ""},
        {{"--gyro-replay"}, "--gyro-replay needs a value"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = ParseGameOptions(c.args, error);
        EXPECT_EQ(o.has_value(), c.error.empty()) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // A second pass looks at the parsed values, which the table above does not.
    auto o =
        ParseGameOptions({"--headless", "--frames", "12", "--clock", "2026-12-24 20:00"}, error);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 12);
    EXPECT_EQ(o->clockStart->Hour(), 20);
    EXPECT_EQ(ParseGameOptions({"--gyro-replay", "turn.txt"}, error)->gyroReplayPath, "turn.txt");
}

namespace {

struct GameRun {
    int status;
    std::string output;
};

// Runs the game to its end and returns its exit status with standard output and error in one text.
// The arguments go to the shell as they are, so it splits them at spaces, and a path in them must
// hold no spaces or shell characters.
GameRun RunGame(const std::string& args) {
    // The name is the same for every run of this process, so runs must follow one another, not
    // overlap.
    std::string out = std::filesystem::temp_directory_path() /
                      ("ghostline-app-" + std::to_string(::getpid()) + ".txt");
    std::string cmd = std::string(GHOSTLINE_GAME_BINARY) + " " + args + " >" + out + " 2>&1";
    int raw = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(out);
    // An end other than a normal exit becomes -1, a status that no test here expects.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

// The faults below are written into the chats of the first, short demo, which stay put while
// the story in content/ is rewritten: the game's content with those chats in place.
constexpr const char* kFirstDemo = GHOSTLINE_SOURCE_DIR "/tests/story/fixtures/first_demo";

// Builds the content folder afresh at each call. Clearing the target first removes the faults of
// an earlier case and keeps the copy from meeting existing files.
void CopyFirstDemoContent(const std::string& to) {
    namespace fs = std::filesystem;
    fs::remove_all(to);
    fs::copy(std::string(GHOSTLINE_SOURCE_DIR) + "/content", to, fs::copy_options::recursive);
    // The whole dialogue folder goes before the demo's is copied, so that no conversation of the
    // current story stays among the demo's.
    fs::remove_all(to + "/dialogue");
    fs::copy(std::string(kFirstDemo) + "/dialogue", to + "/dialogue", fs::copy_options::recursive);
    // A characters.json that came with the content would make the copy fail without the overwrite
    // option.
    fs::copy_file(std::string(kFirstDemo) + "/characters.json", to + "/characters.json",
                  fs::copy_options::overwrite_existing);
}

} // namespace

TEST(GameBinaryTest, RunsHeadlessOnTheBuiltInContentAndSavesOnQuit) {
    std::string dir = std::filesystem::temp_directory_path() /
                      ("ghostline-app-data-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so that the files found below
    // come from this run.
    std::filesystem::remove_all(dir);
    GameRun r = RunGame("--headless --frames 200 --skip-first-run --data-dir " + dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/SaveData.json"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/ghostline.log"));
    // The shipped settings name no backend and no Cloud Vision: the game runs its own, says
    // so, and where the player stands.
    std::ifstream in(dir + "/ghostline.log");
    // The game has ended by now, so the log is complete when it is read.
    std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("backend: the game's own places service at http://127.0.0.1:"),
              std::string::npos)
        << log;
    // The photo analysis is started and not waited for.
    EXPECT_NE(log.find("ghostline-vision: starting at http://127.0.0.1:"), std::string::npos)
        << log;
    EXPECT_NE(log.find("location: no position was given; the player stands at"), std::string::npos)
        << log;
    // Both ended with the game.
    for (const char* name : {"ghostline-places: started at ", "ghostline-vision: starting at "}) {
        // The search for the process id starts at the service's own line, so that each name is
        // paired with its own number.
        size_t at = log.find(name);
        ASSERT_NE(at, std::string::npos);
        size_t pid = log.find("(pid ", at);
        ASSERT_NE(pid, std::string::npos);
        // "(pid " is five characters long, and stoi stops at the first character after the digits.
        int child = std::stoi(log.substr(pid + 5));
        // Signal 0 is not delivered; kill only reports whether the process can be reached. A
        // result other than 0 is expected, as the child must be gone once the game has quit.
        EXPECT_NE(::kill(child, 0), 0) << name << child << " is still running";
    }
    std::filesystem::remove_all(dir);
}

TEST(GameBinaryTest, FaultyContentIsShownAndExitsWithStatusOne) {
    std::string content = std::filesystem::temp_directory_path() /
                          ("ghostline-app-content-" + std::to_string(::getpid()));
    CopyFirstDemoContent(content);
    // Overwrites the file with JSON that breaks off after a trailing comma, with its brackets
    // still open.
    std::ofstream(content + "/dialogue/actors.json") << "{ \"actors\": [ { \"id\": 1, }\n";
    std::string dir = content + "-data";
    GameRun r = RunGame("--headless --frames 5 --content " + content + " --data-dir " + dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("actors.json"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("has faults"), std::string::npos) << r.output;
    // A bad option value has a status of its own, which tells it from faulty content.
    EXPECT_EQ(RunGame("--frames nope").status, 2);

    // Lua that does not compile and an unknown command are found before anything plays.
    std::filesystem::copy_file(std::string(kFirstDemo) + "/dialogue/actors.json",
                               content + "/dialogue/actors.json",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string lin = content + "/dialogue/conversations/lin.json";
    std::string text;
    {
        // The block closes the file for reading before it is truncated and written below.
        std::ifstream in(lin);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The backslashes are part of the text searched for, because the file holds the condition as
    // an escaped JSON string.
    const std::string condition = "\"condition\": \"Variable[\\\"metYuqing\\\"] == true\"";
    // Without this check, a changed fixture would make replace throw on a position that was not
    // found.
    ASSERT_NE(text.find(condition), std::string::npos);
    text.replace(text.find(condition), condition.size(), "\"condition\": \"Variable[ == true\"");
    // 10 is the length of "Delay(2)" with its two quotes. Only the first occurrence changes.
    text.replace(text.find("\"Delay(2)\""), 10, "\"Dealy(2)\"");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // game starts.
    std::ofstream(lin, std::ios::trunc) << text;
    r = RunGame("--headless --frames 5 --content " + content + " --data-dir " + dir);
    EXPECT_EQ(r.status, 1);
    // Both faults must be named after one run: the check does not stop at the first.
    EXPECT_NE(r.output.find("lin.json:entries[1].condition: conversation 5 entry 1: Lua: "),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("conversation 5 entry 2: unknown sequencer command 'Dealy'"),
              std::string::npos)
        << r.output;
    std::filesystem::remove_all(content);
    std::filesystem::remove_all(dir);
}

// Faults the store cannot play around: the game refuses the content, naming file and ids.
TEST(GameBinaryTest, ContentTheStoreCannotPlayExitsWithStatusOne) {
    struct Case {
        const char* name;
        const char* file; // under the content folder, written over
        const char* text;
        std::vector<std::string> shown;
    };
    // The link from entry 1 leads to conversation 2 while the entry belongs to conversation 5. The
    // JSON is valid, so only a rule about links can refuse it.
    const char* lin = R"({"id": 5, "title": "Lin", "actor": 5, "conversant": 1, "entries": [
        {"id": 0, "actor": null, "links": [1]},
        {"id": 1, "actor": 5, "text": "hi", "links": [{"conversation": 2, "entry": 1}]}]})";
    // Each case replaces or adds one file that parses as JSON but breaks one rule. In
    // DuplicateRank both characters have defaultOrder 0, and the second, index 1, is the one
    // reported.
    const Case cases[] = {
        {"DuplicateConversationId",
         "dialogue/conversations/zz_copy.json",
         R"({"id": 3, "title": "Copy", "actor": 3, "conversant": 1,
             "entries": [{"id": 0, "actor": null}]})",
         {"zz_copy.json:id: conversation id 3 is also used by", "jay.json"}},
        {"LinkIntoAnotherConversation",
         "dialogue/conversations/lin.json",
         lin,
         {"lin.json:entries[1].links[0]: entry 1 of conversation 5 links into conversation 2"}},
        {"DuplicateRank",
         "characters.json",
         R"({"characters": [
             {"actor": 2, "conversation": 2, "defaultOrder": 0, "unreadKey": "actor2_unreadMsgNum"},
             {"actor": 3, "conversation": 3, "defaultOrder": 0, "unreadKey": "actor3_unreadMsgNum"}]})",
         {"characters.json:characters[1].defaultOrder: defaultOrder 0"}},
        {"EmptyUnreadKey",
         "characters.json",
         R"({"characters": [{"actor": 2, "conversation": 2, "defaultOrder": 0, "unreadKey": ""}]})",
         {"characters.json:characters[0].unreadKey"}},
    };
    const std::string content = std::filesystem::temp_directory_path() /
                                ("ghostline-app-rules-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the previous case's fault out of this one's output.
        CopyFirstDemoContent(content);
        std::ofstream(content + "/" + c.file) << c.text;
        GameRun r = RunGame("--headless --frames 5 --content " + content + " --data-dir " +
                            content + "-data");
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.output;
        for (const std::string& s : c.shown)
            EXPECT_NE(r.output.find(s), std::string::npos) << c.name << ": " << s << "\n"
                                                           << r.output;
    }
    std::filesystem::remove_all(content);
    std::filesystem::remove_all(content + "-data");
}

// Each faulty value must end the start with status 2 and be explained once, not repeated by a
// second part of the game.
TEST(GameBinaryTest, ABadLocationOnTheCommandLineStopsWithOneMessage) {
    std::string dir = std::filesystem::temp_directory_path() /
                      ("ghostline-app-location-" + std::to_string(::getpid()));
    struct Case {
        const char* option;
        const char* says;
    } cases[] = {
        {"--location north", "--location wants LAT,LNG"},
        {"--location-track /nonexistent/walk.gpx",
         "--location-track wants a GPX or NMEA track: /nonexistent/walk.gpx: cannot be read"},
        {"--gyro-replay /nonexistent/walk.gpx",
         "--gyro-replay: /nonexistent/walk.gpx: the gyroscope recording cannot be read"},
    };
    for (const Case& c : cases) {
        GameRun r = RunGame("--headless --frames 5 --data-dir " + dir + " " + c.option);
        EXPECT_EQ(r.status, 2) << r.output;
        // The text must be found once, and a search from just behind that place must find nothing.
        size_t first = r.output.find(c.says);
        EXPECT_NE(first, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(c.says, first + 1), std::string::npos) << "said twice:\n"
                                                                       << r.output;
        // The path may stand in the first line only; this search begins at the first line break.
        // The "north" case names no path and passes here without testing anything.
        EXPECT_EQ(r.output.find("/nonexistent/walk.gpx", r.output.find('\n')), std::string::npos)
            << "more than one message:\n"
            << r.output;
    }
    std::filesystem::remove_all(dir);
}

TEST(GameBinaryTest, ACameraStandInThatIsMissingStopsTheStart) {
    std::string dir = std::filesystem::temp_directory_path() /
                      ("ghostline-app-camera-" + std::to_string(::getpid()));
    // A missing recording counts as a command line fault, status 2, and the message must name the
    // path.
    GameRun r =
        RunGame("--headless --frames 5 --data-dir " + dir + " --camera /nonexistent/cam.mp4");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("/nonexistent/cam.mp4 does not exist"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

TEST(GameBinaryTest, AQuitWhoseSaveFailedExitsNonZeroAndSaysSo) {
    std::string dir = std::filesystem::temp_directory_path() /
                      ("ghostline-app-unsaved-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // A folder where the save's temporary copy goes: every save fails, even for root.
    std::filesystem::create_directories(dir + "/SaveData.json.tmp");
    // These are the arguments of the run that quits with 0 above, so the blocked save accounts for
    // the 3 here.
    GameRun r = RunGame("--headless --frames 200 --skip-first-run --data-dir " + dir);
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find("progress could not be saved"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}
