// A new player's first run in a real window under Xvfb and Mesa, played with taps and typed
// text through the window system: the intro, the permission page, registration (a name typed
// through the text input, a portrait from the gallery), the quiz, then the phone's home.
// Captures of each page; GHOSTLINE_PHONE_SHOTS names the folder that keeps them.
#include "FirstRunHarness.h"
#include "PhoneShapedWindowTest.h"
#include "WindowShots.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "phone/PhonePages.h"
#include "phone/firstrun/QuizPageCtrler.h"
#include "phone/native/CropViewCtrler.h"
#include "phone/native/GalleryPageCtrler.h"
#include "phone/native/NativePages.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/UIAnimation.h"
#include "services/NativeServices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0"; // SDL, the GL driver and fontconfig keep some of what they take
}

namespace ghostline::testing {
namespace {

namespace E = FirstRunElements;

// The player's hands: taps and typed text through the window system, each followed by the
// frames the game needs to answer, and captures of what the canvases show.
class Player {
public:
    explicit Player(plat::Window& window) : window(window) {}

    void Tap(FirstRunHarness& h, plat::ui::Node& n) { Tap(h, h.Canvas(), n); }
    // A node on another canvas (the native pages' over the phone's).
    void Tap(FirstRunHarness& h, plat::ui::Canvas& canvas, plat::ui::Node& n) {
        TapThroughWindow(canvas, n, [&] { h.Run(FirstRunHarness::kFrame); });
        h.Run(1);
    }
    void Type(FirstRunHarness& h, const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        h.Run(0.3);
    }
    void Shot(FirstRunHarness&, const std::string& name) { WriteShot(window, name); }

    plat::Window& window;
};

using FirstRunWindow = testsupport::PhoneShapedWindowTest;

TEST_F(FirstRunWindow, ANewPlayerGoesFromTheIntroToTheHomePage) {
    Player p(*window);

    MainUIOptions options;
    options.firstRun = true;
    FirstRunHarness h(options, window.get());

    h.Run(3);
    ASSERT_TRUE(FirstRunHarness::Shows(E::Welcome));
    // The decoder works in real time: give it a moment so the shot has the intro's picture.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        h.Run(FirstRunHarness::kFrame);
    }
    p.Shot(h, "screen-welcome.png");
    // The long intro to its end (frames can outrun the decoder, which the picture clock waits
    // for).
    h.RunUntil([] { return FirstRunHarness::Shows(E::Permission); });
    ASSERT_TRUE(FirstRunHarness::Shows(E::Permission)) << "the intro did not hand over";
    h.Run(1); // the page has arrived: buttons answer again
    p.Shot(h, "screen-permission.png");
    p.Tap(h, h.Pages().agreeButton->GetNode());
    ASSERT_TRUE(FirstRunHarness::Shows(E::Register));
    EXPECT_TRUE(AppDataManager::Instance().isInited);

    p.Tap(h, h.Pages().nameField->GetNode());
    EXPECT_TRUE(h.Pages().nameField->IsFocused());
    p.Type(h, "小");
    p.Type(h, "美");
    p.Tap(h, h.Pages().emailField->GetNode());
    p.Type(h, "mei@example.com");
    EXPECT_EQ(h.Pages().nameField->GetText(), "小美");
    EXPECT_EQ(h.Pages().emailField->GetText(), "mei@example.com");
    // The portrait: the gallery opens over the phone, a sample picture is picked and framed in
    // the crop view.
    p.Tap(h, h.Pages().portraitButton->GetNode());
    ASSERT_NE(h.Ui().nativePages, nullptr);
    NativePagesHost& native = *h.Ui().nativePages;
    plat::ui::Node* first = native.gallery->ItemNode(0);
    ASSERT_NE(first, nullptr) << "the gallery shows no picture";
    p.Shot(h, "screen-register-gallery.png");
    p.Tap(h, *native.canvas, *first);
    ASSERT_NE(native.crop->doneButton, nullptr);
    p.Shot(h, "screen-register-crop.png");
    p.Tap(h, *native.canvas, native.crop->doneButton->GetNode());
    EXPECT_TRUE(ESCacheMgr::Instance().ImageExists(AppDataManager::PlayerPortraitKey));
    p.Shot(h, "screen-register.png");
    p.Tap(h, h.Pages().registerButton->GetNode());
    EXPECT_EQ(h.ShownMessage(), "");
    ASSERT_TRUE(FirstRunHarness::Shows(E::Quiz1));

    for (int q = 0; q < 2; ++q) {
        QuizPageCtrler& page = q == 0 ? *h.Ui().quiz : *h.Ui().quiz2;
        ASSERT_TRUE(page.selfElement->IsVisible()) << q;
        p.Tap(h, page.optUICtrlers[1]->GetNode());
        EXPECT_EQ(page.currentSelectedOptIndex, 1);
        if (q == 0)
            p.Shot(h, "screen-quiz.png");
        p.Tap(h, h.Pages().quiz[size_t(q)].nextButton->GetNode());
    }
    EXPECT_EQ(ESCacheMgr::Instance().Load<int32_t>("Quiz1Ans"), 1);
    EXPECT_EQ(ESCacheMgr::Instance().Load<int32_t>("Quiz2Ans"), 1);
    EXPECT_TRUE(h.Ui().store->IsInited());
    h.Run(1);
    EXPECT_FALSE(FirstRunHarness::Shows(E::Backdrop)) << "the home page is still covered";
    h.Run(3);
    p.Shot(h, "screen-after-first-run.png");

    NativeServices::Shared() = NativeServices();
}

} // namespace
} // namespace ghostline::testing
