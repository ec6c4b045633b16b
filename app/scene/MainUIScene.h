// The "MainUI" scene: the managers of the story and the phone's pages, wired together. The
// game binary, the story simulator and the tests all build it here; what it holds for them
// is the pages' record (phone/PhonePages.h).
#pragma once

#include "app/scene/GameContent.h"
#include "phone/PhonePages.h"
#include "platform/engine/Engine.h"

#include <memory>

namespace ghostline {

struct MainUIOptions {
    std::string dataDir;    // the save cache's folder; empty: the data folder
    bool startStory = true; // start the dialogue store once the scene is up
    // A new player meets the first-run pages (the story starts after them); otherwise the
    // player counts as registered and the story starts at once (app/scene/FirstRunScene.h).
    bool firstRun = false;
    // The page sequence is connected (implied by firstRun): a game reset then leads through
    // registration and the quiz again before the story restarts.
    bool pageSequence = false;
};

// Builds the scene into the active scene of `engine`, taking the content's database and
// characters. The returned record is owned by the caller and must outlive the scene.
std::unique_ptr<MainUI> BuildMainUI(plat::Engine& engine, GameContent& content,
                                    const MainUIOptions& options = {});

} // namespace ghostline
