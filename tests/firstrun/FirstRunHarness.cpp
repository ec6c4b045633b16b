/*
 * Builds the MainUI scene for tests and drives it frame by frame, with or without a window.
 * Construction empties a private folder, installs a fixed position and goes through Restart, which
 * stops the old engine, reloads the content and rebuilds the scene on the same folder, so stored
 * data carries over as between two launches. Run moves the manual clock, the engine and the view
 * together, and RunUntil adds real waiting for work on other threads. The canvas pointer refers to
 * an engine object and is valid from Restart until Stop.
 */
#include "FirstRunHarness.h"

#include "phone/DialogWindowCtrler.h"
#include "platform/engine/GameObject.h"
#include "platform/localization/Localization.h"
#include "platform/location/FixedLocationProvider.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIAnimation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace ghostline::testing {

FirstRunHarness::FirstRunHarness(MainUIOptions options, plat::Window* window)
    : dir((std::filesystem::temp_directory_path() /
           ("ghostline-firstrun-" + std::to_string(::getpid()) + "-" +
            std::to_string(reinterpret_cast<uintptr_t>(this))))
              .string()),
      window(window),
      clock(std::make_shared<plat::ManualClock>(plat::DateTime::FromFields(2026, 12, 24, 20))),
      scoped(clock) {
    // The folder name is made of the process id and this object's address, both of which can
    // recur, so leftovers are cleared first.
    std::filesystem::remove_all(dir);
    plat::LocationProvider::Install(std::make_shared<plat::FixedLocationProvider>(25.03, 121.56));
    Restart(options);
}

FirstRunHarness::~FirstRunHarness() {
    Stop();
    plat::LocationProvider::Install(nullptr);
    std::filesystem::remove_all(dir);
}

// Also runs at the start of the first Restart, when nothing is built yet. Quit comes first, while
// the scene, view and pages still exist; the view and pages then go before the engine and the UI
// they were built on.
void FirstRunHarness::Stop() {
    if (engine)
        engine->Quit();
    view.reset();
    pages.reset();
    engine.reset();
    ui.reset();
}

void FirstRunHarness::Restart(MainUIOptions options) {
    Stop();
    content = GameContent::Load(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
    // `options` is this function's own copy, and the scene lambda captures it by value, so the
    // harness folder replaces whatever dataDir the caller gave.
    options.dataDir = dir;
    for (const std::string& e : content.errors)
        ADD_FAILURE() << e;
    engine = std::make_unique<plat::Engine>();
    engine->RegisterScene("MainUI", [this, options](plat::Engine& e, plat::Scene&) {
        ui = BuildMainUI(e, content, options);
        canvas = &e.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
        if (window)
            canvas->SetScreenSize(window->Size(), window->PixelScale());
        view = BuildMainUIView(*canvas, *ui);
        pages = BuildFirstRunView(*canvas, *view->root, *ui);
    });
    engine->LoadScene("MainUI");
}

void FirstRunHarness::Run(double seconds) {
    // The tolerance absorbs rounding: ten additions of 0.1 give slightly less than 1, so without
    // it Run(1) would do an eleventh frame. Run(0.2) does two.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
        if (window) {
            EXPECT_TRUE(window->PollEvents());
            // As the game's window host does: every canvas (the native pages' too) has the
            // window's size.
            plat::ui::Canvas::SetScreenSizeAll(window->Size(), window->PixelScale());
            plat::ui::Canvas::ProcessInputAll(window->GetInput());
        }
        // The clock moves before the step, so code running in this frame already sees the new
        // time.
        clock->Advance(kFrame);
        engine->Step(kFrame);
        view->Update();
    }
    canvas->EnsureLayout();
}

void FirstRunHarness::RunUntil(const std::function<bool()>& done) {
    // The limit is on the steady clock because the manual one moves with the frames. Running out
    // of time is not reported, so callers have to check the result themselves.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until) {
        Run(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool FirstRunHarness::Shows(const char* element) {
    // False both for an element that is not found and for one that is hidden.
    plat::ui::UIElement* e = plat::ui::UIElement::Find(FirstRunElements::Category, element);
    return e && e->IsVisible();
}

std::string FirstRunHarness::ShownMessage() const {
    DialogWindowCtrler* w = DialogWindowCtrler::GetInstanceDirectly();
    return w && w->IsShowing() ? w->ShownText() : std::string();
}

void FirstRunHarness::CloseMessage() {
    if (DialogWindowCtrler* w = DialogWindowCtrler::GetInstanceDirectly())
        w->ConfirmBtnPressed();
    // The frames run even when there was no window, and give what the confirm button set off time
    // to happen before the caller checks.
    Run(1);
}

std::string FirstRunHarness::Message(const std::string& key) {
    return plat::Localization::Shared().Translate("WarningAndErrors/" + key);
}

} // namespace ghostline::testing
