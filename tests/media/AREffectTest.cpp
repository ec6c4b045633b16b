// The AR managers over the real tracker, fed a scripted run of camera frames.
#include "ARFixture.h"

#include "MediaFixture.h"
#include "media/SplitStreamingAssets.h"

#include <gtest/gtest.h>

namespace {

using mediatest::ARScene;

// Runs the effect managers end to end: each ARScene builds a whole engine, Show pushes one camera
// frame and steps the engine once per count, and the tracker's recognised and lost events reach
// the effect manager through the fixture's subscriptions. Results are read from what the fixture
// records: video requests, story variables and living-room loads. Some tests also call the effect
// manager directly, to get past the tracker's own once-per-sighting reporting. Scenes must not
// overlap, hence the inner blocks and the scene built per loop pass. The last test leaves the
// scene out and checks the copying of a tracker collection.
constexpr int kSeen = 3; // frames until the tracker reports a card
constexpr int kGone = 8; // frames until it reports it lost

TEST(AREffects, TheViewStartsClosedAndTheEyeButtonOpensIt) {
    ARScene s;
    ASSERT_TRUE(s.tracker->Loaded());
    EXPECT_FALSE(s.camera->IsRendering()) << "closed once the camera is ready";
    EXPECT_TRUE(s.mask->GetNode().ActiveSelf());
    ghostline::OpenARCameraView();
    EXPECT_TRUE(s.camera->IsRendering());
    EXPECT_FALSE(s.mask->GetNode().ActiveSelf());
}

TEST(AREffects, AnEffectRunsOncePerSightingAndAgainAfterTheCardWasLost) {
    ARScene s;
    ghostline::OpenARCameraView();
    s.Show("Card02Tape", kSeen);
    ASSERT_EQ(s.fullPageVideos.size(), 1u);
    // The fixture adds " fixed" when the stop flag is set and " portrait" when the orientation is
    // 1, so this one substring checks the address and both arguments.
    EXPECT_NE(s.fullPageVideos[0].find("/media/Card02Tape_AR.mp4 fixed portrait"),
              std::string::npos);
    EXPECT_TRUE(s.Variable("AR_triggered"));
    EXPECT_TRUE(s.effects->trackingTargets.count("Card02Tape"));
    // Still in view (and a second recognition of the same card while tracked): once.
    s.Show("Card02Tape", 20);
    // Calls past the tracker, which would not report the card again; with the card still in
    // trackingTargets the count must stay at 1.
    s.effects->ExeAREffect("Card02Tape");
    EXPECT_EQ(s.fullPageVideos.size(), 1u);
    // Losing the card takes it out of trackingTargets, and that is what lets the next sighting
    // play the video a second time.
    s.Show("", kGone);
    EXPECT_FALSE(s.effects->trackingTargets.count("Card02Tape"));
    s.Show("Card02Tape", kSeen);
    EXPECT_EQ(s.fullPageVideos.size(), 2u);
}

TEST(AREffects, CardsSeenWhileTheViewIsClosedWaitForTheEyeButtonAndOnlyTheLastRuns) {
    {
        ARScene s;
        s.Show("Card01Locker", kSeen);
        s.Show("", kGone);
        s.Show("Card02Tape", kSeen);
        EXPECT_TRUE(s.fullPageVideos.empty());
        EXPECT_FALSE(s.hint->GetNode().ActiveSelf());
        // There is room for one held name: Card02Tape has replaced Card01Locker, whose hint
        // therefore never shows.
        EXPECT_EQ(s.effects->lastNotExeImgTargetName, "Card02Tape");
        ghostline::OpenARCameraView();
        EXPECT_EQ(s.fullPageVideos.size(), 1u);
        EXPECT_FALSE(s.hint->GetNode().ActiveSelf()) << "the earlier card's hint does not run";
        EXPECT_FALSE(s.effects->lastNotExeImgTargetName);
        // Opening the view used up the held name, so opening it again finds nothing to run.
        ghostline::OpenARCameraView();
        EXPECT_EQ(s.fullPageVideos.size(), 1u) << "held back once";
    }

    // A held card that is lost before the view opens is forgotten.
    ARScene t;
    t.Show("Card02Tape", kSeen);
    t.Show("", kGone);
    ghostline::OpenARCameraView();
    EXPECT_TRUE(t.fullPageVideos.empty());
}

TEST(AREffects, TheSpecialCodeCardLoadsTheLivingRoomEachTimeAndIsNeverRecorded) {
    ARScene s;
    ghostline::OpenARCameraView();
    s.Show("SpecialCode01", kSeen);
    EXPECT_EQ(s.livingRoomLoads, 1);
    s.Show("SpecialCode01", 10);
    EXPECT_EQ(s.livingRoomLoads, 1) << "the tracker reports a card once while it is seen";
    // This card never enters trackingTargets, so the once-per-sighting rule does not hold it back
    // and a direct call loads the room again.
    s.effects->ExeAREffect("SpecialCode01");
    EXPECT_EQ(s.livingRoomLoads, 2) << "every recognition loads it";
    EXPECT_TRUE(s.effects->trackingTargets.empty());
    EXPECT_FALSE(s.Variable("AR_triggered"));
    // Without a living room to go to, nothing breaks.
    s.effects->goToSpecialCodeScene = nullptr;
    s.effects->ExeAREffect("SpecialCode01");
}

TEST(AREffects, WhichEffectsSetTheVariables) {
    struct Case {
        const char* card;
        bool arTriggered;
        // Null skips the row check: the fixture's row for Card02Tape has an empty variable name.
        // Card03Mirror is the reverse, setting its row's variable but not AR_triggered.
        const char* rowVariable;
    } cases[] = {
        {"Card01Locker", true, "sawLocker"},
        {"Card02Tape", true, nullptr},
        {"Card03Mirror", false, "sawMirror"},
    };
    for (const auto& c : cases) {
        // A new scene for each card, so a variable set by an earlier card cannot satisfy the check
        // for a later one.
        ARScene s;
        ghostline::OpenARCameraView();
        s.Show(c.card, kSeen);
        EXPECT_TRUE(s.effects->trackingTargets.count(c.card)) << c.card;
        EXPECT_EQ(s.Variable("AR_triggered"), c.arTriggered) << c.card;
        if (c.rowVariable) {
            EXPECT_TRUE(s.Variable(c.rowVariable)) << c.card;
        }
    }
    // A card without a row is recorded and does nothing else.
    ARScene s;
    s.effects->hints.clear();
    ghostline::OpenARCameraView();
    s.Show("Card01Locker", kSeen);
    EXPECT_TRUE(s.effects->trackingTargets.count("Card01Locker"));
    // Empty means that not even AR_triggered was set, since the fixture stores every variable the
    // effects set.
    EXPECT_TRUE(s.variables.empty());
}

TEST(AREffects, ThePictureHintFadesInAndASecondFadeIsDroppedButItsPictureShows) {
    ARScene s;
    // With frames of 1/30 s the fade takes about 30 frames, which the frame counts below rely on.
    s.effects->duration = 1;
    s.effects->hints[2].type = ghostline::HintType::Img; // Card03Mirror gives a hint too
    // Made after the scene, whose tracker has already loaded from the source tree. From here the
    // shared content folder is the temporary one, so both hint pictures have to be put there.
    mediatest::TempContent content; // its hint picture, in a content folder of its own
    std::filesystem::create_directories(content.dir / "pictures/Images");
    // The width of 8 tells this picture from the Card01Locker one, which is checked to be wider.
    plat::SaveImageFile(plat::Image::Filled(8, 8, 255, 0, 0),
                        (content.dir / "pictures/Images/Card03Mirror_AR.png").string());
    std::filesystem::copy_file(std::string(GHOSTLINE_SOURCE_DIR) +
                                   "/content/pictures/Images/Card01Locker_AR.png",
                               content.dir / "pictures/Images/Card01Locker_AR.png");
    ghostline::OpenARCameraView();
    s.Show("Card01Locker", kSeen);
    ASSERT_TRUE(s.hint->GetNode().ActiveSelf());
    ASSERT_TRUE(s.hint->sprite);
    EXPECT_GT(s.hint->sprite.texture->Width(), 8);
    EXPECT_LT(s.hint->GetColor().a, 0.1f);
    s.Show("Card01Locker", 15); // half the fade
    const float half = s.hint->GetColor().a;
    EXPECT_NEAR(half, 0.5f, 0.1f);
    // The second picture replaces the first at once; the first fade goes on to its end.
    s.effects->ExeAREffect("Card03Mirror");
    ASSERT_TRUE(s.hint->sprite);
    EXPECT_EQ(s.hint->sprite.texture->Width(), 8);
    // One more frame adds about 0.03 to the half reached so far; a restarted fade would have
    // dropped to about 0.03.
    s.Show("Card01Locker", 1);
    EXPECT_GT(s.hint->GetColor().a, half) << "not restarted from 0";
    // 15 + 1 + 20 frames are 1.2 s, past the 1 s fade, so the alpha must be exactly 1.
    s.Show("Card01Locker", 20);
    EXPECT_EQ(s.hint->GetColor().a, 1.0f);
    EXPECT_TRUE(s.hint->GetNode().ActiveSelf()) << "the hint stays while the card is seen";
    s.Show("", kGone);
    EXPECT_FALSE(s.hint->GetNode().ActiveSelf()) << "lost: the hint goes";
}

TEST(AREffects, TheSchoolSceneTakingOverHoldsEveryCardBack) {
    {
        ARScene s;
        // Without this the full scene switch would take the effect manager away with the phone
        // scene, and the checks below need it.
        s.engine.KeepAcrossScenes(s.effects->Owner());
        ghostline::OpenARCameraView();
        s.engine.LoadScene("MainGame"); // a full switch: the phone scene is unloaded
        EXPECT_TRUE(s.effects->isSwitchingToMetaSchool);
        const std::string tape = "Card02Tape";
        // The view was opened above, so it is the take-over that holds this card back, not a
        // closed view.
        s.effects->OnImageTargetRecognized(&tape);
        EXPECT_TRUE(s.fullPageVideos.empty());
        EXPECT_EQ(s.effects->lastNotExeImgTargetName, "Card02Tape");
        s.effects->OnImageTargetRecognized(nullptr); // ignored
        EXPECT_EQ(s.effects->lastNotExeImgTargetName, "Card02Tape");
    }

    // Loading the school beside the phone scene is no take-over.
    ARScene t;
    t.engine.LoadScene("MainGame", plat::LoadSceneMode::Additive);
    t.engine.SetActiveScene(*t.engine.GetScene("MainGame"));
    EXPECT_FALSE(t.effects->isSwitchingToMetaSchool);
}

TEST(SplitStreamingAssets, CopiesTheCollectionOnceAndRepointsTheTracker) {
    mediatest::TempContent cache;
    plat::Engine engine;
    auto make = [&](const std::string& path) {
        auto& obj = engine.CreateObject("tracker");
        // Kept inactive until all fields are set, so neither component starts with a half-filled
        // set-up.
        obj.SetActive(false);
        auto& tracker = obj.AddComponent<plat::ar::ImageTargetTracker>();
        tracker.targetPath = path;
        auto& split = obj.AddComponent<ghostline::SplitStreamingAssets>();
        split.streamingAssetsPath = std::string(GHOSTLINE_SOURCE_DIR) + "/content";
        split.temporaryCachePath = cache.dir.string();
        obj.SetActive(true);
        return &tracker;
    };
    auto* tracker = make("ar/StoryCards.targets");
    const auto copy = cache.dir / "ar/StoryCards.targets";
    // No engine step has run yet: the copy and the new path must be in place as soon as the object
    // is activated, before the tracker loads.
    EXPECT_EQ(tracker->targetSource, plat::ar::TargetSource::CustomAddress);
    EXPECT_EQ(tracker->targetPath, "file://" + copy.string());
    EXPECT_TRUE(std::filesystem::exists(cache.dir / "ar/cards/SpecialCode01.png"));
    engine.Step(0);
    EXPECT_TRUE(tracker->Loaded()) << "the tracker reads the copy";
    // A later start finds the copy and only repoints the tracker.
    std::filesystem::last_write_time(copy, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(1));
    // Read back rather than reusing the value written, as the file system may round it. A second
    // copy would replace the hour-old time.
    const auto stamp = std::filesystem::last_write_time(copy);
    EXPECT_EQ(make("ar/StoryCards.targets")->targetPath, "file://" + copy.string());
    EXPECT_EQ(std::filesystem::last_write_time(copy), stamp);
    // A missing collection leaves the tracker on its own path.
    auto* missing = make("ar/Nothing.targets");
    EXPECT_EQ(missing->targetSource, plat::ar::TargetSource::CollectionFile);
    EXPECT_EQ(missing->targetPath, "ar/Nothing.targets");
}

} // namespace
