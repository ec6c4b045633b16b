/*
 * Fills a sequencer with the game's commands, pairing each name with a factory for its class. A
 * new command needs its header included here and a line in the registration function.
 */
#include "narrative/sequencer/GameSequencerCommands.h"

#include "narrative/sequencer/IsAtPlaceCommand.h"
#include "narrative/sequencer/LatestTimeCompareCommand.h"
#include "narrative/sequencer/LogCommand.h"
#include "narrative/sequencer/MessagerShowNPCInsertMsgBoxCommand.h"
#include "narrative/sequencer/PlayVideoCommand.h"
#include "narrative/sequencer/RandomDelayCommand.h"
#include "narrative/sequencer/SendToManagerCommand.h"
#include "narrative/sequencer/SetHauntedModeCommand.h"
#include "narrative/sequencer/UpdateResponsesCommand.h"

#include <memory>

namespace ghostline {

namespace {
// The factory builds a new T on each call, so timers and flags kept in a command are not shared
// between uses. T must be default-constructible.
template <class T> void Add(plat::Sequencer& sequencer, const char* name) {
    sequencer.RegisterCommand(name, [] { return std::make_unique<T>(); });
}
} // namespace

// The strings are the names the commands are registered under, so changing one affects the
// sequences that use it.
void RegisterGameSequencerCommands(plat::Sequencer& sequencer) {
    Add<IsAtPlaceCommand>(sequencer, "IsAtPlace");
    Add<LatestTimeCompareCommand>(sequencer, "LatestTimeCompare");
    Add<LogCommand>(sequencer, "Log");
    Add<MessagerShowNPCInsertMsgBoxCommand>(sequencer, "MessagerShowNPCInsertMsgBox");
    Add<PlayVideoCommand>(sequencer, "PlayVideo");
    Add<SendToManagerCommand>(sequencer, "SendToManager");
    Add<SetHauntedModeCommand>(sequencer, "SetHauntedMode");
    Add<UpdateResponsesCommand>(sequencer, "UpdateResponses");
    Add<RandomDelayCommand>(sequencer, "RandomDelay");
}

} // namespace ghostline
