// The memories page and the full-page video player, headless: the sizing table, locks, taps,
// the order of the end callback and the panel, and broken videos.
#include "media/SubtitleDisplayer.h"
#include "media/SubtitleFileManager.h"
#include "phone/MemoryPageCtrler.h"
#include "phone/MemoryPageView.h"
#include "phone/MemoryVideoCtrler.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UIAnimation.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace ghostline {
namespace {

using plat::ui::Vec2;

// One row of the sizing table: the canvas, the video's width divided by its height, and the
// expected result. The picture size is given before the root's rotation is applied.
struct SizeCase {
    // Becomes the suffix of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    Vec2 canvas;
    float ratio;
    VideoOrientation orientation;
    float rotation;
    Vec2 picture;
};

class VideoSizingTest : public testing::TestWithParam<SizeCase> {};

TEST_P(VideoSizingTest, FitsThePictureToTheScreen) {
    const SizeCase& c = GetParam();
    VideoPlayerLayout l = VideoPlayerUICtrler::Layout(c.canvas, c.ratio, c.orientation);
    EXPECT_EQ(l.rootRotationZ, c.rotation);
    EXPECT_NEAR(l.pictureSize.x, c.picture.x, 0.5f);
    EXPECT_NEAR(l.pictureSize.y, c.picture.y, 0.5f);
    // A root turned by a quarter takes the canvas's height as its width, so 1080 x 1920 gives 1920
    // x 1080. The sides are only swapped, not computed, hence the exact comparison.
    if (c.orientation == VideoOrientation::Landscape) {
        EXPECT_EQ(l.rootSize.x, c.canvas.y);
        EXPECT_EQ(l.rootSize.y, c.canvas.x);
    }
}

// The rows reach both limits. Landscape fits into 1920 x 1080: 4:3 is held by the height (1080 * 4
// / 3 = 1440), 2:1 by the width (1920 / 2 = 960). Portrait fits into 1080 x 1920: 4:3 is held by
// the width (1080 * 3 / 4 = 810), 0.5 by the height (1920 * 0.5 = 960).
INSTANTIATE_TEST_SUITE_P(
    Table, VideoSizingTest,
    testing::Values(
        SizeCase{
            "landscape_4_3", {1080, 1920}, 4.f / 3, VideoOrientation::Landscape, -90, {1440, 1080}},
        SizeCase{"landscape_2_1", {1080, 1920}, 2.f, VideoOrientation::Landscape, -90, {1920, 960}},
        SizeCase{"landscape_16_9_exactly",
                 {1080, 1920},
                 1920.f / 1080,
                 VideoOrientation::Landscape,
                 -90,
                 {1920, 1080}},
        SizeCase{"portrait_4_3", {1080, 1920}, 4.f / 3, VideoOrientation::Portrait, 0, {1080, 810}},
        SizeCase{"portrait_2_1", {1080, 1920}, 2.f, VideoOrientation::Portrait, 0, {1080, 540}},
        SizeCase{
            "portrait_tall_video", {1080, 1920}, 0.5f, VideoOrientation::Portrait, 0, {960, 1920}}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// The memories page on a canvas, its player, and the story functions' video hook.
class MemoryPageTest : public testing::Test {
protected:
    MemoryPageTest() {
        // The process id and the test's name keep the folders of tests running side by side apart.
        dir = std::filesystem::temp_directory_path() /
              ("ghostline-memories-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // A parameterised test has a slash in its name, so the path can be several levels deep;
        // create_directories makes them all.
        std::filesystem::create_directories(dir / "pictures");
        std::filesystem::create_directory_symlink(
            std::string(GHOSTLINE_SOURCE_DIR) + "/tests/video/fixtures", dir / "media");
        std::filesystem::create_directory_symlink(std::string(GHOSTLINE_SOURCE_DIR) +
                                                      "/content/pictures/memories",
                                                  dir / "pictures" / "memories");
        // The content folder is a process-wide setting. It is kept here and put back by the
        // destructor so that later tests find the old one.
        previousContent = plat::Paths::ContentDir();
        plat::Paths::SetContentDir(dir.string());

        auto& ui = engine.CreateObject("Canvas");
        canvas = &ui.AddComponent<plat::ui::Canvas>();
        canvas->SetScreenSize(plat::Vec2{720, 1280});
        memories = &engine.CreateObject("Memories").AddComponent<MemoryPageCtrler>();
        view = BuildMemoryPage(*canvas, canvas->Root(), *memories);
        // Connects the story functions to this page and counts the calls on the way. The hook
        // lives in a singleton and captures this, so it may run only while the fixture exists; the
        // next fixture replaces it.
        FunctionsManager::Instance().hooks.playFullPageVideo =
            [this](const std::string& url, int bg, StoryHooks::Done onEnd, bool cannotBeStopped,
                   int orientation) {
                ++played;
                memories->PrepareVideo(url, bg, std::move(onEnd), cannotBeStopped,
                                       VideoOrientation(orientation));
            };
        // This flag is static, so a value left by an earlier test in the same process would carry
        // over.
        MemoryPageCtrler::fullScreen = false;
    }
    ~MemoryPageTest() override {
        plat::Paths::SetContentDir(previousContent);
        std::error_code ec;
        // Removes the links to the fixtures and pictures without following them. The error code
        // overload is used because an exception leaving a destructor would end the process.
        std::filesystem::remove_all(dir, ec);
    }

    // Moves the engine and then the canvas by the same 1/30 s, so 30 steps make one second of game
    // time.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(1.0 / 30);
            canvas->Tick(1.f / 30);
        }
    }
    // The limit is 20 seconds of real time, not a number of frames. A false result lets the
    // caller's assertion fail where the loop would otherwise never end. A condition that already
    // holds costs no step.
    bool StepUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Step();
            // Lets other threads run between frames. The loop doesn't sleep, so game time isn't
            // tied to real time.
            std::this_thread::yield();
        }
        return true;
    }
    plat::VideoPlayer& Player() { return *memories->videoPlayer; }

