// The camera's stand-ins: a video file, one picture and a folder of pictures, through the
// feed component on a headless engine (pictures arrive on the main thread, in Update).
#include "platform/camera/CameraSource.h"
#include "platform/camera/CameraFeed.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
    return std::string(GHOSTLINE_TEST_DIR) + "/fixtures/" + name;
}

struct Seen {
    int width = 0, height = 0;
    uint8_t r = 0, g = 0, b = 0;
    uint64_t index = 0;
};

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("camera_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        feed = &engine.CreateObject("camera").AddComponent<plat::CameraFeed>();
        feed->frameArrived.Subscribe([this](const plat::Image& image, uint64_t index) {
            const uint8_t* p = image.Pixel(image.width / 2, image.height / 2);
            seen.push_back({image.width, image.height, p[0], p[1], p[2], index});
        });
        feed->failed.Subscribe([this](const std::string& why) { failures.push_back(why); });
    }
    void TearDown() override { fs::remove_all(dir); }

    // Steps the engine at `frameTime` until `done`, or 20 s of wall time (a hung decoder).
    bool StepUntil(const std::function<bool()>& done, double frameTime = 1.0 / 60) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            engine.Step(frameTime);
            std::this_thread::yield();
        }
        return true;
    }

    std::string WritePicture(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        std::string path = (dir / name).string();
        EXPECT_TRUE(plat::SaveImageFile(plat::Image::Filled(40, 30, r, g, b), path));
        return path;
    }

    fs::path dir;
    plat::Engine engine;
    plat::CameraFeed* feed = nullptr;
    std::vector<Seen> seen;
    std::vector<std::string> failures;
};

TEST_F(CameraTest, VideoFileDeliversItsPicturesInOrderAndLoops) {
    feed->Open(plat::OpenCamera(Fixture("camera1600.mp4")));
    ASSERT_TRUE(feed->IsOpen());
    EXPECT_EQ(feed->Source()->GetKind(), plat::CameraSource::Kind::Video);
    // One pass is 1 s (red, then blue); 2.5 s of frames reach the second pass's red.
    ASSERT_TRUE(StepUntil([&] { return seen.size() >= 22; }, 1.0 / 10));
    EXPECT_TRUE(feed->IsRunning());
    EXPECT_EQ(seen.front().width, 1600);
    EXPECT_EQ(seen.front().height, 1200);
    EXPECT_GT(seen.front().r, 200);
    EXPECT_LT(seen.front().b, 60);
    bool blueSeen = false, redAgain = false;
    for (const Seen& s : seen) {
        if (s.b > 200 && s.r < 60)
            blueSeen = true;
        else if (blueSeen && s.r > 200)
            redAgain = true;
    }
    EXPECT_TRUE(blueSeen);
    EXPECT_TRUE(redAgain) << "the video loops";
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].index, i + 1);
    EXPECT_EQ(&feed->LatestFrame(), &feed->Source()->Latest());
}

TEST_F(CameraTest, VideoFileKeepsItsOwnPaceWhenFramesAreShort) {
    feed->Open(plat::OpenCamera(Fixture("camera1600.mp4")));
    ASSERT_TRUE(StepUntil([&] { return !seen.empty(); }));
    // 0.5 s of 60 Hz frames after the first picture: about 5 pictures of a 10 fps file, not 30.
    size_t before = seen.size();
    // Frames of real length, so that a slow machine (or a sanitizer build) decodes in time;
    // the upper bound is what the test is about.
    for (int i = 0; i < 30; ++i) {
        engine.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(17));
    }
    EXPECT_LE(seen.size() - before, 6u);
    EXPECT_GE(seen.size() - before, 2u);
}

TEST_F(CameraTest, PictureFileIsAStillSceneAtThePictureRate) {
    plat::CameraOptions options;
    options.pictureRate = 10;
    feed->Open(plat::OpenCamera(WritePicture("still.png", 10, 200, 30), options));
    engine.Step(0.01);
    ASSERT_EQ(seen.size(), 1u) << "the first picture comes at once";
    for (int i = 0; i < 100; ++i)
        engine.Step(0.01); // 1 s
    EXPECT_GE(seen.size(), 10u);
    EXPECT_LE(seen.size(), 12u);
    EXPECT_EQ(seen.back().width, 40);
    EXPECT_EQ(seen.back().g, 200);
}

TEST_F(CameraTest, FolderShowsEachPictureInNameOrderThenLoops) {
    WritePicture("b.png", 0, 255, 0);
    WritePicture("a.jpg", 255, 0, 0);
    WritePicture("c.png", 0, 0, 255);
    std::ofstream(dir / "notes.txt") << "not a picture";
    plat::CameraOptions options;
    options.pictureRate = 0; // only the changes of picture
    options.secondsPerPicture = 0.5;
    feed->Open(plat::OpenCamera(dir.string(), options));
    for (int i = 0; i < 20; ++i)
        engine.Step(0.1); // 2 s: a, b, c, a, (b)
    ASSERT_GE(seen.size(), 4u);
    EXPECT_GT(seen[0].r, 200); // a.jpg (lossy)
    EXPECT_EQ(seen[1].g, 255);
    EXPECT_EQ(seen[2].b, 255);
    EXPECT_GT(seen[3].r, 200);
}

TEST_F(CameraTest, WhatCannotBeACameraSaysWhy) {
    // A missing file opens nothing; the feed says "no camera".
    EXPECT_EQ(plat::OpenCamera((dir / "missing.mp4").string()), nullptr);
    feed->Open(nullptr);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "no camera");

    struct Case {
        std::string path;
        std::string problemHas;
    };
    std::ofstream(dir / "garbage.mp4") << "this is not a video";
    std::ofstream(dir / "broken.png") << "not a png";
    fs::create_directories(dir / "empty");
    for (const Case& c : std::vector<Case>{{(dir / "garbage.mp4").string(), "garbage.mp4"},
                                           {(dir / "broken.png").string(), "broken.png"},
                                           {(dir / "empty").string(), "no pictures"},
                                           // a device node that cannot capture
                                           {"/dev/null", "/dev/null"}}) {
        SCOPED_TRACE(c.path);
        failures.clear();
        seen.clear();
        feed->Open(plat::OpenCamera(c.path));
        ASSERT_TRUE(feed->IsOpen());
        ASSERT_TRUE(StepUntil([&] { return !failures.empty(); }));
        EXPECT_NE(failures[0].find(c.problemHas), std::string::npos) << failures[0];
        EXPECT_TRUE(seen.empty());
        EXPECT_FALSE(feed->IsRunning());
        engine.Step(0.1);
        EXPECT_EQ(failures.size(), 1u) << "a failure is told once";
    }
}

TEST_F(CameraTest, TheStandInIsTheDefaultCamera) {
    std::string still = WritePicture("still.png", 1, 2, 3);
    plat::SetCameraStandIn(still);
    auto camera = plat::OpenDefaultCamera();
    plat::SetCameraStandIn("");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetKind(), plat::CameraSource::Kind::Pictures);
    EXPECT_NE(camera->Describe().find("still.png"), std::string::npos);
}

} // namespace
