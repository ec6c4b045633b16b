// What the story functions reach outside their own library: the dialogue variables, the place
// check of the backend, and the pages that show modes, videos and messages. The story library
// sits below the dialogue system and the phone in the build, so the scene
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
    // A message to the sequences waiting for it ("TimePicked", "PhotoPicked", "SchoolOptSet",
    // ...). Empty: logged.
    std::function<void(const std::string& message)> sendSequencerMessage;

    // Whether the player stands at a place of a type: a location-gated backend type check. It
    // calls back with the answer, or never (after the location or network error message).
    // Empty: it never calls back (logged).
    std::function<void(PlaceType type, PlaceAnswer answer)> checkPlace;

    // The haunted-mode warning window (the hunted text when hunted); onClose runs when the
    // player closes it. Empty: logged, and it counts as closed at once.
    std::function<void(bool hunted, Done onClose)> showHauntedModeMsg;
    // A yes/no question by message key; the answer is 0 for yes, 1 for no. Empty: logged, and
    // it counts as answered no.
    std::function<void(const std::string& messageKey, std::function<void(int)> answer)> showYesNo;
    // Saves the dialogue data now (the store's save). Empty: logged.
    std::function<void()> saveDialogData;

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
    // Takes the player into the 3D school (behind its loading overlay). Empty: the scene
    // "MainGame" is loaded directly, when there is one.
    std::function<void()> enterMetaSchool;
    // Resets the game (the dialogue store's reset). Empty: logged.
    std::function<void()> resetGame;
    // A message window with a text of its own (already in the player's language). Empty:
    // logged.
    std::function<void(const std::string& text)> showText;
};

} // namespace ghostline
