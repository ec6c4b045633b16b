/*
 * Shows the haunted mode on the phone: a dark picture, a countdown and a glitch effect, each
 * switched by the story functions. BuildHauntedModeView makes the nodes hidden and calls Connect,
 * which subscribes to the mode's events, lends the timer its two labels and applies the present
 * state. Update gives the running glitch its time, and OnDestroy takes back subscriptions, labels
 * and effect. ConnectStoryWindows stands apart from the view: it gives the story its message
 * windows.
 */
#include "phone/HauntedModeCtrler.h"

#include "phone/DialogWindowCtrler.h"
#include "phone/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ScreenEffects.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "story/FunctionsManager.h"
#include "story/MultiOutputTimer.h"

#include <algorithm>
#include <cmath>

namespace ghostline {

using namespace plat::ui;

namespace {

// The haunted screen: near black, a faint red glow from below and scan lines, so that the
// glitch has something to tear.
std::shared_ptr<Texture> HauntedPicture() {
    const int w = 90, h = 160;
    // Copies the sizes, since the function is handed on to the texture and must not refer to
    // locals here.
    auto paint = [=] {
        plat::Image img = plat::Image::Filled(w, h, 0, 0, 0, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.85f;
                // 1 at the glow's centre, half way across and 85% down the rows, falling to 0 at
                // the side edges of that row: dx = 0.5 gives sqrt(0.25 * 4) = 1. Without the
                // clamp, negative values further out would turn red again once squared.
                float glow = std::max(0.f, 1 - std::sqrt(dx * dx * 4 + dy * dy * 2.5f));
                float line = (y % 4 == 0) ? 0.55f : 1.f;
                uint8_t* p = img.Pixel(x, y);
                // At the centre red is close to 8 + 90 = 98; on a scan line, one row in four, 98 *
                // 0.55 leaves 53.
                p[0] = uint8_t(std::min(255.f, (8 + 90 * glow * glow) * line));
                p[1] = uint8_t(4 * line);
                p[2] = uint8_t((10 + 14 * glow) * line);
            }
        return img;
    };
    return Texture::Painted(w, h, std::move(paint));
}

Text& Label(Node& parent, const char* name, Vec2 position, Vec2 size, float fontSize) {
    Node& n = parent.CreateChild(name);
    n.Place(Vec2{0.5f, 1}, position, size);
    Text& t = n.AddWidget<Text>("", fontSize);
    t.color = plat::Colour::Rgba8(255, 80, 80);
    t.alignment = TextAnchor::MiddleCenter;
    t.richText = false;
    t.raycastTarget = false;
    return t;
}

} // namespace

void HauntedModeCtrler::Connect(FunctionsManager& s) {
    story = &s;
    MultiOutputTimer& timer = s.HuntedModeTimer();
    timer.dynamicTimerTxt = dynamicTimerTxt;
    timer.staticTimerTxt = staticTimerTxt;
    if (dynamicTimerTxt)
        dynamicTimerTxt->SetText(timer.DynamicText());
    if (staticTimerTxt)
        staticTimerTxt->SetText(timer.StaticText());
    glitchId = s.modeEvents.glitchChanged.Subscribe([this](bool on) { SetGlitch(on); });
    backgroundId = s.modeEvents.backgroundChanged.Subscribe([this](bool shown) {
        if (hauntedModeBG)
            hauntedModeBG->SetActive(shown);
    });
    countdownId = s.modeEvents.countdownShown.Subscribe([this](bool shown) {
        if (huntedModeTimerUI)
            huntedModeTimerUI->SetActive(shown);
    });
    // The events tell of changes; a view built while the mode is on needs the state as it stands
    // now.
    const HauntedScreenState& now = s.HauntedScreen();
    SetGlitch(now.glitch);
    if (hauntedModeBG)
        hauntedModeBG->SetActive(now.background);
    if (huntedModeTimerUI)
        huntedModeTimerUI->SetActive(now.countdown);
}

void HauntedModeCtrler::SetGlitch(bool on) {
    glitchOn = on;
    if (on)
        plat::ScreenEffects::Set(GlitchEffectName, {plat::EffectKind::Glitch, glitchAmount});
    else
        plat::ScreenEffects::Clear(GlitchEffectName);
}

void HauntedModeCtrler::Update() {
    if (!glitchOn)
        return;
    // The pattern moves with real time, also while the game's time stands still.
    plat::EffectPass pass{plat::EffectKind::Glitch, glitchAmount};
    pass.time = float(GetEngine().Routines().RealTime());
    plat::ScreenEffects::Set(GlitchEffectName, pass);
}

void HauntedModeCtrler::OnDestroy() {
    // Effects are held by name outside this component, so a glitch still on would stay on the
    // screen.
    plat::ScreenEffects::Clear(GlitchEffectName);
    // The story functions outlive the scene's pages.
    if (FunctionsManager* s = FunctionsManager::GetInstanceDirectly(); s && s == story) {
        // The ids belong to the manager Connect was given, which is why another instance is left
        // alone.
        s->modeEvents.glitchChanged.Unsubscribe(glitchId);
        s->modeEvents.backgroundChanged.Unsubscribe(backgroundId);
        s->modeEvents.countdownShown.Unsubscribe(countdownId);
        MultiOutputTimer& timer = s->HuntedModeTimer();
        // Cleared if still this view's: a newer view may have lent its own labels already, and
        // those must stay.
        if (timer.dynamicTimerTxt == dynamicTimerTxt)
            timer.dynamicTimerTxt = nullptr;
        if (timer.staticTimerTxt == staticTimerTxt)
            timer.staticTimerTxt = nullptr;
    }
}

HauntedModeCtrler& BuildHauntedModeView(Canvas& canvas, Node& root) {
    HauntedModeCtrler& ctrler = canvas.Owner().AddComponent<HauntedModeCtrler>();

    Node& bg = root.CreateChild("HauntedModeBG");
    bg.StretchToParent();
    Image& picture = bg.AddWidget<Image>();
    picture.sprite = Sprite{HauntedPicture()};
    picture.raycastTarget = true; // the pages below cannot be used during the mode
    bg.SetActive(false);
    ctrler.hauntedModeBG = &bg;

    Node& timer = root.CreateChild("HuntedModeTimerUI");
    timer.Place(Vec2{0.5f, 1}, Vec2{0, -150}, Vec2{520, 230});
    timer.AddWidget<Image>(plat::Colour::Rgba8(20, 0, 4, 200)).raycastTarget = false;
    ctrler.dynamicTimerTxt = &Label(timer, "Remaining", Vec2{0, -20}, Vec2{500, 130}, 110);
    ctrler.staticTimerTxt = &Label(timer, "Limit", Vec2{0, -155}, Vec2{500, 56}, 34);
    ctrler.staticTimerTxt->color = plat::Colour::Rgba8(200, 150, 150);
    timer.SetActive(false);
    ctrler.huntedModeTimerUI = &timer;

    // Comes last, because Connect uses the labels and nodes stored above and may show them at
    // once. Without story functions the view stays hidden.
    if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly())
        ctrler.Connect(*story);
    return ctrler;
}

void ConnectStoryWindows(FunctionsManager& story) {
    story.hooks.showMessage = [](const std::string& messageKey, const std::string& titleKey,
                                 StoryHooks::Done onClose) {
        // The hook receives message then title, the window function takes title then message.
        UIUtility::ShowLocalizedMsg(titleKey, messageKey, std::move(onClose));
    };
    story.hooks.showText = [](const std::string& text) {
        UIUtility::ShowMessage(DialogWindowCtrler::DialogType::normal, text, nullptr);
    };
    story.hooks.showYesNo = [](const std::string& messageKey, std::function<void(int)> answer) {
        UIUtility::ShowYesNoDialog(messageKey, std::move(answer));
    };
    story.hooks.showHauntedModeMsg = [](bool hunted, StoryHooks::Done onClose) {
        if (DialogWindowCtrler* windows = DialogWindowCtrler::GetInstanceDirectly()) {
            windows->ShowHauntedModeMsg(hunted, std::move(onClose));
            return;
        }
        plat::Log::Warning("no message window for the haunted-mode warning");
        // With no window nothing will close, so the callback runs here and whatever waits for it
        // goes on. The branch above has moved onClose away and returns before this.
        if (onClose)
            onClose();
    };
}

} // namespace ghostline
