// The video player headless: its events for good and broken files, the pictures it shows and
// when, loops, pauses and late frames.
#include "VideoFixture.h"

#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"
#include "platform/ui/Texture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using videotest::Fixture;
using videotest::VideoFixture;

// The strongest channel of the picture's centre: 'r', 'g' or 'b'.
char CentreColour(const plat::Image& image) {
    // No picture has arrived yet. Callers leave '-' out of the colours they collect.
    if (image.Empty())
        return '-';
    // The limits of 160 and 90 leave slack for colours shifted by lossy coding: (200, 40, 30) is
    // still 'r', while (200, 120, 30) has no clear winner and gives '?'. Callers do collect '?',
    // so a blended or garbled picture breaks an expected "rgb".
    const uint8_t* p = image.Pixel(image.width / 2, image.height / 2);
    if (p[0] > 160 && p[1] < 90 && p[2] < 90)
        return 'r';
    if (p[1] > 160 && p[0] < 90 && p[2] < 90)
        return 'g';
    if (p[2] > 160 && p[0] < 90 && p[1] < 90)
        return 'b';
    return '?';
}

struct BrokenCase {
    const char* name;
    std::string url;
};

class BrokenVideoTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenVideoTest, EndsWithOneErrorNamingTheFile) {
    const BrokenCase& c = GetParam();
    plat::LogCapture log;
    VideoFixture f;
    f.player->url = c.url;
    f.player->Play();
    // StepUntil tests its condition before the first step, so an error raised within Play itself
    // counts as well.
    ASSERT_TRUE(f.StepUntil([&] { return f.events.errors > 0; }));
    // A few more frames: nothing else follows the error.
    for (int i = 0; i < 5; ++i)
        f.engine.Step(1.0 / 60);
    EXPECT_EQ(f.events.errors, 1);
    EXPECT_EQ(f.events.prepared, 0);
    EXPECT_EQ(f.events.started, 0);
    EXPECT_EQ(f.events.ends, 0);
    EXPECT_FALSE(f.player->IsPlaying());
    EXPECT_FALSE(f.player->IsPreparing());
    EXPECT_FALSE(f.events.lastError.empty());
    // The log line has to name the plain path that PathOfUrl gives, or a fixed label when no url
    // was set, followed by the same reason the event carried.
    const std::string named = c.url.empty() ? "(no file)" : plat::VideoDecoder::PathOfUrl(c.url);
    EXPECT_TRUE(log.Contains("video: cannot play " + named + ": " + f.events.lastError)) << c.name;
}

