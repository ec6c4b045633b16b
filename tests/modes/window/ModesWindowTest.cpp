// Black-screen and hunted modes on the demo story in a real window under Xvfb, drawn by the
// game's own window host (so the glitch pass over the screen is in the capture): the warning,
// the black screen with the glitch, the map with the target, and the hunted countdown.
// GHOSTLINE_PHONE_SHOTS names the folder that keeps the captures.
#include "PhoneShapedWindowTest.h"

#include "app/WindowHost.h"
#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "foundation/ESCacheMgr.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/HauntedModeCtrler.h"
#include "phone/MainUIView.h"
#include "phone/MapPageCtrler.h"
#include "platform/engine/GameObject.h"
#include "platform/localization/Localization.h"
#include "platform/location/FixedLocationProvider.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/ScreenEffects.h"
#include "platform/render/Window.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "services/LocationServiceMgr.h"
#include "story/FunctionsManager.h"
#include "tests/phone/window/WindowShots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// The AddressSanitizer runtime looks this function up by its exact C name at start-up, so it needs
// C linkage and must not be renamed. Leak reports alone are switched off; the other memory checks
// stay on.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0"; // SDL, the GL driver and fontconfig keep some of what they take
}

namespace ghostline {
namespace {

constexpr double kFrame = 0.1;

// Plays the game without its real-time loop: the clock moves when Run is called, so the captures
// show the same game time on a slow machine.
class ModesPlayer {
public:
    // The members are built in the order of their declaration, so the clock has to be declared
    // before the scoped clock that installs it.
    ModesPlayer(std::unique_ptr<plat::Window> window, const std::string& dataDir)
        : host(std::move(window)), clock(std::make_shared<plat::ManualClock>(
                                       plat::DateTime::FromFields(2026, 12, 24, 22, 0, 0))),
          scoped(clock) {
        content = GameContent::Load(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
        for (const std::string& e : content.errors)
            ADD_FAILURE() << e;
        plat::Localization::Shared().SetCurrentLanguage("zh-TW");
        // The data folder is captured by value because the parameter is a reference that may end
        // with the constructor, while the engine keeps this function. The other captures are
        // members, which live as long as the player object.
        engine.RegisterScene("MainUI", [&, dataDir](plat::Engine& e, plat::Scene&) {
            MainUIOptions options;
            options.dataDir = dataDir;
            ui = BuildMainUI(e, content, options);
            canvas = &e.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
            canvas->SetScreenSize(host.GetWindow().Size(), host.GetWindow().PixelScale());
            // The view is built last because it needs both the canvas and the finished world.
            view = BuildMainUIView(*canvas, *ui);
        });
        engine.LoadScene("MainUI");
    }
    // Quits in the destructor's body, while the view, the canvas and the world still exist; the
    // members are destroyed after it.
    ~ModesPlayer() { engine.Quit(); }

    void Run(double seconds) {
        // The small margin absorbs rounding: ten additions of 0.1 give slightly less than 1, and
        // Run(1) would otherwise take an eleventh step.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            EXPECT_TRUE(host.PollEvents(engine));
            // The clock moves before the engine, so code that reads the time during the step sees
            // the time of this frame. The view follows the step in order to show its result.
            clock->Advance(kFrame);
            engine.Step(kFrame);
            view->Update();
        }
    }
    // No step is made between drawing and capturing, so the picture shows the state the last Run
    // left. A failed capture leaves this method but not the test, which goes on to its next
    // checks.
    void Shot(const std::string& name) {
        for (int i = 0; i < 2; ++i) {
            host.Draw(engine);
            host.Present();
        }
        auto shot = host.GetWindow().GetRenderer().CaptureFrame();
        ASSERT_TRUE(shot);
        EXPECT_TRUE(plat::WritePng(*shot, testing::ShotPath(name)));
    }

    // Declared first and so destroyed last, which keeps the window alive until the engine and the
    // view are gone.
    WindowHost host;
    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    GameContent content;
    plat::Engine engine;
    std::unique_ptr<MainUI> ui;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;
};

using ModesWindow = testsupport::PhoneShapedWindowTest;

} // namespace

TEST_F(ModesWindow, BlackScreenWithTheGlitchThenTheHuntedCountdown) {
    const std::string dataDir = DataDir().string();
    // The player stands 1.1 km south of the target the mode had.
    plat::LocationProvider::Install(std::make_shared<plat::FixedLocationProvider>(25.04, 121.5));
    {
        // Takes the window over from the fixture, so a test can build one player. The inner block
        // ends the game before the location provider is taken away below.
        ModesPlayer w(std::move(window), dataDir);
        w.Run(2);
        // Saved after the start, when the cache exists, and before the mode, which then uses this
        // target. At 1.1 km it is too far for the mode to end while the pictures are taken.
        ESCacheMgr::Instance().Save(LocationServiceMgr::BlackScreenTargetInfoKey,
                                    std::string("25.05,121.5"));
        FunctionsManager& story = FunctionsManager::Instance();
        int ready = 0;
        story.SetBlackScreenMode(true, [&] { ++ready; });
        w.Run(2);
        DialogWindowCtrler& windows = DialogWindowCtrler::Instance();
        ASSERT_NE(windows.curWindow, nullptr) << "no warning before the mode";
        ASSERT_NE(windows.textMeshRendererMsgBox, nullptr);
        // A text that still contains the key's prefix means that the lookup found no translation.
        EXPECT_EQ(windows.textMeshRendererMsgBox->GetText().find("WarningAndErrors/"),
                  std::string::npos)
            << "the warning shows its key, not its text";
        w.Shot("screen-blackscreen-warning.png");
        windows.ConfirmBtnPressed(); // the player reads the warning and closes it
        w.Run(3);
        // The callback comes after the warning is closed, so it also proves that the window did
        // not hold the set-up back for good.
        EXPECT_EQ(ready, 1) << "the mode was not set up";
        EXPECT_TRUE(story.IsBlackScreenMode());
        EXPECT_FALSE(plat::ScreenEffects::Passes().empty()) << "no glitch over the screen";
        MapPageCtrler* map = w.engine.FindObjectOfType<MapPageCtrler>();
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->IsOpen()) << "the player cannot see where the target is";
        w.Shot("screen-blackscreen.png");

        // Hunted mode is switched on over the running black-screen mode, and the shared counter
        // goes on from 1 to 2.
        story.SetHuntedMode(true, [&] { ++ready; });
        w.Run(2);
        if (windows.curWindow)
            windows.ConfirmBtnPressed();
        w.Run(3);
        EXPECT_EQ(ready, 2);
        HauntedModeCtrler* haunted = w.engine.FindObjectOfType<HauntedModeCtrler>();
        ASSERT_NE(haunted, nullptr);
        ASSERT_NE(haunted->huntedModeTimerUI, nullptr);
        EXPECT_TRUE(haunted->huntedModeTimerUI->ActiveInHierarchy()) << "no countdown shown";
        ASSERT_NE(haunted->dynamicTimerTxt, nullptr);
        std::string before = haunted->dynamicTimerTxt->GetText();
        w.Run(5);
        // The text changes once a second, so 5 s leave ample room for a difference.
        EXPECT_NE(haunted->dynamicTimerTxt->GetText(), before) << "the countdown stands still";
        w.Shot("screen-hunted.png");
    }
    plat::LocationProvider::Install(nullptr);
}

} // namespace ghostline
