// The simulated player's steps outside the chats: the eye button goes into the 3D school only
// near the school the player chose, the keypad and the exit are the scene's own, and the chat
// goes on in the phone's scene built anew after the school.
#include "StoryTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ghostline::story::testing {
namespace {

namespace fs = std::filesystem;

// Amy asks which school is the player's, then sends them in; she answers once they are out.
constexpr const char* kAmy = R"json({
  "id": 5, "title": "Amy", "actor": 2, "conversant": 1,
  "entries": [
    { "id": 0, "actor": null, "links": [1] },
    { "id": 1, "actor": 2, "text": "Which school is yours?", "links": [2] },
    { "id": 2, "actor": 1, "text": "Let me see.",
      "sequence": "SendToManager(SetDialogSchoolOptions); WaitForMessage(SchoolOptSet)",
      "links": [3] },
    { "id": 3, "actor": 1, "text": "[var=schoolOpt1]",
      "sequence": "SendToManager(SetMetaSchoolLocFromPlayerOptions, 1)", "links": [4] },
    { "id": 4, "actor": 2, "text": "Go in.", "script": "Variable[\"goIn\"] = true",
      "links": [5] },
    { "id": 5, "actor": 2, "text": "You're out!", "condition": "Variable[\"chapter2Start\"] == true" }
  ]
})json";

// Lays the demo's places, settings and school folders over the one_friend fixture, then writes
// Amy's conversation and its variables. Plain recursive copies throw when a target file already
// exists, so `dir` must not hold a content folder yet. Returns the path to use as contentDir.
std::string SchoolContent(const std::string& dir) {
    const std::string to = dir + "/content";
    fs::copy(GHOSTLINE_TEST_DIR "/fixtures/one_friend", to, fs::copy_options::recursive);
    for (const char* folder : {"places", "settings", "school"})
        fs::copy(kDemoContent + "/" + folder, to + "/" + folder, fs::copy_options::recursive);
    WriteFile(to + "/dialogue/conversations/amy.json", kAmy);
    // goIn turns true in the script of Amy's entry 4, which is what the choices file waits for. No
    // entry sets chapter2Start, yet entry 5 is conditioned on it, so "You're out!" depends on a
    // change made outside the conversation.
    WriteFile(to + "/dialogue/variables.json",
              R"({ "variables": [{ "name": "goIn", "value": false },
                   { "name": "chapter2Start", "value": false },
                   { "name": "schoolOpt1", "value": "" }] })");
    return to;
}

TEST(Outings, TheEyeTakesThePlayerInOnlyNearTheSchoolAndTheChatGoesOnAfterIt) {
    // The two positions differ by 0.007 degrees of latitude, at about 111 km a degree some 780 m;
    // the longitudes add only about 20 m.
    struct Case {
        const char* where;
        const char* position;
        bool near;
    } cases[] = {
        {"at the school", "25.0336,121.5436", true},
        {"at the library, 780 m away", "25.0266,121.5434", false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, since SchoolContent cannot copy into the same one twice.
        ScratchDir scratch;
        SimulateOptions o;
        o.contentDir = SchoolContent(scratch.Path());
        o.durationSeconds = 3600;
        o.location = c.position;
        o.offlineServices = true;
        o.choices = scratch.Path() + "/choices";
        // Both cases get the same steps, so only the position decides the outcome. The wrong code
        // comes first, to show that the lock refuses it and still takes the right one afterwards.
        WriteFile(o.choices, "when goIn: eye, lock 1131, lock 1130, leave\n");
        SimulationResult r = Simulate(o);
        ASSERT_EQ(r.exitCode, 0) << c.where << ": "
                                 << (r.problems.empty() ? "" : r.problems.front());
        const auto& t = r.transcript;
        const int out = FindLine(t, {"[player] sets out (goIn is true)"});
        ASSERT_GE(out, 0) << c.where;
        if (!c.near) {
            const int far = FindLine(t, {"[player] presses the eye button: no school near"}, out);
            EXPECT_GT(far, out) << c.where;
            // Said once, tried again each minute, never in.
            EXPECT_LT(FindLine(t, {"no school near"}, far + 1), 0);
            // Searched from the transcript's first line, so entering at any moment fails the case.
            EXPECT_LT(FindLine(t, {"scene: MainGame"}), 0);
            continue;
        }
        // Each search starts at the previous hit, and a missing line gives a negative index, which
        // fails the comparison with its predecessor below.
        const int in = FindLine(t, {"[player] presses the eye button near the school"}, out);
        const int scene = FindLine(t, {"scene: MainGame"}, in);
        const int wrong = FindLine(t, {"enters 1131: the lock stays shut"}, scene);
        const int right = FindLine(t, {"enters 1130: the lock opens"}, wrong);
        const int left = FindLine(t, {"[player] taps the way out of MainGame"}, right);
        // Starting from the exit, only a phone scene loaded after the school counts.
        const int back = FindLine(t, {"scene: MainUI"}, left);
        const int answer = FindLine(t, {"[Amy] Amy: You're out!"}, back);
        EXPECT_GT(in, out);
        EXPECT_GT(scene, in);
        EXPECT_GT(wrong, scene);
        EXPECT_GT(right, wrong);
        EXPECT_GT(left, right);
        EXPECT_GT(back, left);
        EXPECT_GT(answer, back);
    }
}

} // namespace
} // namespace ghostline::story::testing
