/*
 * Checks that UISoundEffectManager plays the right clip for each interface sound, counts the calls
 * and obeys the effects switch, with the output in dummy and in silent mode. A play call goes
 * through the manager's audio source to AudioOutput, whose list of plays records clip, volume,
 * loop and channel in both modes; the tests read that list. At the first Step the manager makes
 * itself a source if none was given and has it in SoundMgr's effects group, so it matters whether
 * a test steps before or after it plays.
 */
#include "phone/UISoundEffectManager.h"
#include "phone/SoundMgr.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ghostline;
using plat::AudioOutput;

namespace {

class UISoundEffectManagerTest : public ::testing::TestWithParam<plat::AudioMode> {
protected:
    savetest::TempDir dir;
    audiotest::ScopedOutput output{GetParam()};
    std::unique_ptr<plat::Engine> engine;
    UISoundEffectManager* sounds = nullptr;

    void SetUp() override {
        plat::Paths::SetDataDirOverride(dir.Path());
        engine = std::make_unique<plat::Engine>();
        sounds = &engine->CreateObject("Phone").AddComponent<UISoundEffectManager>();
        // A fatal failure here makes googletest skip the test body, so the tests can count on
        // loaded clips. No Step is made yet: each test picks its own first frame.
        ASSERT_TRUE(sounds->LoadSounds(audiotest::SoundDir()));
    }
    void TearDown() override {
        engine.reset();
        plat::Paths::SetDataDirOverride({});
    }