    std::filesystem::path dir;
    std::string previousContent;
    plat::Engine engine;
    // The canvas and the page are components of objects in the engine, so these pointers are
    // borrowed and must not be deleted here.
    plat::ui::Canvas* canvas = nullptr;
    MemoryPageCtrler* memories = nullptr;
    MemoryPageView view;
    // Counts only plays that come through the story hook; a direct call of PrepareVideo leaves it
    // alone.
    int played = 0;
};

TEST_F(MemoryPageTest, ALockedCoverDoesNotPlayAndUnlocksAtTheNextRefresh) {
    bool secondUnlocked = false;
    // Set before Init, which builds the instances from it. An entry without a condition is
    // unlocked; the second one reads the captured flag, so the test can unlock it later.
    memories->memVideoData = {
        {"Memory01.png", "colours_silent.mp4", nullptr, "Memory01"},
        {"Memory02.png", "colours_silent.mp4", [&] { return secondUnlocked; }, "Memory02"}};
    memories->Init();
    ASSERT_EQ(memories->instances.size(), 2u);
    MemoryVideoCtrler& locked = *memories->instances[1];
    EXPECT_TRUE(locked.IsLocked());
    EXPECT_TRUE(locked.lockUI->ActiveSelf());
    EXPECT_FALSE(memories->instances[0]->IsLocked());
    EXPECT_NE(locked.videoUrl.find("/media/colours_silent.mp4"), std::string::npos);
    EXPECT_EQ(locked.label->GetText(), "ZAVForum/Memory02"); // no terms loaded: the key
    EXPECT_TRUE(locked.videoCover->sprite);
    locked.btn->Press();
    EXPECT_EQ(played, 0);

    secondUnlocked = true;
    // One refresh is enough to unlock. The repeats would expose a listener added at every refresh,
    // which would start the video several times for one tap.
    memories->RefreshUI();
    memories->RefreshUI();
    memories->RefreshUI();
    EXPECT_FALSE(locked.IsLocked());
    EXPECT_FALSE(locked.lockUI->ActiveSelf());
    EXPECT_EQ(locked.btn->onClick.ListenerCount(), 1u);
    locked.btn->Press();
    EXPECT_EQ(played, 1);
    // Init again (a second start of the store) builds nothing new.
    memories->Init();
    EXPECT_EQ(memories->instances.size(), 2u);
}

