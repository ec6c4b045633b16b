// The simulator in the real world: a position, the game's own places and photo-analysis
// services, and a photo the player hands over; the story functions' effects are in the
// transcript, and a conversation waiting on them goes on whether they succeed or fail.
#include "StoryTestSupport.h"

#include "foundation/AppDataManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ghostline::story::testing {
namespace {

namespace fs = std::filesystem;

// Amy asks for the hospital nearby and then for a face photo; each line waits for its task.
constexpr const char* kAmy = R"json({
  "id": 5, "title": "Amy", "actor": 2, "conversant": 1,
  "entries": [
    { "id": 0, "actor": null, "links": [1] },
    { "id": 1, "actor": 2, "text": "Are you there?", "links": [2] },
    { "id": 2, "actor": 1, "text": "Yes.", "links": [3] },
    { "id": 3, "actor": 2, "text": "Which hospital is near you?",
      "sequence": "SendToManager(SetClosestHospital); WaitForMessage(hospitalSet)",
      "links": [4] },
    { "id": 4, "actor": 2, "text": "Send me a photo of your face.",
      "sequence": "SendToManager(ChoosePhotoAndDetectFace); WaitForMessage(PhotoPicked)",
      "links": [5] },
    { "id": 5, "actor": 2, "text": "Got it." }
  ]
})json";

// One friend, the game's place lists, settings and portrait template.
std::string RealWorldContent(const std::string& dir) {
    const std::string to = dir + "/content";
    fs::copy(GHOSTLINE_TEST_DIR "/fixtures/one_friend", to, fs::copy_options::recursive);
    for (const char* folder : {"places", "settings"})
        fs::copy(kDemoContent + "/" + folder, to + "/" + folder, fs::copy_options::recursive);
    fs::create_directories(to + "/pictures/Images");
    fs::copy_file(kDemoContent + "/pictures/Images/PortraitPatch.png",
                  to + "/pictures/Images/PortraitPatch.png");
    WriteFile(to + "/dialogue/conversations/amy.json", kAmy);
    return to;
}

SimulateOptions Options(const ScratchDir& scratch) {
    SimulateOptions o;
    o.contentDir = RealWorldContent(scratch.Path());
    o.dataDir = scratch.Path() + "/data";
    o.durationSeconds = 3600;
    return o;
}

TEST(RealWorldSimulation, TheStoryFunctionsAnswerFromTheGamesOwnServices) {
    ScratchDir scratch;
    SimulateOptions o = Options(scratch);
    o.location = "25.0339,121.5645";
    o.offlineServices = true;
    o.photo = GHOSTLINE_SOURCE_DIR "/tests/vision/fixtures/face.jpg";
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0) << (r.problems.empty() ? "" : r.problems.front());
    const int asked = FindLine(r.transcript, {"Amy: Which hospital is near you?"});
    const int named = FindLine(r.transcript, {"[story] hospitalName = \""}, asked);
    const int hospitalSet = FindLine(r.transcript, {"[story] sends hospitalSet"}, named);
    const int face = FindLine(r.transcript, {"[story] isFace = true"}, hospitalSet);
    const int picked = FindLine(r.transcript, {"[story] sends PhotoPicked"}, face);
    const int last = FindLine(r.transcript, {"Amy: Got it."}, picked);
    EXPECT_GE(asked, 0);
    EXPECT_GT(named, asked);
    EXPECT_GT(hospitalSet, named);
    EXPECT_GT(face, hospitalSet);
    EXPECT_GT(picked, face);
    EXPECT_GT(last, picked);
    // The answers come within seconds of story time, not after a fast-forward.
    EXPECT_LT(SecondsAt(r.transcript[picked]) - SecondsAt(r.transcript[asked]), 60);
    EXPECT_TRUE(fs::exists(o.dataDir + "/" + AppDataManager::PlayerModifiedPhotoKey));
}

TEST(RealWorldSimulation, WithoutLocationOrCameraTheConversationStillGoesOn) {
    ScratchDir scratch;
    SimulationResult r = Simulate(Options(scratch));
    ASSERT_EQ(r.exitCode, 0) << (r.problems.empty() ? "" : r.problems.front());
    const int hospitalSet = FindLine(r.transcript, {"[story] sends hospitalSet"});
    const int picked = FindLine(r.transcript, {"[story] sends PhotoPicked"}, hospitalSet);
    EXPECT_GE(hospitalSet, 0);
    EXPECT_GT(FindLine(r.transcript, {"Amy: Got it."}, picked), picked);
    EXPECT_LT(FindLine(r.transcript, {"hospitalName ="}), 0);
    EXPECT_LT(FindLine(r.transcript, {"isFace ="}), 0);
}

