// The demo story on the phone screen in a real window under Xvfb and Mesa: a few minutes of
// the story on the manual clock, then captures of the friend list, an open chat with its
// reply menu and the notification list. GHOSTLINE_PHONE_SHOTS names the folder that keeps
// the captures (docs/ for the screenshots there).
#include "XvfbDisplay.h"

#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "narrative/DialogDataManager.h"
#include "phone/CustomMenuPanel.h"
#include "phone/DialogUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/MainUIView.h"
#include "phone/NotificationListCtrler.h"
#include "platform/engine/GameObject.h"
#include "platform/localization/Localization.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/time/Clock.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// SDL, the GL driver, D-Bus and fontconfig keep some of what they allocate for a window; this
// binary holds only the window test, so the leak check is off here (the headless
// phone_tests check the pages' own allocations).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

constexpr double kFrame = 0.1;

class PhoneWindow {
public:
    PhoneWindow(plat::Window& window, const std::string& dataDir)
        : window(window), clock(std::make_shared<plat::ManualClock>(
                              plat::DateTime::FromFields(2026, 12, 24, 20, 0, 0))),
          scoped(clock) {
        content = GameContent::Load(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
        for (const std::string& e : content.errors)
            ADD_FAILURE() << e;
        plat::Localization::Shared().SetCurrentLanguage("zh-TW");
        engine.RegisterScene("MainUI", [&](plat::Engine& e, plat::Scene&) {
            MainUIOptions options;
            options.dataDir = dataDir;
            ui = BuildMainUI(e, content, options);
            canvas = &e.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
            canvas->SetScreenSize(window.Size(), window.PixelScale());
            view = BuildMainUIView(*canvas, *ui);
        });
        engine.LoadScene("MainUI");
    }
    ~PhoneWindow() { engine.Quit(); }

    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            clock->Advance(kFrame);
            engine.Step(kFrame);
            view->Update();
        }
    }
    std::optional<plat::Image> Draw() {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(window.PollEvents());
            window.GetRenderer().BeginFrame(plat::Colour{0, 0, 0, 1});
            canvas->Draw(window.GetRenderer());
            window.Present();
        }
        return window.GetRenderer().CaptureFrame();
    }
    void Click(plat::ui::Node& n) {
        canvas->ClickAt(n.WorldRect().Center());
        Run(1);
    }

    plat::Window& window;
    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    GameContent content;
    plat::Engine engine;
    std::unique_ptr<MainUI> ui;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;
};

std::string ShotPath(const std::string& name) {
    const char* keep = std::getenv("GHOSTLINE_PHONE_SHOTS");
    std::string dir = keep && *keep ? keep : ::testing::TempDir();
    return dir + "/" + name;
}

} // namespace

TEST(PhoneWindow, DemoStoryFriendsChatAndNotifications) {
    testsupport::XvfbDisplay display;
    if (display.XvfbMissing())
        GTEST_SKIP() << display.Problem();
    ASSERT_TRUE(display.Ready()) << display.Problem();
    auto window = plat::Window::Create(
        plat::WindowOptions{.width = 540, .height = 960, .vsync = false, .hidden = true});
    ASSERT_TRUE(window) << "no window on the display";

    std::string dataDir = (std::filesystem::temp_directory_path() /
                           ("ghostline-phone-window-" + std::to_string(::getpid())))
                              .string();
    std::filesystem::remove_all(dataDir);
    {
        PhoneWindow p(*window, dataDir);
        p.Run(180); // three minutes of the evening: the first messages arrive
        FriendListUICtrler& friends = *p.ui->friendList;
        ASSERT_FALSE(friends.listViewRoot.empty()) << "nobody wrote in three minutes";
        auto shot = p.Draw();
        ASSERT_TRUE(shot);
        EXPECT_TRUE(plat::WritePng(*shot, ShotPath("screen-friends.png")));

        // The top friend's chat, until a reply menu is offered.
        FriendEntryCtrler& top = *friends.listViewRoot.front();
        p.Click(*top.selfNode);
        DialogUICtrler& chat = *p.ui->messager;
        EXPECT_EQ(chat.conversationID, top.dialogData.ConversationID());
        // A menu the player must answer: one the story answers for them goes within a pass.
        auto waitForMenu = [&](int seconds) {
            for (int i = 0; i < seconds; ++i) {
                p.Run(1);
                if (p.ui->messagerMenu->visible) {
                    p.Run(4);
                    if (p.ui->messagerMenu->visible)
                        return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(waitForMenu(120)) << "no reply menu within two minutes";
        // Reply with the send button and stay for the next lines (a ten-minute wait), so the
        // capture shows both sides of the conversation and the next menu.
        size_t before = chat.Bubbles().size();
        p.Click(p.view->messager.sendButton->GetNode());
        EXPECT_FALSE(p.ui->messagerMenu->visible);
        p.Run(5);
        EXPECT_GT(chat.Bubbles().size(), before) << "the reply is a bubble";
        EXPECT_TRUE(waitForMenu(15 * 60)) << "no second reply menu";
        shot = p.Draw();
        ASSERT_TRUE(shot);
        EXPECT_TRUE(plat::WritePng(*shot, ShotPath("screen-chat.png")));
        // Each bubble lies below the one before it, clear of it; the player's on the right.
        auto bubbles = chat.Bubbles();
        ASSERT_GT(bubbles.size(), before + 1);
        for (size_t i = 1; i < bubbles.size(); ++i)
            EXPECT_LE(bubbles[i]->selfRectTrans->WorldRect().YMax(),
                      bubbles[i - 1]->selfRectTrans->WorldRect().y + 0.5f);
        plat::ui::Rect list = chat.messagesRootNode->WorldRect();
        for (const MessageBoxCtrler* b : bubbles) {
            plat::ui::Rect r = b->selfRectTrans->WorldRect();
            if (b->isPlayer)
                EXPECT_GT(r.x - list.x, list.XMax() - r.XMax()) << b->text;
            else
                EXPECT_LT(r.x - list.x, list.XMax() - r.XMax()) << b->text;
        }

        // Back (the menu closes first), then the notification tab.
        p.ui->messagerMenu->ExitConversationView();
        p.Run(2);
        EXPECT_FALSE(p.view->messager.element->IsVisible());
        p.Run(10 * 60); // more of the evening with the chat closed
        p.Click(p.view->notificationsTab->GetNode());
        EXPECT_FALSE(p.ui->notifications->msgBoxGOs.empty());
        shot = p.Draw();
        ASSERT_TRUE(shot);
        EXPECT_TRUE(plat::WritePng(*shot, ShotPath("screen-notifications.png")));
    }
    std::filesystem::remove_all(dataDir);
}

} // namespace ghostline
