// How well the cards are recognised in single frames of the synthetic set, by tilt; and that
// no card is ever "found" in a frame without one.
#include "ArTestSupport.h"
#include "SyntheticFrames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

using namespace artest;

TEST(RecognitionRate, CardsAcrossTiltsSizesAndConditions) {
    ASSERT_EQ(CardPictures().size(), Collection().targets.size());
    TempDir cache;
    plat::ar::ImageTracker tracker;
    ASSERT_TRUE(tracker.Load(Collection(), cache.path.string()));

    const double tilts[] = {0, 15, 30, 45, 60};
    const double sizes[] = {0.2, 0.35, 0.5, 0.65, 0.8};
    constexpr int kVariants = 3;
    std::map<double, std::pair<int, int>> byTilt; // tilt -> (found, shots)
    std::map<double, std::pair<int, int>> bySize;
    std::map<double, std::pair<int, int>> bySizeUpTo45; // the sizes within the goal's tilts
    std::map<std::pair<double, double>, int> found2d;
    int wrong = 0, misplaced = 0;
    double detectSeconds = 0;
    int detectCalls = 0;
    uint32_t seed = 1;
    for (const auto& [name, picture] : CardPictures())
        for (double tilt : tilts)
            for (double size : sizes)
                for (int v = 0; v < kVariants; ++v) {
                    CardShot shot;
                    shot.tiltDegrees = tilt;
                    shot.size = size;
                    shot.seed = seed++;
                    const SyntheticFrame frame = Shoot(picture, shot);
                    bool found = false;
                    const auto start = std::chrono::steady_clock::now();
                    const auto poses = tracker.Detect(frame.image);
                    detectSeconds +=
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                            .count();
                    ++detectCalls;
                    for (const auto& pose : poses) {
                        // Right card, in the right place (within a tenth of the card's height).
                        const double tolerance = 0.1 * size * kFrameH;
                        if (pose.name != name)
                            ++wrong;
                        else if (CornerError(pose.corners, frame.corners) < tolerance)
                            found = true;
                        else
                            ++misplaced;
                    }
                    byTilt[tilt].second++;
                    bySize[size].second++;
                    bySizeUpTo45[size].second += tilt <= 45;
                    if (found) {
                        byTilt[tilt].first++;
                        bySize[size].first++;
                        bySizeUpTo45[size].first += tilt <= 45;
                        found2d[{tilt, size}]++;
                    }
                }

    int falsePositives = 0, cardFree = 0;
    for (uint32_t s = 0; s < 200; ++s, ++cardFree)
        falsePositives += int(tracker.Detect(Background(s + 50000)).size());

    std::printf("\n  tilt   recognised (cards of 20-80 %% of the frame's height)\n");
    for (const auto& [tilt, r] : byTilt)
        std::printf("  %4.0f   %5.1f %%  (%d/%d)\n", tilt, 100.0 * r.first / r.second, r.first,
                    r.second);
    std::printf("  size   recognised   (up to 45 degrees)\n");
    for (const auto& [size, r] : bySize) {
        const auto& upTo45 = bySizeUpTo45[size];
        std::printf("  %3.0f%%   %5.1f %%  (%d/%d)   %5.1f %%  (%d/%d)\n", size * 100,
                    100.0 * r.first / r.second, r.first, r.second,
                    100.0 * upTo45.first / upTo45.second, upTo45.first, upTo45.second);
    }
    std::printf("  tilt \\ size");
    for (double size : sizes)
        std::printf("  %3.0f%%", size * 100);
    for (double tilt : tilts) {
        std::printf("\n  %4.0f       ", tilt);
        for (double size : sizes)
            std::printf("  %3d%%",
                        100 * found2d[{tilt, size}] / int(kVariants * CardPictures().size()));
    }
    std::printf("\n  poses of the wrong card: %d; right card misplaced: %d\n", wrong, misplaced);
    std::printf("  matching took %.1f ms a frame on average (not a benchmark)\n",
                1000 * detectSeconds / detectCalls);
    std::printf("  false recognitions in %d card-free frames: %d\n\n", cardFree, falsePositives);

    // The goal, up to 45 degrees: at every tilt over all sizes, and for every size on its
    // own (a card far from the camera is not hidden by the near ones).
    for (const auto& [tilt, r] : byTilt) {
        if (tilt <= 45) {
            EXPECT_GE(double(r.first) / r.second, 0.95) << "tilt " << tilt;
        }
    }
    for (const auto& [size, r] : bySizeUpTo45)
        EXPECT_GE(double(r.first) / r.second, 0.95) << "size " << size;
    EXPECT_EQ(falsePositives, 0);
    EXPECT_EQ(wrong, 0);
}

} // namespace

namespace {

// Card-free frames of the generator (beyond the 200 above) where chance matches once made a
// pose: a consensus gathered by USAC's local optimisation, alone, and a fit in an enlarged
// region that reached well out of it.
TEST(RecognitionRate, ChanceFitsInCardFreeFramesAreNoCards) {
    plat::ar::ImageTracker tracker;
    ASSERT_TRUE(tracker.Load(artest::Collection(), ""));
    for (uint32_t seed : {51297u, 52103u, 52391u, 52975u}) {
        for (const auto& pose : tracker.Detect(artest::Background(seed)))
            ADD_FAILURE() << "background " << seed << ": " << pose.name << " with " << pose.inliers
                          << " inliers";
    }
}

} // namespace