TEST_F(MemoryPageTest, PlaysFullPageSizedAndEndsWithTheCallbackBeforeThePanelHasHidden) {
    memories->Init();
    int ended = 0;
    bool hidingAtEnd = false, texturedAtEnd = false;
    memories->PrepareVideo(
        FunctionsManager::GetStreamingAssetURL("colours_silent.mp4"), 1,
        [&] {
            ++ended;
            // Sampled inside the callback, because this state is gone soon after: no longer
            // visible but still animating means that hiding has begun and hasn't finished.
            hidingAtEnd = !view.panelElement->IsVisible() && view.panelElement->IsAnimating();
            texturedAtEnd = memories->videoPlayerImg->texture != nullptr;
        },
        true, VideoOrientation::Landscape);
    ASSERT_TRUE(StepUntil([&] { return Player().IsPlaying(); }));
    EXPECT_TRUE(MemoryPageCtrler::fullScreen);
    ASSERT_TRUE(memories->videoPlayerImg->texture);
    EXPECT_EQ(memories->videoPlayerImg->texture, Player().targetTexture);
    EXPECT_EQ(memories->videoPlayerImg->texture->Width(), 64);
    Step(4); // the sizing waits three frames
    // The turned root is 1280 x 720, so the height sets the size: 720 * 64 / 48 = 960, which fits
    // into 1280.
    const VideoPlayerLayout& layout = memories->videoPlayerUICtrler->Applied();
    EXPECT_EQ(layout.rootRotationZ, -90);
    // 720 x 1280 canvas, 64:48 video in landscape: 960 x 720, shown turned.
    EXPECT_NEAR(layout.pictureSize.x, 960, 0.5f);
    EXPECT_NEAR(layout.pictureSize.y, 720, 0.5f);
    EXPECT_EQ(memories->videoPlayerImg->quarterTurns, 1);
    EXPECT_EQ(memories->vpBG->GetColor(), memories->bgColor[1]);
    // Cannot be stopped: the backdrop's tap does nothing.
    memories->bgBtn->Press();
    EXPECT_TRUE(Player().IsPlaying());
    ASSERT_TRUE(StepUntil([&] { return ended > 0; }));
    EXPECT_TRUE(hidingAtEnd);
    EXPECT_TRUE(texturedAtEnd);
    EXPECT_FALSE(MemoryPageCtrler::fullScreen);
    // The texture outlives the callback and is let go by the time the panel has hidden, so the
    // picture doesn't vanish during the animation.
    ASSERT_TRUE(StepUntil([&] { return !view.panelElement->IsAnimating(); }));
    EXPECT_EQ(memories->videoPlayerImg->texture, nullptr);
    EXPECT_EQ(Player().targetTexture, nullptr);
    // Extra frames after the end would show a callback that runs twice.
    Step(5);
    EXPECT_EQ(ended, 1);
}

// Sizing waits three frames; a second request meanwhile replaces the first.
TEST_F(MemoryPageTest, OnlyTheLatestSizingRequestIsApplied) {
    VideoPlayerUICtrler& sizing = *memories->videoPlayerUICtrler;
    sizing.SetVideoPlayerSize(2.f, VideoOrientation::Landscape);
    Step();
    sizing.SetVideoPlayerSize(4.f / 3, VideoOrientation::Portrait);
    // Now three frames have passed since the first request but only two since the second. A count
    // of 0 shows that the first was dropped and the wait began anew.
    Step(2);
    EXPECT_EQ(sizing.AppliedCount(), 0);
    Step(3);
    EXPECT_EQ(sizing.AppliedCount(), 1);
    EXPECT_EQ(sizing.Applied().rootRotationZ, 0);
    EXPECT_NEAR(sizing.Applied().pictureSize.y, 540, 0.5f); // 720 wide / (4:3)
}

