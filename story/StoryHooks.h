// What the story functions reach outside their own library: the dialogue variables, the place
// check of the backend, and the pages that show modes, videos and messages. The story library
// sits below the dialogue system, the services and the phone in the build, so the scene
// connects these (narrative/sequencer/StoryFunctionHooks.h). Each hook says what happens while
// it is empty, so that a story still runs headless with parts of the phone not built.
#pragma once

#include "platform/core/DynValue.h"
#include "services/BackendConfig.h"
#include "services/BackendRecords.h"

#include <functional>
#include <string>

namespace ghostline {

struct StoryHooks {
    using Done = std::function<void()>;
    using PlaceAnswer = std::function<void(const CheckTypeResponse&)>;

    // Dialogue variables (the Lua table `Variable`). Empty: writes are dropped, reads are nil.
    std::function<void(const std::string& name, const plat::DynValue& value)> setVariable;
    std::function<plat::DynValue(const std::string& name)> getVariable;

    // Whether the player stands at a place of a type: a location-gated backend type check. It
    // calls back with the answer, or never (after the location or network error message).
    // Empty: it never calls back (logged).
    std::function<void(PlaceType type, PlaceAnswer answer)> checkPlace;

    // The phone's side of black-screen mode: the warning, the glitch, the target and its watch,
    // the map and the background picture. Calls `done` once the mode is fully set up (target
    // shown) or fully ended, and never when the set-up fails. Empty: done at once.
    std::function<void(bool enable, bool hunted, Done done)> blackScreenMode;
    // The hunted-mode countdown display and timer: started when enabling, stopped when
    // disabling. Empty: no countdown.
    std::function<void(bool enable)> huntedCountdown;

    // Plays a video over the whole screen (the memories page) and calls onEnd when it ends.
    // Empty: logged, and the video counts as played at once.
    std::function<void(const std::string& url, int backgroundColorIndex, Done onEnd,
                       bool cannotBeStopped, int orientation)>
        playFullPageVideo;
    // Shows the bad-end page. Empty: logged.
    std::function<void()> showBadEndPage;
    // A message window by message and title key; onClose runs when the player closes it.
    // Empty: logged, and it counts as closed at once.
    std::function<void(const std::string& messageKey, const std::string& titleKey, Done onClose)>
        showMessage;
    // Resets the game (the dialogue store's reset). Empty: logged.
    std::function<void()> resetGame;
    // Sends a sequencer message that waiting conversations go on upon ("PhotoPicked",
    // "SchoolOptSet", ...). Empty: logged.
    std::function<void(const std::string& message)> sendSequencerMessage;
    // A message window with a text of its own (already in the player's language). Empty:
    // logged.
    std::function<void(const std::string& text)> showText;
};

} // namespace ghostline
