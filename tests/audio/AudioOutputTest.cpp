/*
 * Checks that requests to play a sound are recorded in AudioOutput::Played whether or not a mixer
 * runs, and that sources report playing when one does. The parameterised tests go through a
 * fixture that opens the output in the dummy or the silent mode; they assert the records in both
 * and use AudioOutput::Mixing() to decide what the playing state should be. The remaining tests
 * handle the output themselves. Output and record are shared by the whole process, so a test that
 * opens the output by hand closes it before it ends, and leftover records are cleared.
 */
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace plat;
using audiotest::ScopedOutput;
using audiotest::SoundFile;

namespace {

// Every test runs once with SDL's dummy driver and once in the silent mode.
class AudioOutputTest : public ::testing::TestWithParam<AudioMode> {
protected:
    // Declared before the engine, so it is built first and destroyed last: the sources are gone
    // before the output closes.
    ScopedOutput output{GetParam()};
    Engine engine;

    AudioSource& NewSource(const std::string& name = "Speaker") {
        return engine.CreateObject(name).AddComponent<AudioSource>();
    }
};

// Gives the suffix of the test names; gtest needs it to be unique per value and made of letters,
// digits and underscores.
std::string ModeName(const ::testing::TestParamInfo<AudioMode>& info) {
    return AudioOutput::ModeName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioOutputTest,
                         ::testing::Values(AudioMode::Dummy, AudioMode::Silent), ModeName);

TEST_P(AudioOutputTest, OpensTheAskedMode) {
    EXPECT_EQ(output.mode, GetParam());
    EXPECT_EQ(AudioOutput::Mixing(), GetParam() == AudioMode::Dummy);
}

TEST_P(AudioOutputTest, ClipsOfTheGameLoadWithTheirLengths) {
    struct Case {
        const char* file;
        double seconds;
    };
    // The same lengths are expected in the silent mode, so a clip must know its length without a
    // mixer. The tolerance of 0.01 s stays well below the shortest clip, 0.035 s.
    const Case cases[] = {{"receive_msg.wav", 0.14},
                          {"send_msg.wav", 0.26},
                          {"notification.wav", 0.9},
                          {"confirm.wav", 0.035},
                          {"bgm_loop.wav", 8.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto clip = AudioClip::Load(SoundFile(c.file));
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->Length(), c.seconds, 0.01);
        EXPECT_EQ(clip->Mixable(), AudioOutput::Mixing());
    }
}

// Two kinds of failure are told apart: a path that cannot be read as a file, which includes a
// directory, and a file whose content cannot be decoded.
TEST_P(AudioOutputTest, FaultySoundFilesAreLoggedNotLoaded) {
    savetest::TempDir dir;
    savetest::WriteText(dir / "garbage.wav", "this is not a sound at all");
    std::string wav = savetest::ReadText(SoundFile("confirm.wav"));
    // In a plain WAV file 30 bytes end inside the format chunk, before any samples, so the start
    // looks valid and the rest is missing.
    savetest::WriteText(dir / "truncated.wav", wav.substr(0, 30));
    savetest::WriteText(dir / "empty.ogg", "");
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {dir / "missing.wav", "sound file not found or unreadable"},
        {dir.Path(), "sound file not found or unreadable"},
        {dir / "garbage.wav", "cannot load sound"},
        {dir / "truncated.wav", "cannot load sound"},
        {dir / "empty.ogg", "cannot load sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A capture for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        EXPECT_EQ(AudioClip::Load(c.path), nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
}

TEST_P(AudioOutputTest, PlayOneShotRecordsTheClipAtTheSourceVolume) {
    auto pop = AudioClip::Load(SoundFile("receive_msg.wav"));
    ASSERT_TRUE(pop);
    AudioSource& src = NewSource();
    src.SetVolume(0.5f);
    src.PlayOneShot(pop, 0.5f);

    ASSERT_EQ(AudioOutput::Played().size(), 1u);
    const AudioPlay& play = AudioOutput::Played().back();
    EXPECT_EQ(play.clip, "receive_msg");
    // The recorded volume is the source's times the shot's own scale: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(play.volume, 0.25f);
    EXPECT_FALSE(play.loop);
    // A channel number and its owner are expected in the silent mode too, although nothing sounds
    // there.
    ASSERT_GE(play.channel, 0);
    EXPECT_EQ(AudioOutput::ChannelOwner(play.channel), &src);
    EXPECT_EQ(src.IsPlaying(), AudioOutput::Mixing());
}

TEST_P(AudioOutputTest, OneShotsOverlapAndFollowTheSourceVolume) {
    auto chime = AudioClip::Load(SoundFile("notification.wav"));
    auto pop = AudioClip::Load(SoundFile("receive_msg.wav"));
    ASSERT_TRUE(chime && pop);
    AudioSource& src = NewSource();
    src.PlayOneShot(chime);
    src.PlayOneShot(pop, 0.5f);

    ASSERT_EQ(AudioOutput::Played().size(), 2u);
    const int first = AudioOutput::Played()[0].channel;
    const int second = AudioOutput::Played()[1].channel;
    // The second shot must not cut off the first, although both come from one source.
    EXPECT_NE(first, second);
    if (!AudioOutput::Mixing())
        return; // nothing plays: there is no channel state to look at
    EXPECT_TRUE(AudioOutput::ChannelPlaying(first));
    EXPECT_TRUE(AudioOutput::ChannelPlaying(second));

    src.SetVolume(0.4f); // reaches what already plays, each at its own scale
    // The chime was played at scale 1 and the pop at 0.5, so a source volume of 0.4 gives 0.4 and
    // 0.2.
    EXPECT_NEAR(AudioOutput::ChannelVolume(first), 0.4f, 0.01f);
    EXPECT_NEAR(AudioOutput::ChannelVolume(second), 0.2f, 0.01f);

    // Stop ends both one-shots, not just the latest.
    src.Stop();
    EXPECT_FALSE(AudioOutput::ChannelPlaying(first));
    EXPECT_FALSE(AudioOutput::ChannelPlaying(second));
    EXPECT_FALSE(src.IsPlaying());
}

TEST_P(AudioOutputTest, AStoppedOrDestroyedSourceLeavesOtherSourcesPlaying) {
    auto chime = AudioClip::Load(SoundFile("notification.wav"));
    ASSERT_TRUE(chime);
    AudioSource& a = NewSource("A");
    AudioSource& b = NewSource("B");
    a.PlayOneShot(chime);
    b.PlayOneShot(chime);
    // The channel is kept as a number because the record is read by position: entry 0 belongs to
    // a, the last one to b.
    const int channelB = AudioOutput::Played().back().channel;
    auto token = a.LifetimeToken();
    engine.Destroy(a.Owner());
    engine.FlushDestroyed();
    // The expired token proves that the component is really gone. From here on a is a dangling
    // reference and must not be used.
    EXPECT_TRUE(token.expired());
    EXPECT_EQ(AudioOutput::ChannelOwner(channelB), &b);
    EXPECT_EQ(b.IsPlaying(), AudioOutput::Mixing());
    // Destroying a source must also silence its channel.
    EXPECT_FALSE(AudioOutput::ChannelPlaying(AudioOutput::Played()[0].channel));
}

TEST_P(AudioOutputTest, PlayLoopsTheSourceClipAndReplacesItsPreviousPlay) {
    auto loopClip = AudioClip::Load(SoundFile("bgm_loop.wav"));
    ASSERT_TRUE(loopClip);
    AudioSource& src = NewSource();
    src.clip = loopClip;
    src.loop = true;
    src.SetVolume(0.3f);
    src.Play();
    src.Play();

    // The record keeps both calls, including the play that was replaced.
    ASSERT_EQ(AudioOutput::Played().size(), 2u);
    for (const AudioPlay& p : AudioOutput::Played()) {
        EXPECT_EQ(p.clip, "bgm_loop");
        EXPECT_TRUE(p.loop);
        EXPECT_FLOAT_EQ(p.volume, 0.3f);
    }
    if (!AudioOutput::Mixing())
        return;
    // Counts over all channels rather than the two recorded ones, so a loop left running elsewhere
    // would be noticed.
    int playing = 0;
    for (int ch = 0; ch < AudioOutput::ChannelCount(); ++ch)
        playing += AudioOutput::ChannelPlaying(ch) ? 1 : 0;
    EXPECT_EQ(playing, 1); // the second Play replaced the first
    EXPECT_TRUE(AudioOutput::ChannelPlaying(AudioOutput::Played()[1].channel));
}

// The same file as in the loop test, loaded as a stream, takes the single music path instead of a
// mixing channel.
TEST_P(AudioOutputTest, StreamedMusicPlaysOnTheMusicStreamAtTheSourceVolume) {
    auto music = AudioClip::Load(SoundFile("bgm_loop.wav"), AudioClip::Kind::Stream);
    ASSERT_TRUE(music);
    AudioSource& src = NewSource();
    src.clip = music;
    src.loop = true;
    src.SetVolume(0.6f);
    src.Play();

    ASSERT_EQ(AudioOutput::Played().size(), 1u);
    // Here -1 marks a play on the music stream; from PlayChunk the same value means that the clip
    // was refused.
    EXPECT_EQ(AudioOutput::Played().back().channel, -1);
    EXPECT_TRUE(AudioOutput::Played().back().loop);
    EXPECT_EQ(AudioOutput::MusicOwner(), &src);
    src.SetVolume(0.2f);
    // The new volume must reach music that has already started, and it is kept in the silent mode
    // as well.
    EXPECT_FLOAT_EQ(AudioOutput::MusicVolume(), 0.2f);
    EXPECT_EQ(src.IsPlaying(), AudioOutput::Mixing());
    src.Stop();
    EXPECT_FALSE(AudioOutput::MusicPlaying());
}

TEST_P(AudioOutputTest, WrongUsesAreLoggedAndPlayNothing) {
    auto music = AudioClip::Load(SoundFile("bgm_loop.wav"), AudioClip::Kind::Stream);
    auto pop = AudioClip::Load(SoundFile("receive_msg.wav"));
    ASSERT_TRUE(music && pop);
    AudioSource& src = NewSource();
    AudioSource& off = NewSource("Off");
    off.SetEnabled(false);
    // The actions capture the sources and clips by reference and run within this test, while those
    // still exist.
    const struct {
        const char* what;
        std::function<void()> act;
        LogLevel level;
        const char* message;
    } cases[] = {
        {"stream as one-shot", [&] { src.PlayOneShot(music); }, LogLevel::Error, "is a stream"},
        {"no clip", [&] { src.PlayOneShot(nullptr); }, LogLevel::Warning, "was given no clip"},
        {"disabled source", [&] { off.PlayOneShot(pop); }, LogLevel::Warning, "disabled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        c.act();
        EXPECT_TRUE(log.Contains(c.message, c.level));
        // A refused call leaves no record, unlike a valid call in the silent mode. The list is
        // never cleared between the cases, so one wrong record would fail the later ones too.
        EXPECT_TRUE(AudioOutput::Played().empty());
    }
}

// A driver named in the options is the one choice: if it fails, the output goes straight to the
// silent mode without trying the dummy driver.
TEST(AudioOutputOpenTest, AnUnknownDriverAskedForEndsInTheSilentModeAndStillRecords) {
    LogCapture log;
    AudioOptions options;
    options.driver = "no-such-driver";
    EXPECT_EQ(AudioOutput::Open(options), AudioMode::Silent);
    EXPECT_TRUE(log.Contains("sounds are recorded, not played", LogLevel::Warning));
    EXPECT_FALSE(log.Contains("dummy", LogLevel::Warning)); // no fallback for a chosen driver

    // Empties the shared record first, so the count of one below is this test's own play.
    AudioOutput::ClearPlayed();
    Engine engine;
    auto& src = engine.CreateObject("Speaker").AddComponent<AudioSource>();
    src.PlayOneShot(AudioClip::Load(SoundFile("confirm.wav")));
    ASSERT_EQ(AudioOutput::Played().size(), 1u);
    EXPECT_EQ(AudioOutput::Played().back().clip, "confirm");
    AudioOutput::Close();
    EXPECT_EQ(AudioOutput::Mode(), AudioMode::Closed);
}

TEST(AudioOutputOpenTest, BeforeOpenPlaybackIsRecordedAsInTheSilentMode) {
    // Holds because the tests that open the output close it again; one that left it open would
    // fail here.
    ASSERT_EQ(AudioOutput::Mode(), AudioMode::Closed);
    AudioOutput::ClearPlayed();
    auto chime = AudioClip::Load(SoundFile("notification.wav"));
    ASSERT_TRUE(chime);
    EXPECT_FALSE(chime->Mixable());
    Engine engine;
    auto& src = engine.CreateObject("Speaker").AddComponent<AudioSource>();
    src.PlayOneShot(chime);
    ASSERT_EQ(AudioOutput::Played().size(), 1u);
    EXPECT_EQ(AudioOutput::Played().back().clip, "notification");
    // The play is recorded, but without an open output the source does not count as playing.
    EXPECT_FALSE(src.IsPlaying());
    AudioOutput::ClearPlayed();
}

TEST(AudioOutputOpenTest, AClipOfAnEarlierOpeningIsNotMixedByALaterOne) {
    auto dummy = [] {
        AudioOptions o;
        o.driver = "dummy";
        return AudioOutput::Open(o);
    };
    ASSERT_EQ(dummy(), AudioMode::Dummy);
    auto clip = AudioClip::Load(SoundFile("confirm.wav"));
    ASSERT_TRUE(clip && clip->Mixable());
    // Opens again without a Close in between. The clip was loaded for the first opening and loses
    // its use with it, even though mode and driver are the same.
    ASSERT_EQ(dummy(), AudioMode::Dummy);
    EXPECT_FALSE(clip->Mixable());
    LogCapture log;
    // Played directly without an owner, the stale clip must be refused and logged rather than
    // handed to the mixer.
    EXPECT_EQ(AudioOutput::PlayChunk(*clip, false, 1, nullptr), -1);
    EXPECT_TRUE(log.Contains("was not loaded for the open output"));
    AudioOutput::Close();
    AudioOutput::ClearPlayed();
}

TEST(AudioOutputOpenTest, BusyChannelsMakeRoomForMoreUpToTheLimit) {
    AudioOptions o;
    o.driver = "dummy";
    // Starts with two channels, so reaching the limit requires the output to add more while the
    // first ones are busy.
    o.mixChannels = 2;
    ASSERT_EQ(AudioOutput::Open(o), AudioMode::Dummy);
    // Without the pause a chime of 0.9 s could end and free its channel, and the reused number
    // would make the set too small.
    AudioOutput::SetPaused(true); // nothing ends while the test plays
    auto chime = AudioClip::Load(SoundFile("notification.wav"));
    ASSERT_TRUE(chime);
    std::set<int> channels;
    for (int i = 0; i < AudioOutput::MaxMixChannels; ++i)
        channels.insert(AudioOutput::PlayChunk(*chime, false, 1, nullptr));
    EXPECT_EQ(channels.size(), static_cast<size_t>(AudioOutput::MaxMixChannels));
    // Needed beside the size check: a single refusal would put -1 in the set as one more distinct
    // value and the size would still match.
    EXPECT_EQ(channels.count(-1), 0u);
    LogCapture log;
    // One play beyond the limit is refused; no sound that already plays gives up its channel for
    // it.
    EXPECT_EQ(AudioOutput::PlayChunk(*chime, false, 1, nullptr), -1);
    EXPECT_TRUE(log.Contains("no free channel"));
    AudioOutput::Close();
    AudioOutput::ClearPlayed();
}

} // namespace