TEST_F(MemoryPageTest, AStoppableVideoEndsAtATapOnTheBackdrop) {
    memories->Init();
    int ended = 0;
    memories->PrepareVideo(
        FunctionsManager::GetStreamingAssetURL("colours_silent.mp4"), 0, [&] { ++ended; }, false,
        VideoOrientation::Portrait);
    ASSERT_TRUE(StepUntil([&] { return Player().IsPlaying(); }));
    Step(4);
    EXPECT_EQ(memories->videoPlayerImg->quarterTurns, 0);
    memories->bgBtn->Press();
    // No step lies between the press and this check, so the callback has to run within the press
    // itself.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Player().IsPlaying());
    // One more second of game time, so that neither the hiding nor the stopped video can report a
    // second end unnoticed.
    Step(30);
    EXPECT_EQ(ended, 1);
}

// The conversations' video (the PlayVideo command) waits its delay, plays to its end on the
// real player, and only then reports its end.
TEST_F(MemoryPageTest, ADelayedStoryVideoPlaysToItsEndBeforeItsCallback) {
    memories->Init();
    int ended = 0;
    uint64_t framesAtEnd = 0;
    // The delay of 0.5 s is 15 steps of 1/30 s. The ten steps below stay short of it, so the hook
    // hasn't been called yet.
    FunctionsManager::Instance().PlayVideoWithDelay("colours_silent.mp4", true, true, false, 0.5,
                                                    [&] {
                                                        ++ended;
                                                        // Read at the moment of the callback. Ten frames is
                                                        // the count expected for the whole clip, so an early
                                                        // end would give fewer.
                                                        framesAtEnd = Player().FramesShown();
                                                    });
    Step(10); // 0.33 s: still waiting
    EXPECT_EQ(played, 0);
    ASSERT_TRUE(StepUntil([&] { return ended > 0; }));
    EXPECT_EQ(played, 1);
    EXPECT_EQ(framesAtEnd, 10u);
    EXPECT_EQ(memories->vpBG->GetColor(), memories->bgColor[1]); // not transparent
}

TEST(MemoryPageSubtitles, ASubtitleFileIsNamedAfterItsVideo) {
    struct Case {
        const char* url;
        const char* name;
    };
    // The name runs from the last slash to the last dot after it. The dot in the folder a.b
    // doesn't count, Intro.v2.mp4 loses only .mp4, and a leading dot starts no extension, so
    // .hidden stays whole.
    for (const Case& c : {Case{"file:///content/media/MC4517.mp4", "MC4517"},
                          Case{"Memory01.mp4", "Memory01"}, Case{"a.b/Intro.v2.mp4", "Intro.v2"},
                          Case{"media/NoExtension", "NoExtension"}, Case{"dir/.hidden", ".hidden"}})
        EXPECT_EQ(MemoryPageCtrler::SubtitleNameOf(c.url), c.name) << c.url;
}

