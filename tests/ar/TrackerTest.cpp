// The target table, the feature cache, and the tracker's frame-to-frame behaviour on a
// scripted run of frames.
#include "ArTestSupport.h"
#include "SyntheticFrames.h"

#include "platform/ar/ImageTracker.h"
#include "platform/ar/TargetCollection.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace artest;

// The parser gets the text directly; the path given with it serves as the base for picture paths
// and as the prefix of the error lines.
TEST(TargetCollection, ReadsTheTableAndNamesEveryFaultyLine) {
    auto good = plat::ar::ParseTargetCollection("/c/cards.targets",
                                                "# comment\n\nA  pics/a.png\r\nB\tb.jpg\n");
    ASSERT_TRUE(good);
    ASSERT_EQ(good->targets.size(), 2u);
    EXPECT_EQ(good->targets[1].name, "B");
    // This entry's line ends in a carriage return and a newline, so a return left on the path
    // would show here.
    EXPECT_EQ(good->PicturePath(good->targets[0]), "/c/pics/a.png");

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"A\n", "t:1: target A has no picture"},
        {"A a.png x\n", "t:1: unexpected text after the picture: x"},
        {"A a.png\nA b.png\n", "t:2: target A is named twice"},
        {"# nothing\n", "t:1: no targets"},
    };
    for (const auto& c : cases) {
        // A fresh list for each case, so the count of one cannot include an earlier case's error.
        std::vector<plat::LoadError> errors;
        EXPECT_FALSE(plat::ar::ParseTargetCollection("t", c.text, &errors)) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].ToString(), c.error);
    }
    std::vector<plat::LoadError> errors;
    EXPECT_FALSE(plat::ar::LoadTargetCollection("/nonexistent/x.targets", &errors));
    ASSERT_EQ(errors.size(), 1u);
}

// Three trackers load the same collection object with the same cache folder; what changes between
// the loads is the cache and, before the third, the picture.
TEST(ImageTracker, FeaturesAreCachedPerPictureAndRedoneWhenItChanges) {
    TempDir dir;
    const auto& source = Collection().targets.at(0);
    std::filesystem::copy_file(Collection().PicturePath(source), dir.path / "card.png");
    std::ofstream(dir.path / "one.targets") << "Card card.png\n";
    auto collection = plat::ar::LoadTargetCollection((dir.path / "one.targets").string());
    ASSERT_TRUE(collection);
    const std::string cache = (dir.path / "cache").string();

    // A new tracker for each load, so a hit in the second comes from outside that tracker and not
    // from its own earlier work.
    plat::ar::ImageTracker first, second, third;
    ASSERT_TRUE(first.Load(*collection, cache));
    EXPECT_EQ(first.CachedTargets(), 0);
    ASSERT_TRUE(second.Load(*collection, cache));
    EXPECT_EQ(second.CachedTargets(), 1);
    // The cached features find the card as well as fresh ones.
    CardShot shot;
    // Seed 7 gives the background of card-like art, and cover, blur, noise and lighting keep their
    // defaults, which are on.
    shot.seed = 7;
    const SyntheticFrame frame = Shoot(CardPictures().at(source.name), shot);
    ASSERT_EQ(second.Detect(frame.image).size(), 1u);

    // Another picture under the same name: its features are computed again.
    std::filesystem::copy_file(Collection().PicturePath(Collection().targets.at(1)),
                               dir.path / "card.png",
                               std::filesystem::copy_options::overwrite_existing);
    // Name and path are the same as before and the file's content differs, so a cache that looked
    // at the name or path alone would report 1 here.
    ASSERT_TRUE(third.Load(*collection, cache));
    EXPECT_EQ(third.CachedTargets(), 0);
}

// One picture exists but cannot be decoded, the other does not exist. With no usable target left,
// Load must report failure.
TEST(ImageTracker, UnreadablePicturesAreLeftOut) {
    TempDir dir;
    std::ofstream(dir.path / "bad.png") << "not a picture";
    auto collection = plat::ar::ParseTargetCollection((dir.path / "x.targets").string(),
                                                      "A bad.png\nB gone.png\n");
    ASSERT_TRUE(collection);
    plat::ar::ImageTracker tracker;
    EXPECT_FALSE(tracker.Load(*collection, ""));
    EXPECT_TRUE(tracker.TargetNames().empty());
}