    std::vector<std::string> PlayedClips() const {
        std::vector<std::string> names;
        for (const plat::AudioPlay& p : AudioOutput::Played())
            names.push_back(p.clip);
        return names;
    }
};

// googletest appends this to the test names, so it must be unique and made of letters, digits and
// underscores.
std::string ModeName(const ::testing::TestParamInfo<plat::AudioMode>& info) {
    return AudioOutput::ModeName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Modes, UISoundEffectManagerTest,
                         ::testing::Values(plat::AudioMode::Dummy, plat::AudioMode::Silent),
                         ModeName);

TEST_P(UISoundEffectManagerTest, EachInterfaceSoundPlaysItsClipOnceAndIsCounted) {
    engine->Step(0.02);
    const struct {
        const char* what;
        std::function<void()> play;
        const char* clip;
        // A pointer to member lets one loop read a different counter per row. Confirm shares the
        // notification clip but has its own counter.
        const int UISoundEffectManager::*counter;
    } cases[] = {
        {"receive", [&] { sounds->PlayReceiveMsgSound(); }, "receive_msg",
         &UISoundEffectManager::receiveCount},
        {"send", [&] { sounds->PlaySendMsgSound(); }, "send_msg", &UISoundEffectManager::sendCount},
        {"notification", [&] { sounds->PlayNotificationSound(); }, "notification",
         &UISoundEffectManager::notificationCount},
        {"confirm", [&] { sounds->PlayConfirmSound(); }, "notification",
         &UISoundEffectManager::confirmCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AudioOutput::ClearPlayed();
        const int before = sounds->*c.counter;
        c.play();
        EXPECT_EQ(sounds->*c.counter, before + 1);
        ASSERT_EQ(AudioOutput::Played().size(), 1u);
        EXPECT_EQ(AudioOutput::Played()[0].clip, c.clip);
        EXPECT_FLOAT_EQ(AudioOutput::Played()[0].volume, 1.0f);
        EXPECT_FALSE(AudioOutput::Played()[0].loop);
        EXPECT_EQ(AudioOutput::ChannelOwner(AudioOutput::Played()[0].channel), sounds->audioSrc);
    }
}

TEST_P(UISoundEffectManagerTest, ItsSourceIsAnEffectSourceFromTheFirstFrame) {
    EXPECT_EQ(sounds->audioSrc, nullptr);
    engine->Step(0.02);
    ASSERT_NE(sounds->audioSrc, nullptr);
    EXPECT_EQ(&sounds->audioSrc->Owner(), &sounds->Owner());
    EXPECT_TRUE(SoundMgr::Instance().IsRegistered(sounds->audioSrc, SoundMgr::SoundType::SE));
    engine->Step(0.02);
    EXPECT_EQ(SoundMgr::Instance().seList.size(), 1u);
}

TEST_P(UISoundEffectManagerTest, AGivenSourceIsUsed) {
    auto& own = engine->CreateObject("Speaker").AddComponent<plat::AudioSource>();
    sounds->audioSrc = &own;
    engine->Step(0.02);
    EXPECT_EQ(sounds->audioSrc, &own);
    // The manager's own object gets no source when one was given.
    EXPECT_EQ(sounds->Owner().GetComponent<plat::AudioSource>(), nullptr);
    sounds->PlaySendMsgSound();
    EXPECT_EQ(AudioOutput::ChannelOwner(AudioOutput::Played().back().channel), &own);
}

TEST_P(UISoundEffectManagerTest, WithEffectsOffEverySoundPlaysAtVolumeZero) {
    engine->Step(0.02);
    SoundMgr::Instance().SetSE(false);
    // Muted sounds are still played and listed, at volume 0; once the switch is on again, the next
    // play is listed at 1.0.
    sounds->PlayReceiveMsgSound();
    sounds->PlayNotificationSound();
    ASSERT_EQ(AudioOutput::Played().size(), 2u);
    for (const plat::AudioPlay& p : AudioOutput::Played())
        EXPECT_FLOAT_EQ(p.volume, 0.0f);

    SoundMgr::Instance().SetSE(true);
    sounds->PlaySendMsgSound();
    EXPECT_FLOAT_EQ(AudioOutput::Played().back().volume, 1.0f);
}

TEST_P(UISoundEffectManagerTest, ASoundAskedForBeforeTheFirstFrameFollowsTheSetting) {
    auto& own = engine->CreateObject("Speaker").AddComponent<plat::AudioSource>();
    sounds->audioSrc = &own;
    SoundMgr::Instance().SetSE(false);
    // No Step has run, so the play call itself must put the source under the effects switch;
    // otherwise its volume would not be 0. The first Step afterwards must not add it again, hence
    // the list size of 1.
    sounds->PlayNotificationSound();
    ASSERT_EQ(AudioOutput::Played().size(), 1u);
    EXPECT_FLOAT_EQ(AudioOutput::Played()[0].volume, 0.0f);
    engine->Step(0.02);
    EXPECT_EQ(SoundMgr::Instance().seList.size(), 1u);
}

TEST_P(UISoundEffectManagerTest, AReceiveSoundOverlapsANotificationStillPlaying) {
    engine->Step(0.02);
    sounds->PlayNotificationSound();
    sounds->PlayReceiveMsgSound();
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"notification", "receive_msg"}));
    const int chime = AudioOutput::Played()[0].channel;
    const int pop = AudioOutput::Played()[1].channel;
    // One source, two channels: the second clip does not cut off the first. The paused output
    // keeps both from running out before they are checked.
    EXPECT_NE(chime, pop);
    if (AudioOutput::Mixing()) {
        EXPECT_TRUE(AudioOutput::ChannelPlaying(chime));
        EXPECT_TRUE(AudioOutput::ChannelPlaying(pop));
    }
}

TEST_P(UISoundEffectManagerTest, MissingSoundsAreLoggedAndTheCallsStillCount) {
    plat::LogCapture log;
    // SetUp has already loaded the clips; this failed load must drop them, or the plays below
    // would still be listed. One error is logged for each of the three files.
    EXPECT_FALSE(sounds->LoadSounds(dir / "no-sounds-here"));
    EXPECT_EQ(log.Count(plat::LogLevel::Error), 3u);
    EXPECT_TRUE(log.Contains("receive_msg.wav"));
    engine->Step(0.02);
    sounds->PlayReceiveMsgSound();
    sounds->PlayConfirmSound();
    EXPECT_EQ(sounds->receiveCount, 1);
    EXPECT_EQ(sounds->confirmCount, 1);
    EXPECT_TRUE(AudioOutput::Played().empty());
}

} // namespace
