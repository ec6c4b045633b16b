// The developer tools over the demo story in a real window under Xvfb: the DEV button opens
// the debug menu, a jump typed into it moves a conversation on, and the log console shows the
// log's lines. GHOSTLINE_PHONE_SHOTS names the folder that keeps the captures.
#include "XvfbDisplay.h"

#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "devtools/DebugMenuCtrler.h"
#include "devtools/DevToolsView.h"
#include "devtools/LogConsole.h"
#include "narrative/DialogDataManager.h"
#include "phone/MainUIView.h"
#include "platform/engine/GameObject.h"
#include "platform/localization/Localization.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "tests/phone/window/WindowShots.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0"; // SDL, the GL driver and fontconfig keep some of what they take
}

namespace ghostline {
namespace {

constexpr double kFrame = 0.1;

class DevWindow {
public:
    DevWindow(plat::Window& window, const std::string& dataDir)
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
            menu = &e.CreateObject("DebugMenu").AddComponent<DebugMenuCtrler>();
            menu->keepEntry = true;
            dev = BuildDevToolsView(*canvas, *menu, console);
        });
        engine.LoadScene("MainUI");
    }
    ~DevWindow() { engine.Quit(); }

    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            EXPECT_TRUE(window.PollEvents());
            plat::ui::Canvas::ProcessInputAll(window.GetInput());
            clock->Advance(kFrame);
            engine.Step(kFrame);
            view->Update();
            dev.Update();
        }
    }
    void Tap(plat::ui::Node& n) {
        testing::TapThroughWindow(*canvas, n, [this] { Run(kFrame); });
        Run(0.5);
    }
    void Type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Run(0.3);
    }
    void Shot(const std::string& name) { testing::WriteShot(window, name); }
    plat::ui::Node& Find(const char* name) {
        plat::ui::Node* n = canvas->Root().FindDeep(name);
        EXPECT_NE(n, nullptr) << name;
        return *n;
    }

    plat::Window& window;
    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    LogConsole console; // before the scene: it keeps the start-up's lines
    GameContent content;
    plat::Engine engine;
    std::unique_ptr<MainUI> ui;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;
    DebugMenuCtrler* menu = nullptr;
    DevToolsView dev;
};

} // namespace

TEST(DevToolsWindow, TheMenuJumpsTheStoryAndTheConsoleShowsTheLog) {
    testsupport::XvfbDisplay display;
    if (display.XvfbMissing())
        GTEST_SKIP() << display.Problem();
    ASSERT_TRUE(display.Ready()) << display.Problem();
    auto window = plat::Window::Create(
        plat::WindowOptions{.width = 540, .height = 960, .vsync = false, .hidden = true});
    ASSERT_TRUE(window) << "no window on the display";
    std::string dataDir = (std::filesystem::temp_directory_path() /
                           ("ghostline-devtools-window-" + std::to_string(::getpid())))
                              .string();
    std::filesystem::remove_all(dataDir);
    {
        DevWindow w(*window, dataDir);
        w.Run(2);
        plat::ui::Node& entry = w.Find("DevEntry");
        EXPECT_TRUE(entry.ActiveInHierarchy()) << "the developer's build keeps the DEV button";
        EXPECT_FALSE(w.Find("DebugMenu").ActiveInHierarchy());

        w.Tap(entry);
        ASSERT_TRUE(w.Find("DebugMenu").ActiveInHierarchy());
        // Jump: conversation 2 (雨晴's chat), entry 3, typed as a developer would.
        w.Tap(w.Find("JumpField"));
        w.Type("2 3");
        w.Shot("screen-devtools-menu.png");
        size_t before = w.ui->store->Histories().size();
        w.Tap(w.Find("Jump"));
        bool jumped = false;
        for (const auto& [key, ids] : w.ui->store->Histories())
            jumped = jumped || (!ids.empty() && ids.back() == 3);
        EXPECT_TRUE(jumped) << "no history ends with the entry jumped to (" << before
                            << " histories)";

        w.Tap(w.Find("Log"));
        plat::ui::Node& console = w.Find("LogConsole");
        ASSERT_TRUE(console.ActiveInHierarchy());
        w.Run(0.5);
        const plat::ui::Text* lines = w.Find("Lines").GetWidget<plat::ui::Text>();
        ASSERT_NE(lines, nullptr);
        EXPECT_NE(lines->GetText().find("[info]"), std::string::npos) << lines->GetText();
        w.Shot("screen-devtools-log.png");
    }
    std::filesystem::remove_all(dataDir);
}

} // namespace ghostline
