// The app's window and its frame loop helper: a phone-shaped SDL window with an OpenGL
// context, or a headless stand-in with the same interface. Per frame the app does
//
//   if (!window->PollEvents()) quit;        // input for this frame, false once closed
//   window->GetRenderer().BeginFrame(bg);   // then draw
//   ...
//   window->Present();                      // ends the frame and shows it
//
// The window owns the renderer and the input state; Input::Current() is its input while it
// lives.
#pragma once

#include "platform/input/Input.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <string>

namespace plat {

struct WindowOptions {
    std::string title = "Ghostline";
    int width = 405; // logical size (points)
    int height = 720;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool hidden = false;   // created but not shown (tests, captures)
    bool headless = false; // no window at all: Create answers the headless stand-in
};

class Window {
public:
    // An SDL window with an OpenGL 3.3 core context, or the headless stand-in when
    // options.headless. Null (and an error line) when no window can be made (no display,
    // no GL 3.3).
    static std::unique_ptr<Window> Create(const WindowOptions& options);
    static std::unique_ptr<Window> CreateHeadless(const WindowOptions& options = {});

    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual bool IsHeadless() const = 0;
    // Starts the input frame and reads every pending event into it. False once the user has
    // closed the window (or Input::RequestQuit was called).
    virtual bool PollEvents() = 0;
    // Ends the renderer's frame if it is still open and shows it.
    virtual void Present() = 0;

    virtual Renderer& GetRenderer() = 0;
    Input& GetInput() { return input; }
    // Logical size, and device pixels per logical unit.
    virtual Vec2 Size() const = 0;
    virtual float PixelScale() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // Switches between the window and the whole screen; false where there is no screen.
    virtual bool ToggleFullscreen() { return false; }
    // Waits until the display server has done what the window asked of it (the last frame
    // shown): before the process ends without closing the window, so that the server's work
    // is not left to run on beside whatever comes next.
    virtual void WaitForDisplay() {}

    // Writes the frame last drawn (after Present or EndFrame) to a PNG file; false and an
    // error line when there is nothing to capture (headless) or the file cannot be written.
    bool CaptureToPng(const std::string& path);

protected:
    Window() = default;
    Input input;
};

} // namespace plat
