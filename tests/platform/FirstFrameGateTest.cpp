// The first-frame gate: work waits only while it is armed and not yet opened, and the frame
// loop opens it after its first frame, or at its end when it drew none; and what the loop
// runs once its frames end.
#include "platform/app/FirstFrameGate.h"
#include "platform/app/AppLoop.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

namespace gate = plat::FirstFrameGate;

// A headless host that notes, at each present, whether the gate was still closed.
struct GateWatchingHost : plat::FrameHost {
    std::vector<bool> closedAtPresent;
    bool PollEvents(plat::Engine&) override { return true; }
    void Present() override { closedAtPresent.push_back(!gate::Wait(0)); }
    bool IsHeadless() const override { return true; }
};

struct FirstFrameGateTest : ::testing::Test {
    ~FirstFrameGateTest() override { gate::Disarm(); }
};

TEST_F(FirstFrameGateTest, OnlyAnArmedGateHoldsWorkUntilItOpens) {
    EXPECT_TRUE(gate::Wait(0)); // unarmed
    gate::Arm();
    EXPECT_FALSE(gate::Wait(0.01));
    bool passed = false;
    std::thread waiter([&] { passed = gate::Wait(30); });
    gate::Open();
    waiter.join();
    EXPECT_TRUE(passed);
    EXPECT_TRUE(gate::Wait(0));
    EXPECT_TRUE(gate::Armed());
}

TEST_F(FirstFrameGateTest, TheLoopOpensItOnceTheFirstFrameIsPresented) {
    struct Case {
        int64_t frames;
        std::vector<bool> closedAtPresent;
    } cases[] = {{3, {true, false, false}}, {0, {}}};
    for (const Case& c : cases) {
        gate::Arm();
        plat::Engine engine;
        GateWatchingHost host;
        plat::LoopOptions loop;
        loop.frames = c.frames;
        plat::AppLoop::Run(engine, host, loop);
        EXPECT_EQ(host.closedAtPresent, c.closedAtPresent) << c.frames << " frames";
        EXPECT_TRUE(gate::Wait(0)) << c.frames << " frames";
    }
}

// Work begun before the quit (the local services' end) runs beside the quit's save, so it is
// called once, after the last frame and before any component quits.
TEST_F(FirstFrameGateTest, BeforeQuitRunsOnceAfterTheLastFrameAndBeforeTheComponentsQuit) {
    std::vector<std::string> events;
    struct Recorder : plat::Component {
        std::vector<std::string>* events = nullptr;
        void OnApplicationQuit() override { events->push_back("component quits"); }
    };
    plat::Engine engine;
    engine.CreateObject("Recorder").AddComponent<Recorder>().events = &events;
    GateWatchingHost host;
    plat::LoopOptions loop;
    loop.frames = 2;
    loop.afterFrame = [&](plat::Engine&) { events.push_back("frame"); };
    loop.beforeQuit = [&] { events.push_back("before quit"); };
    plat::AppLoop::Run(engine, host, loop);
    EXPECT_EQ(events,
              (std::vector<std::string>{"frame", "frame", "before quit", "component quits"}));
}

} // namespace
