// The video loader over real players (headless, on the game clock) and the video fixtures.
#include "MediaFixture.h"

#include "media/VideoLoader.h"
#include "platform/core/Log.h"
#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using ghostline::VideoLoader;
using mediatest::ScopedLanguage;
using mediatest::TempContent;
using plat::VideoPlayer;

// The content folder with the player's fixtures as its media.
class LoaderTest : public testing::Test {
protected:
    // The link makes the fixtures appear as the content folder's media, where the loader looks up
    // its file names. The content member is built before this body runs, so its folder is already
    // there.
    LoaderTest() {
        std::filesystem::create_directory_symlink(
            std::string(GHOSTLINE_SOURCE_DIR) + "/tests/video/fixtures", content.dir / "media");
    }
    // Moves the game clock by dt per pass but limits the wait by real time, so a condition that
    // never comes true ends as a failure and not a hang. The condition is asked before the
    // deadline, so one that already holds passes without a step. False means time ran out, and
    // callers assert on it.
    bool StepUntil(const std::function<bool()>& done, double dt = 1.0 / 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            engine.Step(dt);
            std::this_thread::yield();
        }
        return true;
    }
    TempContent content;
    plat::Engine engine;
};

TEST_F(LoaderTest, ASecondLoadWhilePreparingOrPlayingDoesNothing) {
    auto& obj = engine.CreateObject("loader");
    // The loader is given no player here and plays on the one that shares its object.
    VideoPlayer& vp = obj.AddComponent<VideoPlayer>();
    VideoLoader& loader = obj.AddComponent<VideoLoader>();
    // Counts starts across both ignored loads; a load that had been queued or had restarted the
    // player would make it 2.
    int started = 0;
    vp.started.Subscribe([&](VideoPlayer&) { ++started; });
    loader.LoadAndPlay("colours_silent.mp4");
    EXPECT_TRUE(loader.IsPreparing());
    loader.LoadAndPlay("colours.mp4"); // preparing: ignored
    ASSERT_TRUE(StepUntil([&] { return vp.IsPlaying(); }));
    EXPECT_FALSE(loader.IsPreparing());
    loader.LoadAndPlay("colours.mp4"); // playing: ignored
    EXPECT_FALSE(loader.IsPreparing());
    EXPECT_NE(vp.url.find("colours_silent.mp4"), std::string::npos);
    // The first file is the silent one, so this checks the file that was really opened and not
    // just the url.
    EXPECT_FALSE(vp.Info().hasAudio);
    EXPECT_EQ(started, 1);
    // Once it has ended, a load is taken again.
    ASSERT_TRUE(StepUntil([&] { return !vp.IsPlaying(); }));
    loader.LoadAndPlay("colours.mp4");
    EXPECT_TRUE(loader.IsPreparing());
    EXPECT_NE(vp.url.find("/media/colours.mp4"), std::string::npos);
}

TEST_F(LoaderTest, ThreePlayersStartInTheFrameTheLastOneIsReady) {
    auto& obj = engine.CreateObject("loader");
    VideoLoader& loader = obj.AddComponent<VideoLoader>();
    std::vector<uint64_t> preparedAt, startedAt;
    for (int i = 0; i < 3; ++i) {
        VideoPlayer& vp = engine.CreateObject("vp" + std::to_string(i)).AddComponent<VideoPlayer>();
        vp.prepareCompleted.Subscribe(
            [&](VideoPlayer&) { preparedAt.push_back(engine.Time().frameCount); });
        vp.started.Subscribe([&](VideoPlayer&) { startedAt.push_back(engine.Time().frameCount); });
        loader.vps.push_back(&vp);
    }
    // One name per player: with unequal lengths nothing is loaded, as the mismatch cases below
    // check.
    loader.fileNames = {"colours_silent.mp4", "colours.mp4", "colours_silent.mp4"};
    loader.LoadMultipleAndPlay();
    ASSERT_TRUE(StepUntil([&] { return startedAt.size() == 3; }));
    ASSERT_EQ(preparedAt.size(), 3u);
    // The players may become ready in any order. If they were ready in frames 4, 9 and 6, all
    // three would have to start in frame 9.
    const uint64_t lastReady = *std::max_element(preparedAt.begin(), preparedAt.end());
    for (uint64_t frame : startedAt)
        EXPECT_EQ(frame, lastReady);
    EXPECT_EQ(loader.FilesPrepared(), 3);
    EXPECT_FALSE(loader.IsPreparing());
}

// The number of players differs from the number of files in every case: too few, too many, and
// either side empty.
struct MismatchCase {
    const char* name;
    std::vector<std::string> files;
    int players;
};

class LoaderMismatchTest : public LoaderTest, public testing::WithParamInterface<MismatchCase> {};

