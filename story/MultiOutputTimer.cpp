/*
 * Shows a time as minutes and seconds in two texts and counts it down in real time. SetTime writes
 * both texts, while a running countdown rewrites only the dynamic one, so the static one keeps its
 * time until the end sets both to 00:00.
 */
#include "story/MultiOutputTimer.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>

namespace ghostline {

namespace {

struct MinSec {
    int min, sec;
};

MinSec Split(float durationInSecs) {
    // Fractions of a second are cut off, not rounded: 125.9 gives 2 minutes and 5 seconds.
    float minutes = std::floor(durationInSecs / 60);
    return {int(minutes), int(durationInSecs - minutes * 60)};
}

} // namespace

std::string MultiOutputTimer::Format(int min, int sec) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", min, sec);
    return text;
}

void MultiOutputTimer::SetTime(float durationInSecs) {
    MinSec t = Split(durationInSecs);
    SetTime(t.min, t.sec);
}

void MultiOutputTimer::SetTime(int min, int sec) {
    dynamicText = staticText = Format(min, sec);
    if (dynamicTimerTxt)
        dynamicTimerTxt->SetText(dynamicText);
    if (staticTimerTxt)
        staticTimerTxt->SetText(staticText);
}

void MultiOutputTimer::WriteDynamic(float seconds) {
    MinSec t = Split(seconds);
    dynamicText = Format(t.min, t.sec);
    if (dynamicTimerTxt)
        dynamicTimerTxt->SetText(dynamicText);
}

plat::Routine MultiOutputTimer::CountDown(float durationInSecs, std::function<void()> cb) {
    plat::Scheduler& routines = GetEngine().Routines();
    const double start = routines.RealTime();
    while (true) {
        // Whole milliseconds: frame times summed in floating point would otherwise show a
        // second too few right at a step.
        double elapsed = std::round((routines.RealTime() - start) * 1000) / 1000;
        // Elapsed time is measured from the start, so late wake-ups do not add up. A duration of
        // zero or less ends here at once, with 00:00 and the callback.
        if (elapsed >= durationInSecs)
            break;
        WriteDynamic(float(durationInSecs - elapsed));
        co_await plat::WaitForSecondsRealtime(1);
    }
    SetTime(0, 0);
    if (cb)
        cb();
}

void MultiOutputTimer::StartCountingDown(float durationInSecs, std::function<void()> cb) {
    // Stops the earlier countdown first, so two never write the same text; the callback of the
    // stopped one is not called.
    StopAllRoutines();
    countdown = StartRoutine(CountDown(durationInSecs, std::move(cb)));
}

void MultiOutputTimer::KillTimer() {
    StopAllRoutines();
}

void MultiOutputTimer::CountDownTest() {
    SetTime(60);
    StartCountingDown(60, [] {});
}

bool MultiOutputTimer::IsCounting() const {
    return countdown.IsRunning();
}

} // namespace ghostline
