/*
 * Drives the shared ScreenshotManager with a fake capture source that counts its calls and returns
 * a 3x2 image. A request only sets isRendering; the next engine step captures, hands over the
 * image and clears the flag, so each test must step before it looks at results.
 */
#include "services/ScreenshotManager.h"

#include "platform/core/Log.h"

#include "ServiceTestSupport.h"

using namespace ghostline;

namespace {

struct ScreenshotTest : ::testing::Test {
    plat::Engine engine;
    ScreenshotManager& shots = ScreenshotManager::Instance();
    int captures = 0;

    void SetUp() override {
        ScreenshotManager::SetCaptureSource([this]() -> std::optional<plat::Image> {
            ++captures;
            return plat::Image::Filled(3, 2, 1, 2, 3);
        });
    }
    // The source captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { ScreenshotManager::SetCaptureSource(nullptr); }
};

} // namespace

TEST_F(ScreenshotTest, CapturesOneFrameLaterAndDropsRequestsMeanwhile) {
    std::vector<plat::Image> got;
    int dropped = 0;
    shots.DoScreenshot([&](plat::Image img) { got.push_back(std::move(img)); });
    EXPECT_TRUE(shots.isRendering);
    shots.DoScreenshot([&](plat::Image) { ++dropped; });
    EXPECT_EQ(captures, 0);
    engine.Step(0.016);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].width, 3);
    EXPECT_EQ(got[0].height, 2);
    EXPECT_FALSE(shots.isRendering);
    engine.Step(0.016);
    // The second request was discarded, not queued: even another step neither calls it nor
    // captures again.
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(captures, 1);
    // Free again.
    shots.DoScreenshot([&](plat::Image img) { got.push_back(std::move(img)); });
    engine.Step(0.016);
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(ScreenshotTest, WithoutAPictureTheCallbackGetsAnEmptyImage) {
    ScreenshotManager::SetCaptureSource(nullptr);
    plat::LogCapture log;
    int calls = 0;
    bool empty = false;
    shots.DoScreenshot([&](plat::Image img) {
        ++calls;
        empty = img.Empty();
    });
    engine.Step(0.016);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(log.Contains("screenshot: the screen could not be captured"));
}

TEST_F(ScreenshotTest, ADisabledManagerDoesNotStayPending) {
    int calls = 0;
    shots.DoScreenshot([&](plat::Image) { ++calls; });
    // Disabling clears the flag at once and forgets the callback, which would otherwise block
    // later requests after enabling.
    shots.SetEnabled(false);
    EXPECT_FALSE(shots.isRendering);
    engine.Step(0.016);
    EXPECT_EQ(calls, 0);
    shots.SetEnabled(true);
    shots.DoScreenshot([&](plat::Image) { ++calls; });
    engine.Step(0.016);
    EXPECT_EQ(calls, 1);
}