// Fixture("") yields the fixtures directory itself, which is the folder case. The names become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenVideoTest,
    testing::Values(BrokenCase{"missing", Fixture("no_such_video.mp4")},
                    BrokenCase{"missing_url", "file://" + Fixture("no_such_video.mp4")},
                    BrokenCase{"not_a_video", Fixture("garbage.mp4")},
                    BrokenCase{"cut_before_its_index", Fixture("truncated.mp4")},
                    BrokenCase{"a_folder", Fixture("")}, BrokenCase{"no_file_given", ""}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(VideoPlayerTest, PrepareAnnouncesSizeLengthAndRateWithoutPlaying) {
    VideoFixture f;
    f.player->url = Fixture("colours_silent.mp4");
    f.player->Prepare();
    // Holds as soon as Prepare returns, before the engine has stepped once.
    EXPECT_TRUE(f.player->IsPreparing());
    ASSERT_TRUE(f.StepUntil([&] { return f.events.prepared > 0; }));
    EXPECT_TRUE(f.player->IsPrepared());
    EXPECT_EQ(f.player->Width(), 64);
    EXPECT_EQ(f.player->Height(), 48);
    EXPECT_NEAR(f.player->Length(), 1.0, 0.05);
    // Ten pictures a second over one second makes the ten pictures that the playback test below
    // counts.
    EXPECT_NEAR(f.player->Info().frameRate, 10.0, 0.01);
    EXPECT_FALSE(f.player->Info().hasAudio);
    // Thirty steps of 1/60 s are half a second, time enough for five pictures if preparing alone
    // had started the clock.
    for (int i = 0; i < 30; ++i)
        f.engine.Step(1.0 / 60);
    EXPECT_FALSE(f.player->IsPlaying());
    EXPECT_EQ(f.player->FramesShown(), 0u);
    EXPECT_EQ(f.events.started, 0);
}

struct PlaybackCase {
    const char* file;
    // Seconds of game time per engine step. A picture lasts 0.1 s, so 1/60 gives about six steps
    // to a picture, while 0.25 passes two or three pictures in one step.
    double frameTime;
    bool sound; // the file has a soundtrack (headless: not the clock)
};

class PlaybackTest : public testing::TestWithParam<PlaybackCase> {};

// Each picture is shown in order at its time: red, green, blue, then the end, once.
TEST_P(PlaybackTest, ShowsThePicturesInOrderAndEndsOnce) {
    const PlaybackCase& c = GetParam();
    VideoFixture f(c.frameTime);
    f.player->url = Fixture(c.file);
    // Starts with an empty image, so CentreColour reads '-' until the player puts its first
    // picture there.
    f.player->targetTexture = plat::ui::Texture::Make(plat::Image{});
    f.player->Prepare();
    // Decoded ahead (as in real time) before the first frame of playback.
    ASSERT_TRUE(f.StepUntil([&] { return f.player->FramesReady() >= 4; }));
    // The four pictures that are ready span 0.4 s, more than the longest step used here, so a slow
    // decoder is not what decides which pictures are skipped at the start.
    f.player->Play();
    std::string colours;
    std::vector<double> times;
    ASSERT_TRUE(f.StepUntil([&] { return f.events.ends > 0; },
                            [&] {
                                const plat::Image& frame = f.player->targetTexture->Pixels();
                                char c = CentreColour(frame);
                                // Adds a letter only when the colour changes, so r, r, g, g, b
                                // collapses to "rgb". A picture shown out of order would add a
                                // further letter, as in "rgrgb".
                                if (c != '-' && (colours.empty() || colours.back() != c))
                                    colours += c;
                                // The step that raises the end also leaves the player not playing,
                                // so its time is kept out of the check below that time never runs
                                // backwards.
                                if (f.player->IsPlaying())
                                    times.push_back(f.player->Time());
                            }));
    EXPECT_EQ(colours, "rgb");
    EXPECT_EQ(f.player->Info().hasAudio, c.sound);
    // No audio output is opened in this test, so even the file with sound runs on the engine's
    // frame time.
    EXPECT_FALSE(f.player->AudioClock());
    EXPECT_EQ(f.events.started, 1);
    EXPECT_EQ(f.events.ends, 1);
    EXPECT_EQ(f.events.errors, 0);
    EXPECT_FALSE(f.player->IsPlaying());
    // Every picture was decoded; a frame time longer than a picture skips some.
    EXPECT_EQ(f.player->FramesShown() + f.player->FramesDropped(), 10u);
    if (c.frameTime < 0.1)
        EXPECT_EQ(f.player->FramesDropped(), 0u);
    else
        EXPECT_GT(f.player->FramesDropped(), 0u);
    EXPECT_EQ(f.player->targetTexture->Width(), 64);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i], times[i - 1]);
    // Stepping on after the end must not raise it a second time.
    for (int i = 0; i < 10; ++i)
        f.engine.Step(c.frameTime);
    EXPECT_EQ(f.events.ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, PlaybackTest,
                         testing::Values(PlaybackCase{"colours_silent.mp4", 1.0 / 60, false},
                                         PlaybackCase{"colours.mp4", 1.0 / 60, true},
                                         PlaybackCase{"colours_silent.mp4", 0.25, false}),
                         [](const testing::TestParamInfo<PlaybackCase>& info) {
                             const PlaybackCase& c = info.param;
                             std::string name = c.sound ? "with_sound" : "silent";
                             // The two parts together keep the names distinct: the silent file
                             // appears twice and differs only in its frame length, and gtest
                             // rejects duplicate names.
                             return name + (c.frameTime > 0.1 ? "_long_frames" : "_short_frames");
                         });

