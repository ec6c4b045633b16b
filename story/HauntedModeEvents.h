// What black-screen and hunted modes announce to the phone: the glitch over the screen, the
// dark full-screen picture, the countdown display, the target on the map and the home page's
// eye button. The story functions raise these; the pages (and the map) listen, and read the
// current state when they are built after a change.
#pragma once

#include "platform/core/Event.h"
#include "services/LocInfo.h"

namespace ghostline {

struct HauntedScreenState {
    bool glitch = false;     // the glitch effect over the whole screen
    bool background = false; // the full-screen picture (hauntedModeBG)
    bool countdown = false;  // the hunted-mode countdown display
};

struct HauntedModeEvents {
    plat::Event<bool> glitchChanged;
    plat::Event<bool> backgroundChanged;
    plat::Event<bool> countdownShown;
    // The map is to show, centred on the player without animation, with the target's pin
    // (the hunted-mode picture when hunted).
    plat::Event<const LocInfo& /*player*/, const LocInfo& /*target*/, bool /*hunted*/> targetShown;
    // The target's pin is to go and the map to hide.
    plat::Event<> targetRemoved;
    // Black-screen mode has ended: the home page shows its eye button again.
    plat::Event<> eyeButtonShown;
};

} // namespace ghostline
