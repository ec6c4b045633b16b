// A headless engine with one video player, stepped at a fixed frame time until something
// happens. The decoder runs on its own thread, so a wait is bounded by wall-clock time too
// (generous: it only stops a hung test, it measures nothing).
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/video/VideoPlayer.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace videotest {

inline std::string Fixture(const std::string& name) {
    return std::string(GHOSTLINE_TEST_DIR) + "/fixtures/" + name;
}

struct PlayerEvents {
    int prepared = 0;
    int started = 0;
    int ends = 0;
    int errors = 0;
    std::string lastError;
};

class VideoFixture {
public:
    explicit VideoFixture(double frameTime = 1.0 / 60) : frameTime(frameTime) {
        player = &engine.CreateObject("video").AddComponent<plat::VideoPlayer>();
        player->prepareCompleted.Subscribe([this](plat::VideoPlayer&) { ++events.prepared; });
        player->started.Subscribe([this](plat::VideoPlayer&) { ++events.started; });
        player->loopPointReached.Subscribe([this](plat::VideoPlayer&) { ++events.ends; });
        player->errorReceived.Subscribe([this](plat::VideoPlayer&, const std::string& why) {
            ++events.errors;
            events.lastError = why;
        });
    }

    // Steps until `done` holds (true) or 20 s of wall time have passed (false). `each` sees
    // every frame.
    bool StepUntil(const std::function<bool()>& done, const std::function<void()>& each = nullptr) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            engine.Step(frameTime);
            if (each)
                each();
            // Lets the worker run when the machine has few cores.
            std::this_thread::yield();
        }
        return true;
    }

    plat::Engine engine;
    plat::VideoPlayer* player = nullptr;
    PlayerEvents events;
    double frameTime;
};

} // namespace videotest