// A story's full-page video shows the subtitle file of its own name in the player's language
// on the page's lines while it plays, and stops them when it ends; without a file it plays
// bare (and a file added later is found at the next play).
TEST_F(MemoryPageTest, AStoryVideoShowsItsSubtitlesInThePlayersLanguageUntilItEnds) {
    memories->Init();
    ASSERT_TRUE(memories->subtitles && memories->subtitles->subtitleDisplayer);
    SubtitleDisplayer& displayer = *memories->subtitles->subtitleDisplayer;
    EXPECT_EQ(displayer.Text, view.subtitleLine);
    EXPECT_EQ(displayer.Text2, view.subtitleLine2);
    // Shorter than one step of 1/30 s, so a fade takes hardly any frames.
    displayer.FadeTime = 0.02f;
    const std::string code = plat::Localization::Shared().CurrentLanguageCode();
    std::filesystem::create_directories(dir / "Subtitles");
    // Writes a single line lasting 30 s, longer than any wait here, so it disappears because the
    // subtitles are stopped and not because its time is up. The temporary stream closes at the end
    // of the statement, so the file is complete before a play.
    auto writeSrt = [&](const std::string& language, const std::string& line) {
        std::ofstream(dir / "Subtitles" / ("colours_silent_" + language + ".srt"))
            << "1\n00:00:00,000 --> 00:00:30,000\n"
            << line << "\n";
    };
    // A file in a language other than the current one, whichever that is. The first play must
    // ignore it.
    writeSrt(code == "zz" ? "yy" : "zz", "another language");

    int ended = 0;
    // Starts as true, so the later check for false passes only if the callback has really set it.
    bool showingAtEnd = true;
    auto play = [&] {
        FunctionsManager::Instance().PlayFullPageVideo(
            FunctionsManager::GetStreamingAssetURL("colours_silent.mp4"), 1,
            [&] {
                ++ended;
                showingAtEnd = memories->subtitles->IsShowing();
            },
            true, int(VideoOrientation::Landscape));
    };
    play();
    ASSERT_TRUE(StepUntil([&] { return Player().IsPlaying(); }));
    EXPECT_FALSE(memories->subtitles->IsShowing());
    ASSERT_TRUE(StepUntil([&] { return ended == 1; }));

    writeSrt(code, "under the picture");
    play();
    std::string shown;
    // Also stops at the second end, so a missing subtitle fails at the comparison below without
    // using up the time limit.
    ASSERT_TRUE(StepUntil([&] {
        if (displayer.CurrentLine() && Player().IsPlaying())
            shown = displayer.CurrentLine()->GetText();
        return !shown.empty() || ended == 2;
    }));
    // rfind from position 0 tests only the beginning, so text after the line, such as a line
    // break, is accepted.
    EXPECT_EQ(shown.rfind("under the picture", 0), 0u) << shown;
    EXPECT_TRUE(memories->subtitles->IsShowing());
    ASSERT_TRUE(StepUntil([&] { return ended == 2; }));
    EXPECT_FALSE(showingAtEnd);
    EXPECT_FALSE(view.subtitleLine->GetNode().ActiveSelf());
    EXPECT_FALSE(view.subtitleLine2->GetNode().ActiveSelf());
}

struct BrokenCase {
    const char* name;
    const char* file;
};

// The base already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MemoryPageBrokenTest : public MemoryPageTest,
                             public testing::WithParamInterface<BrokenCase> {};

TEST_P(MemoryPageBrokenTest, ABrokenVideoStillRunsTheEndCallback) {
    // Has to exist before the video is requested, or the message about the failure could be
    // missed.
    plat::LogCapture log;
    memories->Init();
    int ended = 0;
    FunctionsManager::Instance().PlayFullPageVideo(
        FunctionsManager::GetStreamingAssetURL(GetParam().file), 1, [&] { ++ended; }, true, 0);
    // A failed video must still report its end, or whoever waits for the callback would wait for
    // ever.
    ASSERT_TRUE(StepUntil([&] { return ended > 0; }));
    EXPECT_TRUE(log.Contains(std::string("video: cannot play ") + dir.string() + "/media/" +
                             GetParam().file));
    EXPECT_FALSE(MemoryPageCtrler::fullScreen);
    ASSERT_TRUE(StepUntil([&] { return !view.panelElement->IsAnimating(); }));
    // Checked after the animation, as the panel may stay active while it is hiding. A panel left
    // active would remain over the page.
    EXPECT_FALSE(view.panel->ActiveSelf());
    EXPECT_EQ(ended, 1);
}

// Each file runs as a test of its own, with a fresh page, folder and log capture, so one failure
// can't affect the next.
INSTANTIATE_TEST_SUITE_P(Files, MemoryPageBrokenTest,
                         testing::Values(BrokenCase{"missing", "no_such_video.mp4"},
                                         BrokenCase{"corrupt", "garbage.mp4"},
                                         BrokenCase{"truncated", "truncated.mp4"}),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace ghostline
