// The built-in story's opening as a player meets it on a fresh install with nothing
// configured: the game's own places and photo-analysis services on loopback, the player
// standing at a library, a picture of a shelf label as the camera. A player at the window
// reads each chat that has unread messages, answers each reply menu with its first reply,
// confirms each message window and takes the picture the camera page shows, until the
// library meeting and its shelf photo are done. Everything goes through taps on the real
// pages, on the manual clock. GHOSTLINE_PHONE_SHOTS keeps the captures (docs/ for the README).
#include "PhoneAtWindow.h"
#include "PhoneShapedWindowTest.h"

#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "narrative/CharacterDataCollection.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/CustomMenuPanel.h"
#include "phone/DialogUICtrler.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/FriendEntryCtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/MainUIView.h"
#include "phone/home/HomeView.h"
#include "phone/native/CameraPageCtrler.h"
#include "phone/native/CropViewCtrler.h"
#include "phone/native/GalleryPageCtrler.h"
#include "phone/native/NativePages.h"
#include "platform/camera/CameraSource.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIAnimation.h"
#include "services/LocationProviderSetup.h"
#include "services/OfflineServices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

// SDL, the GL driver and fontconfig keep some of what they allocate for a window.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

bool IsTrue(const plat::DynValue& v) {
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

// As the game starts a registered player, with the player's patience: a task waiting for a
// service holds the button lock, and its answer comes in real time, so the story waits a
// little too, as it would on the phone.
testing::PhoneAtWindowSetup AsARegisteredPlayer() {
    testing::PhoneAtWindowSetup setup;
    setup.options.pageSequence = true;
    setup.eachFrame = [] {
        if (plat::ui::UIAnimation::ButtonsLocked())
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
    };
    setup.settleAfterTap = 0;
    return setup;
}

class PlayerAtTheWindow : public testing::PhoneAtWindow {
public:
    PlayerAtTheWindow(plat::Window& window, const std::string& dataDir)
        : PhoneAtWindow(window, dataDir, AsARegisteredPlayer()) {}

    bool ChatOpen() const { return view->messager.element->IsVisible(); }
    plat::DynValue Variable(const std::string& name) {
        return DialogueSystem::Instance().Lua().GetVariable(name);
    }

    // One second of the player at the phone: the first thing on screen that wants an
    // answer gets it. Returns what the player did, for the test's log.
    std::string Act() {
        DialogWindowCtrler& windows = *view->windows;
        if (windows.IsShowing()) {
            std::string text = windows.ShownText();
            // The window's first button (its confirm, or the yes of a question).
            if (auto* button = windows.curWindow->GetWidgetInChildren<plat::ui::Button>())
                Tap(button->GetNode());
            Run(1);
            return "confirms the window: " + text;
        }
        NativePagesHost& native = *ui->nativePages;
        if (native.crop->IsOpen()) {
            Run(1);
            if (!cropShot) {
                cropShot = true;
                Shot("screen-demo-crop.png");
            }
            Tap(*native.canvas, native.crop->doneButton->GetNode());
            Run(1);
            return "keeps the frame";
        }
        if (native.gallery->IsOpen()) {
            Run(1);
            if (native.gallery->Items().empty())
                return "";
            Tap(*native.canvas, *native.gallery->ItemNode(0));
            Run(1);
            return "picks the first picture";
        }
        CameraPageCtrler& camera = *native.camera;
        if (camera.IsOpen()) {
            Run(1);
            if (!camera.HasCamera())
                return "";
            if (!cameraShot) {
                cameraShot = true;
                Shot("screen-demo-camera.png");
            }
            Tap(*native.canvas, camera.shutterButton->GetNode());
            Run(1);
            return "takes the picture";
        }
        if (ChatOpen()) {
            if (ui->messagerMenu->visible) {
                // A menu that only the game answers (an automatic reply) goes within a pass.
                Run(4);
                if (ui->messagerMenu->visible && ChatOpen()) {
                    idle = 0;
                    Tap(view->messager.sendButton->GetNode());
                    Run(1);
                    return "answers the menu";
                }
                return "";
            }
            const size_t seen = ui->store->GetDialogHistory(ui->messager->conversationID).size();
            Run(1);
            idle = ui->store->GetDialogHistory(ui->messager->conversationID).size() == seen
                       ? idle + 1
                       : 0;
            if (idle >= 60) { // nothing for a minute: back to the list
                idle = 0;
                Tap(view->messager.backButton->GetNode());
                Run(1);
                return ChatOpen() ? "cannot leave the chat" : "leaves the chat";
            }
            return "";
        }
        for (FriendEntryCtrler* entry : ui->friendList->listViewRoot) {
            CharacterData* who = CharacterManager::Instance().charDataCollection->GetCharData(
                entry->dialogData.ConversationID());
            if (who && who->unreadMsgNum > 0) {
                if (view->homeTabs)
                    Tap(view->homeTabs->tabButtons[size_t(HomeTab::Messenger)]->GetNode());
                Tap(*entry->selfNode);
                Run(1);
                idle = 0;
                return ChatOpen() ? "opens a chat" : "";
            }
        }
        Run(1);
        return "";
    }

    // Plays until `done` holds or `storySeconds` have gone by; false when they ran out.
    bool PlayUntil(const std::function<bool()>& done, double storySeconds) {
        const plat::DateTime start = clock->Now();
        while (clock->Now().SecondsSince(start) < storySeconds) {
            if (done())
                return true;
            std::string did = Act();
            if (!did.empty())
                log.push_back(clock->Now().ToString() + " " + did);
        }
        return done();
    }

    std::vector<std::string> log;
    int idle = 0;
    bool cameraShot = false, cropShot = false;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

using OpeningWindow = testsupport::PhoneShapedWindowTest;

} // namespace

TEST_F(OpeningWindow, TheLibraryMeetingAndItsShelfPhotoCompleteOffline) {
    const std::filesystem::path dataDir = DataDir();
    plat::Paths::SetDataDirOverride(dataDir.string());
    plat::Paths::SetContentDir(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
    // What a fresh install has: no backend and no vision key in the settings, so the game
    // runs its own services; the player stands at the Taipei Public Library's main building.
    OfflineServices services;
    services.Start({});
    ASSERT_FALSE(services.PlacesAddress().empty()) << "ghostline-places did not start";
    ASSERT_FALSE(services.VisionAddress().empty()) << "ghostline-vision did not start";
    std::string error;
    LocationOptions at;
    at.fixedPosition = "25.0266,121.5434";
    ASSERT_TRUE(LocationProviderSetup::Install(at, error)) << error;
    plat::SetCameraStandIn(std::string(GHOSTLINE_SOURCE_DIR) +
                           "/tests/vision/fixtures/shelf_label_813.jpg");
    {
        PlayerAtTheWindow p(*window, (dataDir / "save").string());
        // The opening: the first characters write within minutes; the player reads and answers.
        ASSERT_TRUE(
            p.PlayUntil([&] { return p.ChatOpen() && p.ui->messagerMenu->visible; }, 10 * 60))
            << "no chat with a reply menu in ten minutes\n"
            << Joined(p.log);
        p.Run(1); // the menu slides in
        p.Shot("screen-demo-opening.png");
        // The library meeting: set by the librarian, checked at the place, then the photo of
        // the shelf label, read by the photo analysis.
        const bool done =
            p.PlayUntil([&] { return IsTrue(p.Variable("libraryDone")); }, 3 * 60 * 60);
        EXPECT_TRUE(done) << "the library thread did not end within three hours\n" << Joined(p.log);
        EXPECT_TRUE(IsTrue(p.Variable("atLibrary"))) << Joined(p.log);
        EXPECT_TRUE(IsTrue(p.Variable("isShelfPhotoTaken"))) << "the shelf label was not read\n"
                                                             << Joined(p.log);
        EXPECT_NE(Joined(p.log).find("takes the picture"), std::string::npos) << Joined(p.log);
        p.Shot("screen-demo-library.png");
    }
    plat::SetCameraStandIn("");
    services.Stop();
}

} // namespace ghostline