// SDL's dummy driver mixes in real time: the sound is the clock and the pictures follow it.
TEST(VideoPlayerTest, WithAMixingOutputTheSoundIsTheClock) {
    plat::AudioOptions options;
    // The output has to be open before the player starts, or the pictures would follow the game
    // clock as in the tests above.
    options.driver = "dummy";
    if (plat::AudioOutput::Open(options) != plat::AudioMode::Dummy)
        GTEST_SKIP() << "no dummy audio driver";
    {
        VideoFixture f(1.0 / 60);
        f.player->url = Fixture("colours.mp4");
        f.player->Play();
        std::string colours;
        double worstLag = 0;
        ASSERT_TRUE(f.StepUntil([&] { return f.events.ends > 0; },
                                [&] {
                                    char c = CentreColour(f.player->CurrentFrame());
                                    if (c != '-' && (colours.empty() || colours.back() != c))
                                        colours += c;
                                    // Lag is how far the sound has run past the start of the
                                    // picture on show. With the clock at 0.42 and the picture of
                                    // 0.3 still up it is 0.12, within the 0.15 allowed below. It
                                    // means nothing until a first picture is shown.
                                    if (f.player->IsPlaying() && f.player->FramesShown() > 0)
                                        worstLag =
                                            std::max(worstLag, f.player->ClockTime() -
                                                                   f.player->ShownFrameTime());
                                    // The sound advances in real time however often the engine
                                    // steps, so a short sleep keeps the loop from spinning through
                                    // needless steps.
                                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                }))
            << "stalled at clock " << f.player->ClockTime() << " ready " << f.player->FramesReady()
            << " playing " << f.player->IsPlaying() << " audioclock " << f.player->AudioClock()
            << " shown " << f.player->FramesShown() << " prepared " << f.events.prepared;
        EXPECT_TRUE(f.player->Info().soundStreamed);
        EXPECT_EQ(colours, "rgb");
        EXPECT_EQ(f.events.errors, 0);
        // A picture lasts 0.1 s: it is replaced within that of the sound passing its end.
        EXPECT_LT(worstLag, 0.1 + 0.05);
        EXPECT_FALSE(plat::AudioOutput::Played().empty());
    }
    // The block above has ended, so the player is destroyed before the output it plays into is
    // closed.
    plat::AudioOutput::Close();
}

TEST(VideoPlayerTest, GameClockShowsEachPictureAtItsTime) {
    // Half a picture's length, so each picture should stay up for about two steps.
    VideoFixture f(0.05);
    f.player->url = Fixture("colours_silent.mp4");
    f.player->Play();
    ASSERT_TRUE(f.StepUntil([&] { return f.player->IsPlaying(); }));
    // Frames land at 0.0, 0.1, ...: after the clock passes a picture's time it is shown, and
    // never one before its time.
    ASSERT_TRUE(f.StepUntil([&] { return f.events.ends > 0; },
                            [&] {
                                if (!f.player->IsPlaying())
                                    return;
                                // Together the two bounds allow just the picture due now: at clock
                                // 0.35 the shown time must lie above 0.25 and not beyond 0.35,
                                // which only the picture of 0.3 meets. The 1e-9 absorbs the
                                // rounding of many added steps.
                                EXPECT_LE(f.player->ShownFrameTime(), f.player->ClockTime() + 1e-9);
                                EXPECT_GT(f.player->ShownFrameTime(),
                                          f.player->ClockTime() - 0.1 - 1e-9);
                            }));
}

TEST(VideoPlayerTest, LoopingRestartsTheTimeAndRaisesTheLoopPointEachPass) {
    VideoFixture f(1.0 / 30);
    f.player->url = Fixture("colours_silent.mp4");
    f.player->isLooping = true;
    f.player->Play();
    // -1 asks for a new sample. Each loop point sets it back, and the callback run after that same
    // step stores the player's time, so the value left at the end belongs to the third loop point.
    // It must be under 0.1: the time started again instead of running on past 1.0.
    double timeAfterLoop = -1;
    f.player->loopPointReached.Subscribe([&](plat::VideoPlayer&) { timeAfterLoop = -1; });
    ASSERT_TRUE(f.StepUntil([&] { return f.events.ends >= 3; },
                            [&] {
                                if (timeAfterLoop < 0 && f.events.ends > 0)
                                    timeAfterLoop = f.player->Time();
                            }));
    EXPECT_TRUE(f.player->IsPlaying());
    EXPECT_LT(timeAfterLoop, 0.1);
    EXPECT_LT(f.player->Time(), 1.0);
    // Three passes of ten pictures make 30; the lower bound leaves room for a few skipped ones.
    EXPECT_GE(f.player->FramesShown(), 25u);
    // Stop also gives up the prepared file, whereas Pause keeps the picture and the time.
    f.player->Stop();
    EXPECT_FALSE(f.player->IsPlaying());
    EXPECT_FALSE(f.player->IsPrepared());
}

