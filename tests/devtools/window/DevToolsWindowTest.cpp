// The developer tools over the demo story in a real window under Xvfb: the DEV button opens
// the debug menu, a jump typed into it moves a conversation on, and the log console shows the
// log's lines. GHOSTLINE_PHONE_SHOTS names the folder that keeps the captures.
#include "PhoneShapedWindowTest.h"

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
#include "tests/phone/window/PhoneAtWindow.h"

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

// What the developer tools add to the phone, made before it: the console keeps the start-up's
// lines.
struct DevParts {
    LogConsole console;
    DebugMenuCtrler* menu = nullptr;
    DevToolsView dev;
};

// The tools are built into the phone's scene, and updated after its view each frame.
testing::PhoneAtWindowSetup WithDevTools(DevParts& parts) {
    testing::PhoneAtWindowSetup setup;
    setup.alsoBuild = [&parts](plat::Engine& e, plat::ui::Canvas& on) {
        parts.menu = &e.CreateObject("DebugMenu").AddComponent<DebugMenuCtrler>();
        parts.menu->keepEntry = true;
        parts.dev = BuildDevToolsView(on, *parts.menu, parts.console);
    };
    setup.eachFrame = [&parts] { parts.dev.Update(); };
    setup.settleAfterTap = 0.5;
    return setup;
}

class DevWindow : DevParts, public testing::PhoneAtWindow {
public:
    DevWindow(plat::Window& window, const std::string& dataDir)
        : PhoneAtWindow(window, dataDir, WithDevTools(*this)) {}

    void Type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Run(0.3);
    }
    plat::ui::Node& Find(const char* name) {
        plat::ui::Node* n = canvas->Root().FindDeep(name);
        EXPECT_NE(n, nullptr) << name;
        return *n;
    }
};

using DevToolsWindow = testsupport::PhoneShapedWindowTest;

} // namespace

TEST_F(DevToolsWindow, TheMenuJumpsTheStoryAndTheConsoleShowsTheLog) {
    const std::string dataDir = DataDir().string();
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
}

} // namespace ghostline
