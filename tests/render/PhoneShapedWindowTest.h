// The fixture of the tests that play in a real window: a display (see XvfbDisplay) and a
// hidden window the phone's shape, made before the test's body runs; a machine without Xvfb
// skips the test. DataDir() is a folder of the test's own, empty when first asked for and
// removed after the test.
#pragma once

#include "XvfbDisplay.h"

#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace testsupport {

class PhoneShapedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<XvfbDisplay>();
        if (display->XvfbMissing())
            GTEST_SKIP() << display->Problem();
        ASSERT_TRUE(display->Ready()) << display->Problem();
        window = plat::Window::Create(
            plat::WindowOptions{.width = 540, .height = 960, .vsync = false, .hidden = true});
        ASSERT_TRUE(window) << "no window on the display";
    }

    void TearDown() override {
        window.reset(); // before its display goes
        if (!dataDir.empty())
            std::filesystem::remove_all(dataDir);
    }

    const std::filesystem::path& DataDir() {
        if (dataDir.empty()) {
            const ::testing::TestInfo* test =
                ::testing::UnitTest::GetInstance()->current_test_info();
            dataDir = std::filesystem::temp_directory_path() /
                      ("ghostline-" + std::string(test->test_suite_name()) + "-" +
                       std::to_string(::getpid()));
            std::filesystem::remove_all(dataDir);
        }
        return dataDir;
    }

    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<plat::Window> window; // moved out by a test that hands it to its host
    std::filesystem::path dataDir;
};

} // namespace testsupport
