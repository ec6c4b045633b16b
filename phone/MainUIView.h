// The phone screen on a canvas: a status bar, the friend list and the notification list as
// the pages of a tab bar, the private-message chat page (and the post thread) with a back
// control and the reply menu, and the message windows over everything. Building it gives the
// MainUI scene's page controllers their nodes; the controllers keep them up to date.
#pragma once

#include "phone/MemoryPageView.h"
#include "platform/ui/Canvas.h"

#include <memory>
#include <string>

namespace plat::ui {
class Node;
class Text;
class ScrollRect;
class UIElement;
class UIButton;
class PagedScrollView;
} // namespace plat::ui

namespace ghostline {

struct MainUI;
class DialogWindowCtrler;
class FullImageViewer;
class PaginationCtrler;
class CustomResponseButtonCtrler;
struct HomeView;

struct ChatPageView {
    plat::ui::Node* page = nullptr;
    plat::ui::UIElement* element = nullptr;
    plat::ui::ScrollRect* scroll = nullptr;
    plat::ui::Node* messageArea = nullptr;
    plat::ui::UIButton* backButton = nullptr;
    plat::ui::Node* menu = nullptr;
    plat::ui::PagedScrollView* carousel = nullptr;
    plat::ui::UIButton* sendButton = nullptr;
    // The post above a thread's comments (the post thread only).
    plat::ui::Node* head = nullptr;
    plat::ui::Text *headName = nullptr, *headTime = nullptr, *headText = nullptr;
    std::unique_ptr<PaginationCtrler> pagination;
    std::unique_ptr<CustomResponseButtonCtrler> send;
    ChatPageView();
    ~ChatPageView();
    ChatPageView(ChatPageView&&) noexcept;
    ChatPageView& operator=(ChatPageView&&) noexcept;
};

class MainUIView {
public:
    enum class Tab { Friends, Notifications };

    ~MainUIView();

    plat::ui::Canvas* canvas = nullptr;
    MainUI* ui = nullptr;
    plat::ui::Node* root = nullptr;
    plat::ui::Node* templates = nullptr;
    plat::ui::Node* friendsPage = nullptr;
    plat::ui::Node* notificationsPage = nullptr;
    plat::ui::UIButton* friendsTab = nullptr;
    plat::ui::UIButton* notificationsTab = nullptr;
    plat::ui::Text* homeTitle = nullptr;
    plat::ui::Text* clockLabel = nullptr;
    ChatPageView messager, postThread;
    DialogWindowCtrler* windows = nullptr;
    FullImageViewer* viewer = nullptr;
    MemoryPageView memories;
    std::unique_ptr<HomeView> homeTabs; // the home page's tab bar and views
    Tab tab = Tab::Friends;

    // Per frame, before the canvas is drawn: the status-bar clock and the tab labels.
    void Update();
    // Shows a home tab; a chat page in front is left.
    void ShowTab(Tab t);
    // The back key goes to the page in front: the post thread's or the chat's back control,
    // or nothing on the home screen. The message windows and the picture viewer take it
    // themselves while they show.
    void GiveBackKey();
    // The thread's post and title, once the store has filled the thread's head.
    void ShowPostHead();

private:
    friend std::unique_ptr<MainUIView> BuildMainUIView(plat::ui::Canvas&, MainUI&);
    std::string shownClock;
    int postLoadedId = 0;
};

// Builds the phone screen on the canvas and connects it to the scene's page controllers.
// The message windows' controller is added to the canvas's object. Call it before the
// story starts (before the first engine frame), so the first lines already get their bubbles.
std::unique_ptr<MainUIView> BuildMainUIView(plat::ui::Canvas& canvas, MainUI& ui);

} // namespace ghostline
