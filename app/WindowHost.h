// The frame loop's windowed host: a phone-shaped window whose canvases are drawn every frame.
#pragma once

#include "platform/app/AppLoop.h"
#include "platform/render/Window.h"

#include <functional>
#include <memory>

namespace ghostline {

class WindowHost final : public plat::FrameHost {
public:
    explicit WindowHost(std::unique_ptr<plat::Window> window) : window(std::move(window)) {}

    // Events, the app's pause and resume, and pointer input to every canvas of the scene.
    bool PollEvents(plat::Engine& engine) override;
    void Present() override;
    bool IsHeadless() const override { return window->IsHeadless(); }

    // Draws every active canvas of the engine's scenes.
    void Draw(plat::Engine& engine);
    plat::Window& GetWindow() { return *window; }
    // Called with the window's input before each frame's events reach the canvases, with the
    // last frame's length (a replayed sensor feeds its readings here).
    std::function<void(plat::Input&, double dtSeconds)> beforeFrame;

private:
    std::unique_ptr<plat::Window> window;
    // The screen drawn into while a screen effect is in force (ScreenEffects).
    plat::RenderTargetId screenTarget;
    plat::Vec2 screenTargetSize;
};

} // namespace ghostline
