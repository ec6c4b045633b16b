/*
 * Checks how SoundMgr holds the effects switch and the music volume, hands them to registered
 * audio sources and carries them from one run to the next. A setting goes from the stored
 * preferences into the manager at its start, from there into the volume of the sources registered
 * as SE or BGM, and back to the file when the manager ends. Ending the engine ends the manager, so
 * a test has to do that before it can see stored values.
 */
#include "phone/SoundMgr.h"
#include "phone/SimpleSoundRegister.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/prefs/Preferences.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace ghostline;
using plat::AudioSource;
using SoundType = SoundMgr::SoundType;

namespace {

// Preferences live in a fresh folder per test; the engine is made and ended by the test so
// that a "next start" can be played out.
class SoundMgrTest : public ::testing::Test {
protected:
    savetest::TempDir dir;
    audiotest::ScopedOutput output{plat::AudioMode::Silent};
    std::unique_ptr<plat::Engine> engine;

    void SetUp() override {
        plat::Paths::SetDataDirOverride(dir.Path());
        Start();
    }
    // The engine ends while the override still points at the temporary folder, because the manager
    // writes changed settings as it ends. In the other order that write could land in another data
    // folder.
    void TearDown() override {
        engine.reset();
        plat::Paths::SetDataDirOverride({});
    }

    void Start() { engine = std::make_unique<plat::Engine>(); }
    // The app ends (every object is destroyed) and starts again.
    void Restart() {
        // Assigning a new engine directly would build it before the old one is destroyed, so the
        // new manager could read the file before the old one had written it.
        engine.reset();
        Start();
    }
    // The stored settings as a fresh reader of the file sees them.
    plat::Preferences StoredFile() { return plat::Preferences(dir / plat::Preferences::FileName); }

