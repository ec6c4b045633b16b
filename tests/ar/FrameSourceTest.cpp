// The files that stand in for a camera: a folder of pictures, a video, and what is neither.
#include "ArTestSupport.h"

#include "platform/ar/FrameSource.h"
#include "platform/camera/CameraSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Both kinds of source follow one contract: NextFrame is told how many seconds have passed and
// returns a picture only when there is a new one, otherwise null, while Problem stays empty as
// long as nothing is wrong. Callers therefore poll and count only the calls that returned a
// picture.
TEST(FileCamera, AFolderShowsEachPictureForItsTimeInNameOrder) {
    artest::TempDir dir;
    // Written before a.png, so the order seen below comes from the names and not from the order of
    // writing.
    plat::SaveImageFile(plat::Image::Filled(4, 4, 200, 0, 0), (dir.path / "b.png").string());
    plat::SaveImageFile(plat::Image::Filled(4, 4, 0, 200, 0), (dir.path / "a.png").string());
    std::string problem;
    auto camera = plat::ar::OpenFileCamera(dir.path.string(), &problem, 0.5);
    ASSERT_TRUE(camera) << problem;
    std::string seen;
    // Eight calls make 2 s, which at 0.5 s a picture is a, b, a, b: the folder starts again after
    // its last picture.
    for (int i = 0; i < 8; ++i) { // 0.25 s a frame: two frames a picture
        const plat::Image* f = camera->NextFrame(0.25);
        // Red tells the pictures apart, 200 in b and 0 in a; a dot marks a call without a new
        // frame.
        seen += !f ? '.' : f->Pixel(0, 0)[0] > 100 ? 'b' : 'a';
    }
    EXPECT_EQ(seen, "a.b.a.b.") << "a new frame only when the picture changes";
}

TEST(FileCamera, AVideoDeliversItsFramesAndOtherPathsAreRefused) {
    std::string problem;
    auto video = plat::ar::OpenFileCamera(
        std::string(GHOSTLINE_SOURCE_DIR) + "/tests/media/fixtures/ar_camera.mp4", &problem);
    ASSERT_TRUE(video) << problem;
    int frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline keeps a stalled video from hanging the test; the count after the loop then
    // fails.
    while (frames < 10 && std::chrono::steady_clock::now() < deadline) {
        if (const plat::Image* f = video->NextFrame(1.0 / 30)) {
            EXPECT_EQ(f->width, 640);
            ++frames;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(frames, 10);
    EXPECT_TRUE(video->Problem().empty());

    artest::TempDir empty;
    EXPECT_FALSE(plat::ar::OpenFileCamera(empty.path.string(), &problem));
    EXPECT_NE(problem.find("no pictures"), std::string::npos);
    EXPECT_FALSE(plat::ar::OpenFileCamera("/nonexistent/camera.mp4", &problem));
    EXPECT_NE(problem.find("no camera file"), std::string::npos);
}

} // namespace

namespace {

TEST(FileCamera, ThePhonesCameraFeedsTheTrackerThroughTheSameFrames) {
    // The phone's camera on a video file (as with --camera FILE).
    auto source = plat::ar::CameraFrameSource(plat::OpenCamera(
        std::string(GHOSTLINE_SOURCE_DIR) + "/tests/media/fixtures/ar_camera.mp4"));
    int frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frames < 5 && std::chrono::steady_clock::now() < deadline) {
        if (const plat::Image* f = source.NextFrame(1.0 / 30)) {
            EXPECT_EQ(f->height, 480);
            ++frames;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(source.Problem().empty());
    // A null camera is accepted and reported through Problem.
    EXPECT_EQ(plat::ar::CameraFrameSource(nullptr).Problem(), "no camera");
}

} // namespace
