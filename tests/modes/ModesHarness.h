// The MainUI scene headless on the manual clock, for the story functions that reach into the
// world: a data folder that outlives a restart of the game, the location source of the test,
// and a recorder of what the story shows and sends.
#pragma once

#include "app/scene/MainUIScene.h"
#include "platform/time/Clock.h"

#include <memory>
#include <string>
#include <vector>

namespace ghostline {
class FunctionsManager;
}

namespace ghostline::testing {

class ModesHarness {
public:
    static constexpr double kFrame = 0.1;
    static inline const plat::DateTime kStart = plat::DateTime::FromFields(2026, 12, 24, 10);

    ModesHarness();
    ~ModesHarness();

    // Quits the game (as the player closing it) and starts it again on the same data folder;
    // the clock is moved on by `closedSeconds` in between.
    void Restart(double closedSeconds = 0);
    void Run(double seconds, double frame = kFrame);
    void Frame() { Run(kFrame); }
    // Frames with a short real pause each, until `done` holds or the real time runs out (for
    // answers of loopback servers).
    bool Pump(const std::function<bool()>& done, double realSeconds = 5);

    plat::ManualClock& Clock() { return *clock; }
    FunctionsManager& Story();
    plat::DynValue Variable(const std::string& name);
    void SetVariable(const std::string& name, const plat::DynValue& value);
    MainUI& Ui() { return *ui; }
    plat::Engine& Engine() { return *engine; }

    // What the story showed and sent, since the last start.
    std::vector<std::string> messages;          // message keys of the story's windows
    std::vector<std::string> sequencerMessages; // "TimePicked", ...
    std::vector<bool> warnings;                 // haunted-mode warnings: hunted or not
    // Whether message windows close at once (the player taps them away at once).
    bool closeWindows = true;
    std::vector<std::function<void()>> openWindows;

private:
    void Start();
    std::string dir;
    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    std::unique_ptr<GameContent> content;
    std::unique_ptr<plat::Engine> engine;
    std::unique_ptr<MainUI> ui;
};

} // namespace ghostline::testing
