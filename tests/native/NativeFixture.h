// The native-service pages on a headless engine, installed in NativeServices::Shared() as the
// scene installs them, with a scratch folder of the test's own.
#pragma once

#include "phone/native/NativePages.h"
#include "platform/engine/Engine.h"
#include "platform/image/Image.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"
#include "services/NativeServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace ghostline::nativetest {

class NativeTest : public ::testing::Test {
protected:
    NativeTest() {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("native_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto& loc = plat::Localization::Shared();
        loc.LoadFolder(std::string(GHOSTLINE_SOURCE_DIR) + "/content/localization");
        loc.SetCurrentLanguage("zh-TW");
        host = &ConnectNativePages(engine);
        engine.Step(1.0 / 60);
        Layout();
    }
    ~NativeTest() override { std::filesystem::remove_all(dir); }

    NativeServices& Services() { return NativeServices::Shared(); }
    void Layout() { host->canvas->EnsureLayout(); }
    // A tap in the middle of a node, routed by the canvas as a player's tap is.
    void Tap(const plat::ui::Node& node) {
        Layout();
        host->canvas->ClickAt(node.WorldRect().Center());
    }
    // Frames until `done`, bounded by 20 s of wall time (a camera's worker thread).
    bool StepUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            engine.Step(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Layout();
        return true;
    }
    std::string WritePicture(const std::string& name, const plat::Image& image) {
        std::filesystem::create_directories((dir / name).parent_path());
        std::string path = (dir / name).string();
        EXPECT_TRUE(plat::SaveImageFile(image, path));
        return path;
    }
    static std::string Fixture(const std::string& name) {
        return std::string(GHOSTLINE_SOURCE_DIR) + "/tests/camera/fixtures/" + name;
    }

    std::filesystem::path dir;
    plat::Engine engine;
    NativePagesHost* host = nullptr;
};

} // namespace ghostline::nativetest
