// A minutes:seconds countdown shown in two texts: the dynamic one follows the countdown, the
// static one shows only what SetTime writes (the full time, then 00:00 at the end). It runs in
// real time (not slowed by the game's time scale), once a second, and calls back when the
// time is up. At most one countdown runs per timer.
#pragma once

#include "platform/engine/Component.h"

#include <functional>
#include <string>

namespace plat::ui {
class Text;
}

namespace ghostline {

class MultiOutputTimer : public plat::Component {
public:
    // Set by the scene; either may be absent.
    plat::ui::Text* dynamicTimerTxt = nullptr;
    plat::ui::Text* staticTimerTxt = nullptr;

    // minutes = floor(duration / 60), seconds the rest truncated; writes both texts.
    void SetTime(float durationInSecs);
    // "{0:00}:{1:00}" into both texts.
    void SetTime(int min, int sec);
    // Replaces any countdown of this timer; cb (may be empty) runs once when the time is up.
    void StartCountingDown(float durationInSecs, std::function<void()> cb);
    // Stops the countdown: the texts keep their last value and the callback never runs.
    void KillTimer();
    // A 60 s countdown with an empty callback, for trying the display out.
    void CountDownTest();

    bool IsCounting() const;
    // What the texts show (also without texts, for the pages' and the tests' reading).
    const std::string& DynamicText() const { return dynamicText; }
    const std::string& StaticText() const { return staticText; }

    static std::string Format(int min, int sec);

private:
    plat::Routine CountDown(float durationInSecs, std::function<void()> cb);
    void WriteDynamic(float seconds);
    std::string dynamicText, staticText;
    plat::RoutineHandle countdown;
};

} // namespace ghostline
