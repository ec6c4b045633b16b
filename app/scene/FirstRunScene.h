// How the MainUI scene begins: a new player meets the first-run pages (welcome, permissions,
// registration, quiz); otherwise the player counts as registered (a default name and portrait,
// the first-run pages done) and the story begins at once.
#pragma once

namespace plat {
class GameObject;
}

namespace ghostline {

struct MainUI;
struct MainUIOptions;
class DialogDataManager;

// Adds the first-run pages to `phone`, connects the start-up and the page sequence as the
// options ask, and starts the story when the player is registered.
void SetUpFirstRun(plat::GameObject& phone, MainUI& ui, DialogDataManager& store,
                   const MainUIOptions& options);
// Makes the player registered as far as they are not: the player actor's name in the current
// language, the content's player portrait, the first-run pages done.
void RegisterDefaultPlayer();

} // namespace ghostline