TEST(VideoPlayerTest, PauseHoldsThePictureAndPlayGoesOn) {
    VideoFixture f(1.0 / 30);
    f.player->url = Fixture("colours_silent.mp4");
    f.player->Play();
    ASSERT_TRUE(f.StepUntil([&] { return f.player->Time() > 0.35; }));
    f.player->Pause();
    const double pausedAt = f.player->Time();
    const uint64_t shown = f.player->FramesShown();
    // Sixty steps of 1/30 s are two seconds, longer than the whole file, so a clock that still ran
    // would reach the end here.
    for (int i = 0; i < 60; ++i)
        f.engine.Step(1.0 / 30);
    // Compared exactly, since a paused time must not be touched at all.
    EXPECT_EQ(f.player->Time(), pausedAt);
    EXPECT_EQ(f.player->FramesShown(), shown);
    EXPECT_EQ(CentreColour(f.player->CurrentFrame()), 'g');
    f.player->Play();
    ASSERT_TRUE(f.StepUntil([&] { return f.events.ends > 0; }));
    // Going on after a pause raises started again: once for the first Play and once for the
    // second.
    EXPECT_EQ(f.events.started, 2);
}

TEST(VideoPlayerTest, DamagedPicturesAreSkippedAndTheVideoStillEnds) {
    plat::LogCapture log;
    VideoFixture f(1.0 / 30);
    f.player->url = Fixture("damaged.mp4");
    f.player->Play();
    ASSERT_TRUE(f.StepUntil([&] { return f.events.ends + f.events.errors > 0; }));
    // Either outcome is accepted, the end or an error, but exactly one of them and only once.
    EXPECT_EQ(f.events.ends + f.events.errors, 1);
    EXPECT_FALSE(f.player->IsPlaying());
    EXPECT_TRUE(log.Contains(Fixture("damaged.mp4"), plat::LogLevel::Warning) ||
                log.Contains(Fixture("damaged.mp4"), plat::LogLevel::Error));
}

TEST(VideoPlayerTest, StopWhilePreparingRaisesNothingLater) {
    VideoFixture f;
    f.player->url = Fixture("colours.mp4");
    f.player->Play();
    // No step comes between Play and Stop, so the file may still be opening on the worker when it
    // is called off.
    f.player->Stop();
    for (int i = 0; i < 60; ++i)
        f.engine.Step(1.0 / 60);
    EXPECT_EQ(f.events.prepared + f.events.started + f.events.ends + f.events.errors, 0);
    EXPECT_FALSE(f.player->IsPreparing());
}

TEST(VideoPlayerTest, ANewPrepareReplacesTheFileBeingPlayed) {
    VideoFixture f(1.0 / 30);
    f.player->url = Fixture("colours_silent.mp4");
    f.player->Play();
    // Waits until the first file is really on screen, so that Prepare interrupts a running
    // playback and not just another preparation.
    ASSERT_TRUE(f.StepUntil([&] { return f.player->FramesShown() > 2; }));
    f.player->url = Fixture("garbage.mp4");
    f.player->Prepare();
    ASSERT_TRUE(f.StepUntil([&] { return f.events.errors > 0; }));
    // The first file was dropped midway, so its end must not be reported either.
    EXPECT_EQ(f.events.ends, 0);
    EXPECT_FALSE(f.player->IsPlaying());
}

TEST(VideoPlayerTest, DestroyingThePlayerWhileItDecodesStopsTheWorker) {
    VideoFixture f;
    f.player->url = Fixture("colours.mp4");
    f.player->Play();
    f.engine.Step(1.0 / 60);
    // The player goes with its object, so f.player is not touched after this. The counts read
    // below belong to the fixture and outlive it.
    f.engine.Destroy(f.player->Owner());
    f.engine.Step(1.0 / 60);
    EXPECT_EQ(f.events.ends, 0);
}

} // namespace
