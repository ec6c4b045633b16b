/*
 * Runs the engine frame by frame: each turn checks the reasons to stop, picks the frame time,
 * steps the engine, calls the after-frame hook and presents. A signal only sets a flag that is
 * read at the top of the next turn, so an interrupted run still passes through beforeQuit and
 * Quit.
 */
#include "platform/app/AppLoop.h"

#include "platform/app/FirstFrameGate.h"

#include "platform/time/Clock.h"

#include <atomic>
#include <csignal>
#include <thread>

namespace plat {

namespace {

std::atomic<bool> signalled{false};

extern "C" void OnSignal(int) {
    signalled = true;
}

} // namespace

void AppLoop::InstallSignalHandlers() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

int AppLoop::Run(Engine& engine, FrameHost& host, const LoopOptions& options) {
    const bool headless = host.IsHeadless();
    double last = MonotonicSeconds();
    for (int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (signalled || engine.QuitRequested() || !host.PollEvents(engine))
            break;
        double dt = options.fixedDeltaTime;
        if (!headless) {
            double now = MonotonicSeconds();
            // Time above the cap is dropped, not caught up later: a stall of 2 s steps the engine
            // by 0.25 s with the default options.
            dt = std::min(now - last, options.maxDeltaTime);
            last = now;
        }
        engine.Step(dt);
        if (options.afterFrame)
            options.afterFrame(engine);
        host.Present();
        if (frame == 0)
            FirstFrameGate::Open();
        if (!headless && options.targetFps > 0) {
            // Here last is the start of this frame, so at 60 fps a frame that took 10 ms sleeps
            // for about 6.7 ms.
            double spare = 1.0 / options.targetFps - (MonotonicSeconds() - last);
            if (spare > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(spare));
        }
    }
    FirstFrameGate::Open(); // a loop that ended before its first frame holds nothing back
    if (options.beforeQuit)
        options.beforeQuit();
    engine.Quit();
    return 0;
}

} // namespace plat
