// The "MainUI" scene: the managers of the story and the phone's pages, wired together. The
// game binary, the story simulator and the tests all build it here.
#pragma once

#include "app/scene/GameContent.h"
#include "platform/dialogue/runner/DialoguePanels.h"
#include "platform/engine/Engine.h"

#include <memory>

namespace ghostline {

class DialogDataManager;
class DialogUICtrler;
class MessagerUISubtitlePanel;
class CustomMenuPanel;
class FriendListUICtrler;
class NotificationListCtrler;
class ForumUICtrler;
class PostEntryCtrler;
class UISoundEffectManager;
class SimpleDialogSystemTrigger;

// What the scene holds, for the code that drives it (the simulator, tests, the window).
struct MainUI {
    DialogDataManager* store = nullptr;
    SimpleDialogSystemTrigger* trigger = nullptr;
    FriendListUICtrler* friendList = nullptr;
    NotificationListCtrler* notifications = nullptr;
    ForumUICtrler* forum = nullptr;
    DialogUICtrler* messager = nullptr;
    DialogUICtrler* postThread = nullptr;
    CustomMenuPanel* messagerMenu = nullptr;
    CustomMenuPanel* postMenu = nullptr;
    UISoundEffectManager* sounds = nullptr;

    // Panels and window overrides live as long as the scene.
    std::unique_ptr<MessagerUISubtitlePanel> messagerNPCPanel, messagerPCPanel, postNPCPanel;
    std::unique_ptr<CustomMenuPanel> messagerMenuPanel, postMenuPanel;
    std::unique_ptr<PostEntryCtrler> postHead;
    plat::DialogueUI messagerUI, postUI;

    MainUI();
    ~MainUI();
};

struct MainUIOptions {
    std::string dataDir;    // the save cache's folder; empty: the data folder
    bool startStory = true; // start the dialogue store once the scene is up
};

// Builds the scene into the active scene of `engine`, taking the content's database and
// characters. The returned record is owned by the caller and must outlive the scene.
std::unique_ptr<MainUI> BuildMainUI(plat::Engine& engine, GameContent& content,
                                    const MainUIOptions& options = {});

} // namespace ghostline
