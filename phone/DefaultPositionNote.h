// The note a player gets when the game stood them at the shipped default position because no
// position was given: where they stand and how to give their own (--location,
// --location-track). It waits until the story has begun (the first-run pages cover the
// message windows) and no other window is open, and opens once per save: the flag is set
// when the player closes it, so a window that replaced it unread lets it open next time.
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace ghostline {

class DialogDataManager;

class DefaultPositionNote : public plat::Component {
public:
    static constexpr const char* ShownKey = "DefaultPositionNoteShown";
    // The term under "WarningAndErrors/"; {0} is the position.
    static constexpr const char* MessageKey = "DefaultPositionNote";

    // The default position in use ("LAT,LNG"); empty: there is nothing to tell.
    std::string position;
    // The note waits for this store to have begun the story; none: it does not wait.
    DialogDataManager* store = nullptr;

    bool Shown() const { return shown; }

protected:
    void Update() override;

private:
    bool done = false;
    bool shown = false;
};

} // namespace ghostline
