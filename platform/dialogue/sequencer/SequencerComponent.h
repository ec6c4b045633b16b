// A scene component that owns a Sequencer and updates it once a frame from the engine's
// frame time (scaled and unscaled). While the component is disabled its sequences stand still;
// destroying it destroys the sequencer.
#pragma once

#include "platform/dialogue/sequencer/Sequencer.h"
#include "platform/engine/Component.h"

namespace plat {

class SequencerComponent : public Component {
public:
    Sequencer& Get() { return sequencer; }
    const Sequencer& Get() const { return sequencer; }

protected:
    void Update() override;

private:
    Sequencer sequencer;
};

} // namespace plat
