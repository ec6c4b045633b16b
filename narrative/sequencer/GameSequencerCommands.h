// The game's own sequencer commands, beside the dialogue package's built-in ones:
//
//   IsAtPlace(period, placeType, boolVariable, nameVariable)   polls the place check
//   LatestTimeCompare(duration)   waits until the conversation's last line is that old
//   Log()                         "keep logging" every frame, never ends
//   MessagerShowNPCInsertMsgBox(steps)   typing animation in the newest chat bubble
//   PlayVideo(file, notTransparent, cannotBeStopped, portrait, delay, endAction)
//   SendToManager(operation, argument, -, broadcast)   an operation for the story functions
//   SetHauntedMode(enable, hunted)   black-screen or hunted mode, ends when the change is done
//   UpdateResponses(period)       re-evaluates the reply menu every period, never ends
//   RandomDelay()                 1.2 to 4.2 s of real time
//
// Timers of IsAtPlace, LatestTimeCompare and UpdateResponses add each frame's time and fire
// on the first frame they exceed their period, starting again from 0.
#pragma once

#include "platform/dialogue/sequencer/Sequencer.h"

namespace ghostline {

void RegisterGameSequencerCommands(plat::Sequencer& sequencer);

} // namespace ghostline
