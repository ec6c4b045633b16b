/*
 * Passes both frame times, scaled and unscaled, from the engine clock to the sequencer.
 */
#include "platform/dialogue/sequencer/SequencerComponent.h"

#include "platform/engine/Engine.h"

namespace plat {

void SequencerComponent::Update() {
    const FrameTime& time = GetEngine().Time();
    sequencer.Update(time.deltaTime, time.unscaledDeltaTime);
}

} // namespace plat
