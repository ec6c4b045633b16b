// The phone's pages of the MainUI scene, as one record, and their subscriptions to the
// dialogue store. The scene builds the pages (app/scene/MainUIScene.h); the screen
// (MainUIView) gives them nodes; the code that drives the scene (the simulator, tests, the
// window) reaches them here.
#pragma once

#include "platform/dialogue/runner/DialoguePanels.h"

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
class SettingUICtrler;
class HomePageCtrler;
class MemoryPageCtrler;
class RegisterPageCtrler;
class QuizPageCtrler;
class NativePagesHost;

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
    SettingUICtrler* settings = nullptr;
    HomePageCtrler* home = nullptr;
    MemoryPageCtrler* memories = nullptr;
    RegisterPageCtrler* registration = nullptr;
    QuizPageCtrler* quiz = nullptr;
    // The gallery, camera, crop view and date pickers (phone/native/NativePages.h).
    NativePagesHost* nativePages = nullptr;

    // Panels and window overrides live as long as the scene.
    std::unique_ptr<MessagerUISubtitlePanel> messagerNPCPanel, messagerPCPanel, postNPCPanel;
    std::unique_ptr<CustomMenuPanel> messagerMenuPanel, postMenuPanel;
    std::unique_ptr<PostEntryCtrler> postHead;
    plat::DialogueUI messagerUI, postUI;

    MainUI();
    ~MainUI();
};

// Subscribes the pages of `ui` (those it has) to what `store` announces. The pages live as
// long as the store (both belong to the scene), so the subscriptions are never taken back.
void ConnectPages(MainUI& ui, DialogDataManager& store);

} // namespace ghostline
