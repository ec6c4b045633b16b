// The first-frame gate: work waits only while it is armed and not yet opened, and the frame
// loop opens it after its first frame, or at its end when it drew none.
#include "platform/app/FirstFrameGate.h"
#include "platform/app/AppLoop.h"

#include <gtest/gtest.h>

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

} // namespace
