/*
 * Checks when routines start, wait, resume and stop, by comparing the exact order of the strings
 * they leave behind. Coroutines append to the fixture's shared trace, the Host component owns
 * them, and Frames advances the engine by fixed steps. Starting a routine already runs it to its
 * first wait, so entries appear before any frame has passed. The tests then stop routines by
 * handle, tag or owner and look for entries that must be absent.
 */
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

struct Host : Component {};

struct SchedulerTest : ::testing::Test {
    Engine engine;
    // Initialised from engine, so engine must stay declared above it.
    Host& host = engine.CreateObject("host").AddComponent<Host>();
    std::vector<std::string> trace;

    // At the default step ten frames make one second, which the waits in the tests are chosen to
    // match.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i)
            engine.Step(dt);
    }
};

// Never finishes by itself, so it shows whether something else stopped it. The name is taken by
// value because the coroutine outlives the call, and a reference to a temporary string would
// dangle after the first wait.
Routine Ticker(std::vector<std::string>& trace, std::string name, double every) {
    for (int i = 0;; ++i) {
        trace.push_back(name + std::to_string(i));
        co_await WaitForSeconds(every);
    }
}

Routine Child(std::vector<std::string>& trace) {
    trace.push_back("child-start");
    co_await WaitFrames(2);
    trace.push_back("child-end");
}

Routine Parent(std::vector<std::string>& trace) {
    trace.push_back("parent-start");
    // Awaiting a routine runs it at once up to its own wait, and the parent goes on in the same
    // frame in which the child ends.
    co_await Child(trace);
    trace.push_back("parent-end");
}

} // namespace

TEST_F(SchedulerTest, RunsToFirstWaitAtOnceAndResumesInLaterFrames) {
    host.StartRoutine(Parent(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "child-start"}));
    Frames(1);
    EXPECT_EQ(trace.size(), 2u);
    Frames(1);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(SchedulerTest, TagReplaceStopsTheRunningOneAndDropKeepsIt) {
    host.StartRoutine("t", TagRule::Replace, Ticker(trace, "a", 1));
    host.StartRoutine("t", TagRule::Replace, Ticker(trace, "b", 1));
    // The arguments build the coroutine first, yet no "c0" appears in the trace: a dropped routine
    // never runs any of its body.
    RoutineHandle dropped = host.StartRoutine("t", TagRule::DropIfRunning, Ticker(trace, "c", 1));
    EXPECT_FALSE(dropped);
    Frames(10); // 1 s
    // "a0" was written before its replacement arrived. After that only b lives, and its one-second
    // wait ends within the ten frames, giving "b1".
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0", "b1"}));
    EXPECT_TRUE(engine.Routines().IsTagRunning("t"));
}

TEST_F(SchedulerTest, OwnerDisabledOrDestroyedCancelsWithoutRunningMoreCode) {
    auto& other = engine.CreateObject("other").AddComponent<Host>();
    host.StartRoutine(Ticker(trace, "h", 0.1));
    other.StartRoutine(Ticker(trace, "o", 0.1));
    host.SetEnabled(false);
    engine.Destroy(other.Owner());
    Frames(5);
    EXPECT_EQ(trace, (std::vector<std::string>{"h0", "o0"}));
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
    // An inactive owner cannot start routines at all.
    EXPECT_FALSE(host.StartRoutine(Ticker(trace, "x", 1)));
}

TEST_F(SchedulerTest, HandleStopsOneRoutineAndWaitRoutineResumesAfterIt) {
    RoutineHandle a = host.StartRoutine(Ticker(trace, "a", 0.1));
    auto waiter = [](std::vector<std::string>& t, RoutineHandle h) -> Routine {
        co_await WaitRoutine(h);
        t.push_back("after-a");
    };
    host.StartRoutine(waiter(trace, a));
    Frames(2);
    EXPECT_TRUE(a.IsRunning());
    a.Stop();
    EXPECT_FALSE(a.IsRunning());
    // Stopping the awaited routine counts as its end, so the waiter resumes in the next frame.
    Frames(1);
    EXPECT_EQ(trace.back(), "after-a");
}

TEST_F(SchedulerTest, ScaledWaitsStandStillAtTimeScaleZeroRealWaitsGoOn) {
    auto scaled = [](std::vector<std::string>& t) -> Routine {
        co_await WaitForSeconds(0.5);
        t.push_back("scaled");
    };
    auto real = [](std::vector<std::string>& t) -> Routine {
        co_await WaitForSecondsRealtime(0.5);
        t.push_back("real");
    };
    engine.SetTimeScale(0);
    host.StartRoutine(scaled(trace));
    host.StartRoutine(real(trace));
    // Two seconds of unscaled time pass, well over the 0.5 needed by the real-time wait, while the
    // scaled wait gains nothing.
    Frames(20);
    EXPECT_EQ(trace, (std::vector<std::string>{"real"}));
    engine.SetTimeScale(2);
    Frames(3); // 0.6 s scaled
    EXPECT_EQ(trace, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(SchedulerTest, RoutineStoppingItsOwnTagEndsAtItsNextWait) {
    auto self = [](std::vector<std::string>& t, Engine& e) -> Routine {
        t.push_back("before");
        // This runs inside the StartRoutine call, before the first wait, so the tag must already
        // be findable at that point.
        e.Routines().StopTag("self");
        co_await WaitFrames(1);
        t.push_back("never");
    };
    host.StartRoutine("self", TagRule::Replace, self(trace, engine));
    Frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"before"}));
    EXPECT_FALSE(engine.Routines().IsTagRunning("self"));
}

// A routine that starts many others (the task table grows) and stops one started after it,
// in the middle of a tick: the stopped one runs no more, the new ones run to their first wait
// at once and resume from the next frame, all in the order they started.
TEST_F(SchedulerTest, StartsAndStopsDuringATickKeepTheOrder) {
    constexpr int kStarted = 40;
    RoutineHandle later;
    // The coroutine reaches its captures through this lambda object, so the lambda must stay alive
    // until the routine has finished; a temporary would not do.
    auto starter = [&]() -> Routine {
        // Moves the rest of the body out of the StartRoutine call and into a frame's tick.
        co_await WaitFrames(1);
        for (int i = 0; i < kStarted; ++i)
            host.StartRoutine(Ticker(trace, "n" + std::to_string(i) + "-", 0.1));
        later.Stop();
        trace.push_back("starter-end");
    };
    host.StartRoutine(starter());
    // Assigned after starter has begun, which works because starter captures the handle by
    // reference and reads it only in the next frame.
    later = host.StartRoutine(Ticker(trace, "later", 0.1));
    // Drops the "later0" written at the start, leaving only what the ticks produce.
    trace.clear();
    std::vector<std::string> expected;
    for (int i = 0; i < kStarted; ++i)
        expected.push_back("n" + std::to_string(i) + "-0");
    expected.push_back("starter-end");
    // Without the stop, later would be due in this same frame and add "later1" after
    // "starter-end".
    Frames(1);
    EXPECT_EQ(trace, expected);
    for (int i = 0; i < kStarted; ++i)
        expected.push_back("n" + std::to_string(i) + "-1");
    Frames(1);
    EXPECT_EQ(trace, expected);
    // The starter has finished and later was stopped, so just the 40 tickers remain.
    EXPECT_EQ(engine.Routines().RunningCount(), size_t(kStarted));
}
