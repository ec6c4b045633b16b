// The memories page and a full-page video with its subtitles in a real window under Xvfb and
// Mesa: the covers with a lock, then the first memory playing turned on its side with a
// subtitle line. GHOSTLINE_PHONE_SHOTS names the folder that keeps the captures.
#include "PhoneShapedWindowTest.h"
#include "WindowShots.h"

#include "media/SubtitleDisplayer.h"
#include "media/SubtitleFileManager.h"
#include "phone/MemoryPageCtrler.h"
#include "phone/MemoryPageView.h"
#include "phone/MemoryVideoCtrler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

using ghostline::testing::ShotPath;

int Brightness(const plat::Image& img, plat::Vec2 p) {
    // Sum of the channels at a pixel.
    const uint8_t* px = img.Pixel(int(p.x), int(p.y));
    return px[0] + px[1] + px[2];
}

using MemoriesWindow = testsupport::PhoneShapedWindowTest;

TEST_F(MemoriesWindow, CoversWithALockThenAVideoWithSubtitles) {
    plat::Paths::SetContentDir(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
    auto& loc = plat::Localization::Shared();
    loc.LoadFolder(plat::Paths::ContentDir() + "/localization");
    loc.SetCurrentLanguage("zh-TW");

    plat::Engine engine;
    auto& ui = engine.CreateObject("Canvas");
    auto& canvas = ui.AddComponent<plat::ui::Canvas>();
    canvas.SetScreenSize(window->Size(), window->PixelScale());
    auto& memories = engine.CreateObject("Memories").AddComponent<MemoryPageCtrler>();
    MemoryPageView view = BuildMemoryPage(canvas, canvas.Root(), memories);
    memories.memVideoData = {{"Memory01.png", "Memory01.mp4", nullptr, "Memory01"},
                             {"Memory02.png", "Memory02.mp4", [] { return false; }, "Memory02"},
                             {"Memory03.png", "Memory03.mp4", nullptr, "Memory03"}};
    memories.Init();
    FunctionsManager::Instance().hooks.playFullPageVideo =
        [&](const std::string& url, int bg, StoryHooks::Done onEnd, bool cannotBeStopped,
            int orientation) {
            memories.PrepareVideo(url, bg, std::move(onEnd), cannotBeStopped,
                                  VideoOrientation(orientation));
        };
    // The page shows the subtitles of the video it plays on its own two lines.
    ASSERT_TRUE(memories.subtitles && memories.subtitles->subtitleDisplayer);
    SubtitleDisplayer& displayer = *memories.subtitles->subtitleDisplayer;
    EXPECT_EQ(displayer.Text, view.subtitleLine);
    displayer.FadeTime = 0.2f;

    // In real time: the subtitles follow the game clock, the picture its decoder.
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(1.0 / 30);
            canvas.Tick(1.f / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    };
    auto draw = [&] {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(window->PollEvents());
            window->GetRenderer().BeginFrame(plat::Colour{0.08f, 0.08f, 0.1f, 1});
            canvas.Draw(window->GetRenderer());
            window->Present();
        }
        return window->GetRenderer().CaptureFrame();
    };
    auto screen = [&](plat::ui::Node& n) {
        plat::Vec2 p = canvas.CanvasToScreen(n.WorldRect().Center());
        return plat::Vec2{p.x * window->PixelScale(), p.y * window->PixelScale()};
    };

    step(3);
    auto covers = draw();
    ASSERT_TRUE(covers);
    ASSERT_EQ(memories.instances.size(), 3u);
    EXPECT_FALSE(memories.instances[0]->IsLocked());
    EXPECT_TRUE(memories.instances[1]->IsLocked());
    EXPECT_EQ(memories.instances[0]->label->GetText(), "舊校舍的夏天");
    // The lock's mark is drawn on the locked cover only.
    auto isLockGold = [&](MemoryVideoCtrler& cover) {
        const uint8_t* px = [&] {
            plat::Vec2 p = screen(*cover.lockUI->Find("Mark"));
            return covers->Pixel(int(p.x), int(p.y));
        }();
        return std::abs(px[0] - 220) + std::abs(px[1] - 200) + std::abs(px[2] - 120) < 30;
    };
    EXPECT_TRUE(isLockGold(*memories.instances[1]));
    EXPECT_FALSE(isLockGold(*memories.instances[0]));
    EXPECT_TRUE(plat::SaveImageFile(*covers, ShotPath("screen-memories.png")));

    // The first memory, from its cover: full page, landscape, with its subtitles.
    memories.instances[0]->btn->Press();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline &&
           !(memories.videoPlayer->IsPlaying() && displayer.CurrentLine() &&
             !displayer.CurrentLine()->GetText().empty())) {
        step(1);
        std::this_thread::yield();
    }
    ASSERT_TRUE(memories.videoPlayer->IsPlaying());
    EXPECT_GT(memories.videoPlayer->FramesShown(), 0u);
    ASSERT_TRUE(displayer.CurrentLine());
    EXPECT_EQ(displayer.CurrentLine()->GetText(), "那年夏天，我們第一次走進舊校舍。\r\n");
    step(8); // the line has faded in
    auto playing = draw();
    ASSERT_TRUE(playing);
    EXPECT_EQ(memories.videoPlayerImg->quarterTurns, 1);
    // The picture (colour bars) is drawn over the backdrop, and the subtitle line is ink.
    plat::Vec2 centre = screen(*memories.videoPlayerUICtrler->videoTexRect);
    EXPECT_GT(Brightness(*playing, centre), 60);
    EXPECT_TRUE(plat::SaveImageFile(*playing, ShotPath("screen-memory-video.png")));
    memories.bgBtn->Press();
    EXPECT_FALSE(memories.videoPlayer->IsPlaying());
    engine.Quit();
}

} // namespace
} // namespace ghostline
