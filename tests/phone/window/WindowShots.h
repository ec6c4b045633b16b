// What the phone's window tests share: where they keep their captures (GHOSTLINE_PHONE_SHOTS
// when set, docs/ for the README's screenshots, else the test's temporary folder), a capture of
// what the canvases show, and a tap through the window system.
#pragma once

#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace ghostline::testing {

inline std::string ShotPath(const std::string& name) {
    const char* keep = std::getenv("GHOSTLINE_PHONE_SHOTS");
    std::string dir = keep && *keep ? keep : ::testing::TempDir();
    return dir + "/" + name;
}

// Draws every canvas into the window twice (the second frame is the settled one) and writes
// the frame as ShotPath(name).
inline void WriteShot(plat::Window& window, const std::string& name) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(window.PollEvents());
        window.GetRenderer().BeginFrame(plat::Colour{0, 0, 0, 1});
        plat::ui::Canvas::DrawAll(window.GetRenderer());
        window.Present();
    }
    auto frame = window.GetRenderer().CaptureFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(plat::WritePng(*frame, ShotPath(name)));
}

// A left-button tap on the centre of `node` as the window system delivers it: the press and
// the release as SDL events, each followed by `frame` (one frame of the test's game loop).
inline void TapThroughWindow(plat::ui::Canvas& canvas, plat::ui::Node& node,
                             const std::function<void()>& frame) {
    canvas.EnsureLayout();
    plat::Vec2 at = canvas.CanvasToScreen(node.WorldRect().Center());
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(at.x);
        e.button.y = int(at.y);
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        frame();
    }
}

} // namespace ghostline::testing