    AudioSource& NewSource(const std::string& name = "Source") {
        return engine->CreateObject(name).AddComponent<AudioSource>();
    }
    // Looked up on each call, since a reference kept across Restart would point at a destroyed
    // manager.
    SoundMgr& Mgr() { return SoundMgr::Instance(); }
};

// With nothing stored, effects are on and music is at 1.0. A stored switch counts as on for
// exactly 1, so 2 gives off; a volume of 4.0 is brought down to 1.0, and text under BGMVol falls
// back to 1.0.
TEST_F(SoundMgrTest, StartsFromTheStoredSettings) {
    const struct {
        const char* what;
        std::function<void(plat::Preferences&)> store;
        bool seIsOn;
        float bgmVol;
    } cases[] = {
        {"nothing stored", [](plat::Preferences&) {}, true, 1.0f},
        {"effects off", [](plat::Preferences& p) { p.SetInt("SEIsOn", 0); }, false, 1.0f},
        {"effects 1", [](plat::Preferences& p) { p.SetInt("SEIsOn", 1); }, true, 1.0f},
        {"effects 2 is not 1", [](plat::Preferences& p) { p.SetInt("SEIsOn", 2); }, false, 1.0f},
        {"music 0.3", [](plat::Preferences& p) { p.SetFloat("BGMVol", 0.3f); }, true, 0.3f},
        {"music 0", [](plat::Preferences& p) { p.SetFloat("BGMVol", 0.0f); }, true, 0.0f},
        {"music too loud", [](plat::Preferences& p) { p.SetFloat("BGMVol", 4.0f); }, true, 1.0f},
        {"music of another type", [](plat::Preferences& p) { p.SetString("BGMVol", "x"); }, true,
         1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous manager is gone before the store is cleared, so nothing it writes while
        // ending can mix with the values of this case.
        engine.reset();
        plat::Preferences& prefs = plat::Preferences::Shared();
        prefs.DeleteAll();
        c.store(prefs);
        Start();
        EXPECT_EQ(Mgr().seIsOn, c.seIsOn);
        EXPECT_FLOAT_EQ(Mgr().bgmVol, c.bgmVol);
        EXPECT_TRUE(Mgr().seList.empty());
        EXPECT_TRUE(Mgr().bgmList.empty());
    }
}

TEST_F(SoundMgrTest, RegisteredSourcesTakeTheCurrentSettingOfTheirGroup) {
    const struct {
        bool seIsOn;
        float bgmVol;
        SoundType type;
        float volume;
    } cases[] = {
        {true, 0.3f, SoundType::SE, 1.0f},
        {false, 0.3f, SoundType::SE, 0.0f},
        {true, 0.3f, SoundType::BGM, 0.3f},
        {false, 0.7f, SoundType::BGM, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "se " << c.seIsOn << " bgm " << c.bgmVol << " type "
                                        << static_cast<int>(c.type));
        Mgr().SetSE(c.seIsOn);
        Mgr().SetBGMVol(c.bgmVol);
        AudioSource& src = NewSource();
        // 0.5 is none of the expected volumes, so a source that Register left alone would fail in
        // every row.
        src.SetVolume(0.5f);
        Mgr().Register(&src, c.type);
        EXPECT_FLOAT_EQ(src.Volume(), c.volume);
        EXPECT_TRUE(Mgr().IsRegistered(&src, c.type));
    }
}

TEST_F(SoundMgrTest, OtherTypesAreIgnoredAndASourceRegisteredTwiceIsHeldOnce) {
    AudioSource& src = NewSource();
    src.SetVolume(0.5f);
    Mgr().Register(&src, static_cast<SoundType>(2));
    EXPECT_TRUE(Mgr().seList.empty());
    EXPECT_TRUE(Mgr().bgmList.empty());
    EXPECT_FLOAT_EQ(src.Volume(), 0.5f);

    Mgr().Register(&src, SoundType::SE);
    Mgr().Register(&src, SoundType::SE);
    EXPECT_EQ(Mgr().seList.size(), 1u);

    plat::LogCapture log;
    Mgr().Register(nullptr, SoundType::SE);
    EXPECT_TRUE(log.Contains("no source"));
    EXPECT_EQ(Mgr().seList.size(), 1u);
}

TEST_F(SoundMgrTest, EffectsSwitchMutesEffectSourcesOnly) {
    AudioSource& se1 = NewSource("se1");
    AudioSource& se2 = NewSource("se2");
    AudioSource& bgm = NewSource("bgm");
    Mgr().Register(&se1, SoundType::SE);
    Mgr().Register(&se2, SoundType::SE);
    Mgr().Register(&bgm, SoundType::BGM);
    // 0.4 differs from the 1.0 that effect sources get back, so a switch that reached the music
    // would show.
    Mgr().SetBGMVol(0.4f);

    Mgr().SetSE(false);
    EXPECT_FALSE(Mgr().seIsOn);
    EXPECT_FLOAT_EQ(se1.Volume(), 0.0f);
    EXPECT_FLOAT_EQ(se2.Volume(), 0.0f);
    EXPECT_FLOAT_EQ(bgm.Volume(), 0.4f);

    Mgr().SetSE(true);
    EXPECT_FLOAT_EQ(se1.Volume(), 1.0f);
    EXPECT_FLOAT_EQ(se2.Volume(), 1.0f);
    EXPECT_FLOAT_EQ(bgm.Volume(), 0.4f);
}

TEST_F(SoundMgrTest, MusicVolumeReachesMusicSourcesOnly) {
    AudioSource& se = NewSource("se");
    AudioSource& bgm1 = NewSource("bgm1");
    AudioSource& bgm2 = NewSource("bgm2");
    Mgr().Register(&se, SoundType::SE);
    Mgr().Register(&bgm1, SoundType::BGM);
    Mgr().Register(&bgm2, SoundType::BGM);

    const struct {
        float asked;
        float kept;
    } cases[] = {{0.3f, 0.3f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {-0.2f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Mgr().SetBGMVol(c.asked);
        EXPECT_FLOAT_EQ(Mgr().bgmVol, c.kept);
        EXPECT_FLOAT_EQ(bgm1.Volume(), c.kept);
        EXPECT_FLOAT_EQ(bgm2.Volume(), c.kept);
        EXPECT_FLOAT_EQ(se.Volume(), 1.0f);
    }

    // NaN compares false with every number, so limiting to 0..1 by comparing need not catch it.
    // The call is refused and the volume stays as the last row left it: -0.2 was kept as 0.0.
    plat::LogCapture log;
    Mgr().SetBGMVol(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(log.Contains("not a number"));
    EXPECT_FLOAT_EQ(Mgr().bgmVol, 0.0f);
}

TEST_F(SoundMgrTest, AnUnregisteredSourceNoLongerFollowsTheSettings) {
    AudioSource& src = NewSource();
    Mgr().Register(&src, SoundType::SE);
    Mgr().Register(&src, SoundType::BGM);
    // One call takes the source out of both groups. Its volume stays at the 1.0 that registering
    // gave it, whatever the switch and the music volume do afterwards.
    Mgr().Unregister(&src);
    EXPECT_FALSE(Mgr().IsRegistered(&src, SoundType::SE));
    EXPECT_FALSE(Mgr().IsRegistered(&src, SoundType::BGM));
    Mgr().SetSE(false);
    Mgr().SetBGMVol(0.2f);
    EXPECT_FLOAT_EQ(src.Volume(), 1.0f);
}

TEST_F(SoundMgrTest, ASourceDestroyedWithoutUnregisteringLeavesItsGroup) {
    AudioSource& gone = NewSource("gone");
    AudioSource& kept = NewSource("kept");
    Mgr().Register(&gone, SoundType::SE);
    Mgr().Register(&kept, SoundType::SE);
    engine->Destroy(gone.Owner());
    // Carries out the destruction without a Step. From here on `gone` refers to a dead object and
    // must not be used.
    engine->FlushDestroyed();

    Mgr().SetSE(false); // must not reach the destroyed source
    EXPECT_FLOAT_EQ(kept.Volume(), 0.0f);
    ASSERT_EQ(Mgr().seList.size(), 1u);
    EXPECT_EQ(Mgr().seList[0].src, &kept);
}

TEST_F(SoundMgrTest, SettingsAreWrittenWhenTheManagerEndsAndReadAtTheNextStart) {
    Mgr().SetSE(false);
    Mgr().SetBGMVol(0.3f);
    EXPECT_FALSE(StoredFile().HasKey("SEIsOn")); // nothing is written during the run
    // The shared store has no value either: the manager keeps changes to itself until it ends.
    EXPECT_FALSE(plat::Preferences::Shared().HasKey("BGMVol"));

    Restart();
    plat::Preferences stored = StoredFile();
    EXPECT_EQ(stored.GetInt("SEIsOn", -1), 0);
    EXPECT_FLOAT_EQ(stored.GetFloat("BGMVol", -1), 0.3f);
    EXPECT_FALSE(Mgr().seIsOn);
    EXPECT_FLOAT_EQ(Mgr().bgmVol, 0.3f);

    Mgr().SetSE(true);
    Restart();
    EXPECT_EQ(StoredFile().GetInt("SEIsOn", -1), 1);
    EXPECT_TRUE(Mgr().seIsOn);
    EXPECT_FLOAT_EQ(Mgr().bgmVol, 0.3f);
}

TEST_F(SoundMgrTest, ARunThatChangesNothingWritesNoFile) {
    Mgr();
    Restart();
    EXPECT_TRUE(dir.Files().empty());
}

TEST_F(SoundMgrTest, ADuplicateRemovesItselfWithoutTouchingTheSettings) {
    Mgr().SetBGMVol(0.6f);
    // The second manager is already marked destroyed when AddComponent returns. Flushing it must
    // write nothing, although the first manager holds an unsaved 0.6; that value reaches the file
    // when the first one ends in Restart.
    auto& dup = engine->CreateObject("Second").AddComponent<SoundMgr>();
    EXPECT_TRUE(dup.isDestroyed);
    engine->FlushDestroyed();
    EXPECT_TRUE(dir.Files().empty());
    EXPECT_FLOAT_EQ(Mgr().bgmVol, 0.6f);
    Restart();
    EXPECT_FLOAT_EQ(StoredFile().GetFloat("BGMVol", -1), 0.6f);
}

TEST_F(SoundMgrTest, SimpleSoundRegisterRegistersEachSourceInItsGroupBeforeTheFirstFrame) {
    Mgr().SetSE(false);
    Mgr().SetBGMVol(0.25f);
    AudioSource& click = NewSource("click");
    AudioSource& music = NewSource("music");
    auto& reg = engine->CreateObject("Register").AddComponent<SimpleSoundRegister>();
    // The list is filled after the component is added, so registration has to wait for the first
    // Step. The null entry is logged and takes no place in either group.
    reg.soundDataList = {
        {&click, SoundType::SE}, {&music, SoundType::BGM}, {nullptr, SoundType::SE}};
    EXPECT_TRUE(Mgr().seList.empty());

    plat::LogCapture log;
    engine->Step(0.02);
    EXPECT_TRUE(log.Contains("has no source"));
    EXPECT_TRUE(Mgr().IsRegistered(&click, SoundType::SE));
    EXPECT_TRUE(Mgr().IsRegistered(&music, SoundType::BGM));
    EXPECT_FLOAT_EQ(click.Volume(), 0.0f);
    EXPECT_FLOAT_EQ(music.Volume(), 0.25f);

    engine->Step(0.02); // once only
    EXPECT_EQ(Mgr().seList.size(), 1u);
    EXPECT_EQ(Mgr().bgmList.size(), 1u);
}

} // namespace
