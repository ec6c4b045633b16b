// The frame loop that drives an Engine: windowed (real time, events from the window) or
// headless (a fixed frame time, as fast as asked).
#pragma once

#include "platform/engine/Engine.h"

#include <cstdint>
#include <functional>

namespace plat {

// What the loop needs from a window; the headless host has none of it.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    // Handles pending events; false when the user asked to close the window.
    virtual bool PollEvents(Engine& engine) = 0;
    // Shows the frame just drawn.
    virtual void Present() = 0;
    virtual bool IsHeadless() const = 0;
};

struct LoopOptions {
    int64_t frames = -1;              // stop after this many frames; -1 runs until quit
    double fixedDeltaTime = 1 / 60.0; // headless frame time
    double maxDeltaTime = 0.25;       // a stalled windowed frame counts as at most this long
    double targetFps = 60;            // windowed pacing when the host does not wait for vsync
    // Called after each engine frame (drawing, screenshots, tools).
    std::function<void(Engine&)> afterFrame;
    // Called once the frames end, before the engine quits (and saves): work that may run
    // beside the quit starts here.
    std::function<void()> beforeQuit;
};

class AppLoop {
public:
    // Runs frames until quit, the window closes or `frames` ran; then quits the engine
    // (OnApplicationQuit on every component). Returns the process exit status.
    static int Run(Engine& engine, FrameHost& host, const LoopOptions& options);
    // SIGINT and SIGTERM ask the loop to quit cleanly, so that quitting saves.
    static void InstallSignalHandlers();
};

class HeadlessHost final : public FrameHost {
public:
    bool PollEvents(Engine&) override { return true; }
    void Present() override {}
    bool IsHeadless() const override { return true; }
};

} // namespace plat
