// The commands every sequencer knows: Delay, SendMessage, WaitForMessage, Continue, None.
#pragma once

namespace plat {

class Sequencer;

void RegisterBuiltinSequencerCommands(Sequencer& sequencer);

} // namespace plat
