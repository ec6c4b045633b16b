#include "narrative/sequencer/RandomDelayCommand.h"

#include <algorithm>
#include <random>

namespace ghostline {

namespace {

std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}

double DefaultRandom() {
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

} // namespace

void RandomDelayCommand::SetRandomSource(std::function<double()> source) {
    Source() = std::move(source);
}

void RandomDelayCommand::Start(const plat::SequencerParams& /*params*/) {
    double r = Source() ? Source()() : DefaultRandom();
    delay = DelayFor(std::clamp(r, 0.0, 1.0));
    elapsedRealTime = 0;
}

void RandomDelayCommand::Update(double /*deltaTime*/) {
    // Real time: the frame's unscaled seconds, which run on at any time scale.
    elapsedRealTime += UnscaledDeltaTime();
    if (elapsedRealTime > delay)
        End();
}

} // namespace ghostline
