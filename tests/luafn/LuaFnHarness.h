// The MainUI scene headless on the manual clock, with a one-character story for the game's Lua
// functions and sequencer commands:
//
//   conversation 10 "Amy": 1 Amy's line → replies 2 (always) and 3 (only when Variable["flag"]),
//   conversation 11 "Bob": never delivered (its only line waits for Variable["never"]).
//
// The story starts in the first frame, which delivers Amy's line 1 at the start time; nothing
// else is delivered without the player.
#pragma once

#include "app/scene/MainUIScene.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/dialogue/runner/ConversationRunner.h"
#include "platform/dialogue/sequencer/Sequencer.h"
#include "platform/time/Clock.h"

#include <memory>
#include <string>

namespace ghostline {
class DialogDataManager;
class FunctionsManager;
} // namespace ghostline

namespace ghostline::testing {

class LuaFnHarness {
public:
    static constexpr double kFrame = 0.1;
    static inline const plat::DateTime kStart = plat::DateTime::FromFields(2026, 12, 24, 10);

    LuaFnHarness();
    ~LuaFnHarness();

    // Frames of `frame` seconds (game and real) for `seconds`, the manual clock moving along.
    void Run(double seconds, double frame = kFrame);
    void Frame(double frame = kFrame) { Run(frame, frame); }

    plat::Engine& Engine() { return *engine; }
    MainUI& Ui() { return *ui; }
    plat::ManualClock& Clock() { return *clock; }
    plat::LuaEnvironment& Lua();
    plat::Sequencer& Sequencer();
    plat::ConversationRunner& Runner();
    DialogDataManager& Store();
    FunctionsManager& Story();

    // Plays a sequence on the dialogue system's sequencer; *ended turns true at its end.
    void Play(const std::string& sequence, std::shared_ptr<bool> ended);
    // A Lua expression's value, or its error text with ok false.
    plat::LuaScriptResult Eval(const std::string& expression);

private:
    std::string dir;
    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    std::unique_ptr<GameContent> content;
    std::unique_ptr<plat::Engine> engine;
    std::unique_ptr<MainUI> ui;
};

} // namespace ghostline::testing
