// The phone's main scene on the game's own content in a real window, driven frame by frame on
// a manual clock from the evening of 2026-12-24, for the tests that play the phone as a player
// would: taps and keys go through the window system, captures show what the canvases draw.
#pragma once

#include "WindowShots.h"

#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "phone/MainUIView.h"
#include "platform/engine/GameObject.h"
#include "platform/localization/Localization.h"
#include "platform/render/Window.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ghostline::testing {

struct PhoneAtWindowSetup {
    MainUIOptions options; // its dataDir is the harness's
    // More of the scene, built after the phone's pages on the same canvas.
    std::function<void(plat::Engine&, plat::ui::Canvas&)> alsoBuild;
    // More of each frame, after the phone's view has updated.
    std::function<void()> eachFrame;
    double settleAfterTap = 1; // seconds run after each tap
};

class PhoneAtWindow {
public:
    static constexpr double kFrame = 0.1;

    PhoneAtWindow(plat::Window& on, const std::string& dataDir, PhoneAtWindowSetup with = {})
        : window(on), clock(std::make_shared<plat::ManualClock>(
                          plat::DateTime::FromFields(2026, 12, 24, 20, 0, 0))),
          scoped(clock), setup(std::move(with)) {
        content = GameContent::Load(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
        for (const std::string& e : content.errors)
            ADD_FAILURE() << e;
        plat::Localization::Shared().SetCurrentLanguage("zh-TW");
        setup.options.dataDir = dataDir;
        engine.RegisterScene("MainUI", [this](plat::Engine& e, plat::Scene&) {
            ui = BuildMainUI(e, content, setup.options);
            canvas = &e.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
            canvas->SetScreenSize(window.Size(), window.PixelScale());
            view = BuildMainUIView(*canvas, *ui);
            if (setup.alsoBuild)
                setup.alsoBuild(e, *canvas);
        });
        engine.LoadScene("MainUI");
    }
    ~PhoneAtWindow() { engine.Quit(); }
    PhoneAtWindow(const PhoneAtWindow&) = delete;
    PhoneAtWindow& operator=(const PhoneAtWindow&) = delete;

    // The game's frame: the window's events (taps, keys) first, then the engine's frame.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            EXPECT_TRUE(window.PollEvents());
            plat::ui::Canvas::ProcessInputAll(window.GetInput());
            clock->Advance(kFrame);
            engine.Step(kFrame);
            view->Update();
            if (setup.eachFrame)
                setup.eachFrame();
        }
    }
    void Tap(plat::ui::Node& n) { Tap(*canvas, n); }
    // A node on another canvas (the native pages' over the phone's).
    void Tap(plat::ui::Canvas& on, plat::ui::Node& n) {
        TapThroughWindow(on, n, [this] { Run(kFrame); });
        Run(setup.settleAfterTap);
    }
    void Shot(const std::string& name) {
        canvas->EnsureLayout();
        WriteShot(window, name);
    }

    plat::Window& window;
    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    GameContent content;
    plat::Engine engine;
    std::unique_ptr<MainUI> ui;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;

private:
    PhoneAtWindowSetup setup;
};

} // namespace ghostline::testing
