// The start-up's connections below the pages: the app data's language, location and data
// deletion, and the page sequence's story start and reset half, onto the dialogue store and
// the location service.
#pragma once

namespace ghostline {

class AppDataManager;
class DialogDataManager;
class FunctionsManager;

// The app data's hooks that the store and the services answer.
void ConnectAppStart(AppDataManager& app);
// The page sequence's store side, and the "ShowPage" operation the game reset sends: with it
// a reset leads through the first-run pages again before the story restarts.
void ConnectPageSequence(FunctionsManager& story, DialogDataManager& store);

} // namespace ghostline