TEST_P(LoaderMismatchTest, NothingIsPrepared) {
    const MismatchCase& c = GetParam();
    VideoLoader& loader = engine.CreateObject("loader").AddComponent<VideoLoader>();
    std::vector<VideoPlayer*> players;
    for (int i = 0; i < c.players; ++i)
        players.push_back(&engine.CreateObject("vp").AddComponent<VideoPlayer>());
    loader.vps = players;
    loader.fileNames = c.files;
    loader.LoadMultipleAndPlay();
    EXPECT_FALSE(loader.IsPreparing());
    for (VideoPlayer* vp : players) {
        EXPECT_FALSE(vp->IsPreparing());
        // An empty url shows that the lengths were compared before any player was touched, so none
        // is left half set up.
        EXPECT_TRUE(vp->url.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LoaderMismatchTest,
    testing::Values(MismatchCase{"more_files", {"colours.mp4", "colours.mp4"}, 1},
                    MismatchCase{"more_players", {"colours.mp4"}, 2},
                    MismatchCase{"no_files", {}, 2},
                    MismatchCase{"no_players", {"colours.mp4"}, 0}),
    [](const testing::TestParamInfo<MismatchCase>& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, ABrokenFileEndsTheLoadAndTheNextLoadIsTaken) {
    plat::LogCapture log;
    auto& obj = engine.CreateObject("loader");
    VideoPlayer& vp = obj.AddComponent<VideoPlayer>();
    VideoLoader& loader = obj.AddComponent<VideoLoader>();
    loader.LoadAndPlay("garbage.mp4");
    // IsPreparing has to fall on failure too. If it stayed set, the next load would be ignored, as
    // a second load is while the first prepares.
    ASSERT_TRUE(StepUntil([&] { return !loader.IsPreparing(); }));
    EXPECT_FALSE(vp.IsPlaying());
    EXPECT_TRUE(log.Contains("garbage.mp4"));
    loader.LoadAndPlay("colours_silent.mp4");
    ASSERT_TRUE(StepUntil([&] { return vp.IsPlaying(); }));
}

// The subtitle's one block lasts longer than the one-second video: only a restart empties the
// line again (the display begins with two fades of empty lines).
TEST_F(LoaderTest, ALoopingVideoRestartsItsSubtitlesEachLoop) {
    ScopedLanguage lang("en");
    content.Write("Subtitles/long_en.srt", "1\n00:00:00,000 --> 00:00:30,000\nalways\n\n");
    mediatest::SubtitleScene subtitles({{"long", "long"}}, 0.1f);
    (void)subtitles;
    // The subtitle scene has its own engine: the loader lives there too.
    plat::Engine& e = subtitles.engine;
    auto& obj = e.CreateObject("loader");
    VideoPlayer& vp = obj.AddComponent<VideoPlayer>();
    vp.isLooping = true;
    VideoLoader& loader = obj.AddComponent<VideoLoader>();
    loader.subtitleKey = "long";
    int loops = 0;
    loader.loopPointReachCB = [&] { ++loops; };
    // A step of zero seconds gives the new components a frame before the load without moving the
    // game clock.
    e.Step(0);
    loader.LoadAndPlay("colours_silent.mp4");
    // Counts the changes from the text to an empty line. Empty frames before the text first
    // appears do not count, since shown is still false then.
    int emptiedAfterShowing = 0;
    bool shown = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop ends with the step that brings the third loop point, after one look at the line.
    // The subtitle must therefore be emptied in that same step for the count to reach 3.
    while (loops < 3 && std::chrono::steady_clock::now() < deadline) {
        e.Step(1.0 / 30);
        std::this_thread::yield();
        if (subtitles.Showing() == "always\r\n")
            shown = true;
        else if (shown) {
            shown = false;
            ++emptiedAfterShowing;
        }
    }
    ASSERT_EQ(loops, 3);
    EXPECT_EQ(emptiedAfterShowing, 3);
}

TEST_F(LoaderTest, StopVideoStopsThePlayersAndTheSubtitles) {
    ScopedLanguage lang("en");
    content.Write("Subtitles/long_en.srt", "1\n00:00:00,000 --> 00:00:30,000\nalways\n\n");
    mediatest::SubtitleScene subtitles({{"long", "long"}}, 0.1f);
    plat::Engine& e = subtitles.engine;
    auto& obj = e.CreateObject("loader");
    VideoPlayer& vp = obj.AddComponent<VideoPlayer>();
    VideoLoader& loader = obj.AddComponent<VideoLoader>();
    loader.subtitleKey = "long";
    e.Step(0);
    loader.LoadAndPlay("colours_silent.mp4");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the text, so that there is a subtitle to stop as well as a video.
    while (subtitles.Showing().empty() && std::chrono::steady_clock::now() < deadline)
        e.Step(1.0 / 30);
    // The video lasts one second; had it ended by now, the check after StopVideo would prove
    // nothing.
    ASSERT_TRUE(vp.IsPlaying());
    loader.StopVideo();
    EXPECT_FALSE(vp.IsPlaying());
    EXPECT_FALSE(subtitles.manager->IsShowing());
    EXPECT_EQ(subtitles.Showing(), "");
}

} // namespace
