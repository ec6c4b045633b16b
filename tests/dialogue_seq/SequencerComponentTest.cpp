#include "platform/dialogue/sequencer/SequencerComponent.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <memory>

using namespace plat;

namespace {

constexpr double kFrame = 1.0 / 60;

// Waits in real time, as a command must that keeps going while the game's time scale is 0.
class RealDelay : public SequencerCommand {
public:
    void Start(const SequencerParams& p) override { duration = p.GetDouble(0, 0); }
    void Update(double) override {
        elapsed += UnscaledDeltaTime();
        if (elapsed + 1e-9 >= duration)
            End();
    }

private:
    double duration = 0;
    double elapsed = 0;
};

struct Frames {
    Engine& engine;
    // Steps until the handle is no longer playing; the number of frames it took.
    int Until(Sequencer& s, SequenceHandle h, int limit = 1000) {
        int n = 0;
        while (s.IsPlaying(h) && n < limit) {
            engine.Step(kFrame);
            ++n;
        }
        return n;
    }
};

} // namespace

TEST(SequencerComponent, RunsOnTheEngineFrameWithScaledAndRealTime) {
    Engine engine;
    auto& host = engine.CreateObject("DialogueManager").AddComponent<SequencerComponent>();
    Sequencer& seq = host.Get();
    seq.RegisterCommand("RealDelay", [] { return std::make_unique<RealDelay>(); });
    Frames frames{engine};

    EXPECT_EQ(frames.Until(seq, seq.Play("Delay(0.5)", "scaled")), 30);

    engine.SetTimeScale(0.5); // game time runs at half speed
    EXPECT_EQ(frames.Until(seq, seq.Play("Delay(0.5)", "half")), 60);

    engine.SetTimeScale(0); // game time stands; real time does not
    SequenceHandle stuck = seq.Play("Delay(0.1)", "stopped clock");
    EXPECT_EQ(frames.Until(seq, seq.Play("RealDelay(0.25)", "real")), 15);
    EXPECT_TRUE(seq.IsPlaying(stuck));

    engine.SetTimeScale(1);
    host.SetEnabled(false); // a disabled host stands still
    for (int k = 0; k < 30; ++k)
        engine.Step(kFrame);
    EXPECT_TRUE(seq.IsPlaying(stuck));
    host.SetEnabled(true);
    EXPECT_EQ(frames.Until(seq, stuck), 6);
}