// The camera's picture and the gallery's may differ: the face photo comes from the gallery.
TEST(RealWorldSimulation, TheGalleryHandsOverItsOwnPicture) {
    const std::string vision = GHOSTLINE_SOURCE_DIR "/tests/vision/fixtures";
    struct Case {
        std::optional<std::string> gallery;
        bool face;
    } cases[] = {{{}, false}, {vision + "/face.jpg", true}};
    for (const Case& c : cases) {
        ScratchDir scratch;
        SimulateOptions o = Options(scratch);
        o.location = "25.0339,121.5645";
        o.offlineServices = true;
        o.photo = vision + "/shelf_label_813.jpg"; // no face on it
        o.gallery = c.gallery;
        SimulationResult r = Simulate(o);
        ASSERT_EQ(r.exitCode, 0) << (r.problems.empty() ? "" : r.problems.front());
        EXPECT_GE(FindLine(r.transcript, {"Amy: Got it."}), 0);
        EXPECT_EQ(FindLine(r.transcript, {"[story] isFace = true"}) >= 0, c.face)
            << c.gallery.value_or("no --gallery");
    }
}

// The game starts the location service as it starts up, so a track is walked from the
// story's start: the player who left London a minute in asks for a hospital in Taipei.
TEST(RealWorldSimulation, ATrackIsWalkedFromTheStorysStart) {
    ScratchDir scratch;
    SimulateOptions o = Options(scratch);
    const std::string track = scratch.Path() + "/walk.gpx";
    WriteFile(track, R"(<gpx version="1.1"><trk><trkseg>
        <trkpt lat="51.5246" lon="-0.1357"><time>2026-12-24T12:00:00Z</time></trkpt>
        <trkpt lat="25.0405" lon="121.5188"><time>2026-12-24T12:01:00Z</time></trkpt>
        </trkseg></trk></gpx>)");
    o.locationTrack = track;
    o.offlineServices = true;
    SimulationResult r = Simulate(o);
    ASSERT_EQ(r.exitCode, 0) << (r.problems.empty() ? "" : r.problems.front());
    const int named = FindLine(r.transcript, {"[story] hospitalName = "});
    ASSERT_GE(named, 0);
    EXPECT_NE(r.transcript[named].find("國立臺灣大學醫學院附設醫院"), std::string::npos)
        << r.transcript[named];
}

TEST(RealWorldSimulation, AWorldThatCannotBeSetUpStopsTheRun) {
    struct Case {
        const char* name;
        std::optional<std::string> location, track, photo, gallery;
    } cases[] = {
        {"position off the globe", "95,300", {}, {}, {}},
        {"no position", "north", {}, {}, {}},
        {"no track file", {}, "/nonexistent/walk.gpx", {}, {}},
        {"no photo file", {}, {}, "/nonexistent/face.jpg", {}},
        {"no gallery file", {}, {}, {}, "/nonexistent/face.jpg"},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        SimulateOptions o = Options(scratch);
        o.location = c.location;
        o.locationTrack = c.track;
        o.photo = c.photo;
        o.gallery = c.gallery;
        SimulationResult r = Simulate(o);
        EXPECT_EQ(r.exitCode, 2) << c.name;
        EXPECT_FALSE(r.problems.empty()) << c.name;
    }
}

TEST(RealWorldSimulation, TheRealWorldOptionsAreParsed) {
    std::string error;
    auto o = ParseSimulateArgs({"--location", "25,121.5", "--offline-services", "--photo", "a.jpg",
                                "--location-track", "walk.gpx"},
                               error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->location, "25,121.5");
    EXPECT_EQ(o->locationTrack, "walk.gpx");
    EXPECT_EQ(o->photo, "a.jpg");
    EXPECT_TRUE(o->offlineServices);
    EXPECT_FALSE(ParseSimulateArgs({"--photo"}, error));
    EXPECT_EQ(error, "--photo needs a value");
}

} // namespace
} // namespace ghostline::story::testing