// A card that moves steadily across the view, with gaps where it is hidden.
struct CardRun {
    plat::ar::ImageTracker tracker;
    // In order of arrival, "+name" for recognised and "-name" for lost. The subscribed callbacks
    // hold this object's address, so a CardRun must stay where it was built.
    std::vector<std::string> events;
    std::string name;
    CardRun() {
        // The whole collection is loaded, so an event for a wrong card would appear in the list as
        // well.
        tracker.Load(Collection(), "");
        name = Collection().targets.at(2).name;
        tracker.recognised.Subscribe(
            [this](const plat::ar::TargetPose& p) { events.push_back("+" + p.name); });
        tracker.lost.Subscribe([this](const std::string& n) { events.push_back("-" + n); });
    }
    // The card at step i (moving 3 px a frame), or no card.
    SyntheticFrame Frame(int i, bool card) {
        // The background kind changes with each step, as 900 + i runs through the four cases. The
        // corners stay at their defaults and must not be compared.
        if (!card)
            return {Background(900 + uint32_t(i)), {}};
        CardShot shot;
        shot.size = 0.55;
        shot.tiltDegrees = 20;
        shot.cover = false;
        // One seed for the whole run keeps the pose, background and noise pattern the same; the
        // offsets alone move the card, from (-30, -10) at step 0 to (57, 19) at step 29.
        shot.seed = 41;
        shot.offsetX = float(3 * i - 30);
        shot.offsetY = float(i - 10);
        return Shoot(CardPictures().at(name), shot);
    }
};

TEST(ImageTracker, RecognisedAndLostWithHysteresis) {
    CardRun run;
    int step = 0;
    // The step counts on through hidden frames, so the card returns where it would have moved to.
    auto feed = [&](int frames, bool card) {
        for (int i = 0; i < frames; ++i, ++step)
            run.tracker.ProcessFrame(run.Frame(step, card).image);
    };
    feed(1, true);
    EXPECT_TRUE(run.events.empty()) << "one frame is not enough";
    feed(1, true);
    EXPECT_EQ(run.events, std::vector<std::string>{"+" + run.name});
    // A few frames without the card (a hand passing) neither lose it nor recognise it again.
    feed(3, false);
    // The card was last seen at step 1 and returns at step 5, 12 pixels further right and 4 lower.
    feed(4, true);
    EXPECT_EQ(run.events.size(), 1u);
    EXPECT_TRUE(run.tracker.PoseOf(run.name));
    // Three missed frames were bridged, six are not, and the loss is reported once.
    feed(6, false);
    EXPECT_EQ(run.events, (std::vector<std::string>{"+" + run.name, "-" + run.name}));
    EXPECT_FALSE(run.tracker.PoseOf(run.name));
    // After a loss, two frames are again enough for recognition.
    feed(2, true);
    EXPECT_EQ(run.events.size(), 3u);
    EXPECT_EQ(run.events.back(), "+" + run.name);
}

TEST(ImageTracker, FollowsAMovingCardWithoutMatchingEveryFrame) {
    CardRun run;
    // Within 4 % of the card's height (0.55 of the frame's): on the card, not beside it.
    const double kOnCard = 0.04 * 0.55 * kFrameH;
    int detected = 0, followedWell = 0;
    const int frames = 30;
    for (int i = 0; i < frames; ++i) {
        const SyntheticFrame frame = run.Frame(i, true);
        run.tracker.ProcessFrame(frame.image);
        detected += run.tracker.LastFrameDetected();
        // The limit is 0.04 * 0.55 * 480 = 10.56 pixels of mean corner error. A frame without a
        // pose adds nothing.
        if (auto pose = run.tracker.PoseOf(run.name))
            followedWell += CornerError(pose->corners, frame.corners) < kOnCard;
    }
    EXPECT_EQ(run.events, std::vector<std::string>{"+" + run.name}) << "no flicker";
    EXPECT_LE(detected, frames / 3) << "most frames are followed by optical flow";
    // 28 of 30 frames must fit, which leaves room for the first one, before the card is
    // recognised.
    EXPECT_GE(followedWell, frames - 2) << "the outline stays on the card";
}

} // namespace
