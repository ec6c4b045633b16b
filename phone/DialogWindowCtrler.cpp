/*
 * Builds the phone's message windows under one root and shows one at a time over a shared
 * backdrop. Each Show call sets its texts and callback and then ends in Open, which swaps the
 * window, colours the backdrop, points the back key at a button and plays the sound. A confirm
 * press only starts the fade-out; the end of that animation reaches HideWindow, which clears the
 * state and then runs the stored callback. A yes/no answer is passed on at the press itself,
 * through a callback of its own. Before BuildView the view pointers are null, and the null checks
 * let the calls run without a screen.
 */
#include "phone/DialogWindowCtrler.h"

#include "phone/LocalizedText.h"
#include "phone/UISoundEffectManager.h"
#include "phone/theme/Theme.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

namespace ghostline {

using namespace plat::ui;
using plat::Colour;

namespace {

// Fills the whole parent. Rich text is off, so tag-like characters in a message are not read as
// markup, and the label takes no raycasts, so a tap on a button's caption reaches the button.
Text& Label(Node& parent, const char* name, float size, TextAnchor align, const Colour& color) {
    Node& n = parent.CreateChild(name);
    n.StretchToParent();
    Text& t = n.AddWidget<Text>("", size);
    t.alignment = align;
    t.color = color;
    t.richText = false;
    t.raycastTarget = false;
    return t;
}

// The caption is bound to a localization term instead of a fixed text. The button is returned so
// that the caller can attach its own click handler.
Button& WindowButton(Node& parent, const char* name, const char* term, Vec2 anchor, Vec2 pos,
                     const Colour& color) {
    Node& n = parent.CreateChild(name);
    n.Place(anchor, pos, {220, 76});
    Image& img = n.AddWidget<Image>(color);
    Button& b = n.AddWidget<Button>();
    b.targetGraphic = &img;
    Localize(Label(n, "Text", theme::kBodyFont, TextAnchor::MiddleCenter, Colour::White()), term);
    return b;
}

// A window: a card in the middle of the screen with a message and buttons at its foot.
Node& Window(Node& parent, const char* name, const Colour& color, float height, Text*& message) {
    Node& w = parent.CreateChild(name);
    w.Place({0.5f, 0.5f}, {0, 0}, {600, height});
    w.AddWidget<Image>(color);
    // The inset of 130 at the foot keeps the message clear of the buttons: one 76 high centred 70
    // above the edge reaches up to 108.
    Node& body = w.CreateChild("Body");
    body.StretchToParent(40, 40, 40, 130);
    message = &Label(body, "Message", theme::kBodyFont, TextAnchor::MiddleCenter, theme::kInk);
    // Every window starts inactive; Open activates the one asked for.
    w.SetActive(false);
    return w;
}

} // namespace

void DialogWindowCtrler::BuildView(Node& parent) {
    normalBG = theme::kBackdrop;
    specialBG = theme::kSpecialBackdrop;
    Node& root = parent.CreateChild("Message Windows");
    root.StretchToParent();
    root.AddWidget<CanvasGroup>();
    selfElem = &root.AddWidget<UIElement>("Windows", "MessageWindow");
    selfElem->showAnimation = {UIAnimKind::Fade, 0.2f, Ease::OutQuad};
    selfElem->hideAnimation = {UIAnimKind::Fade, 0.2f, Ease::InQuad};
    // Ties the stored callback to the end of the fade, so it runs once the window has gone and not
    // at the press.
    selfElem->onHideFinished.AddListener([this] { HideWindow(); });
    bg = &root.AddWidget<Image>(normalBG); // the backdrop also catches taps behind the windows

    auto confirm = [this] { ConfirmBtnPressed(); };
    normalWindow = &Window(root, "Normal Window", theme::kWindow, 420, normalMsgBox);
    WindowButton(*normalWindow, "Confirm", InterfaceTerms::ConfirmBtnLabel, {0.5f, 0}, {0, 70},
                 theme::kAccent)
        .onClick.AddListener(confirm);
    importantWindow =
        &Window(root, "Important Window", theme::kImportantWindow, 480, importantMsgBox);
    WindowButton(*importantWindow, "Confirm", InterfaceTerms::ConfirmBtnLabel, {0.5f, 0}, {0, 70},
                 theme::kBadge)
        .onClick.AddListener(confirm);
    binaryWindow = &Window(root, "Binary Window", theme::kWindow, 420, binaryMsgBox);
    // The ids given to BtnPressed are what the question's callback receives: 0 for yes, 1 for no.
    WindowButton(*binaryWindow, "Yes", InterfaceTerms::YesBtnLabel, {0.5f, 0}, {-130, 70},
                 theme::kAccent)
        .onClick.AddListener([this] { BtnPressed(0); });
    WindowButton(*binaryWindow, "No", InterfaceTerms::NoBtnLabel, {0.5f, 0}, {130, 70},
                 theme::kSubtleInk)
        .onClick.AddListener([this] { BtnPressed(1); });

    textMeshRendererDialogWin =
        &Window(root, "Icon Window", theme::kWindow, 520, textMeshRendererMsgBox);
    // The frame is kept because the library hint and the haunted message share this window and
    // recolour it.
    txtMeshWinImg = textMeshRendererDialogWin->GetWidget<Image>();
    Node& icon = textMeshRendererDialogWin->CreateChild("Icon");
    icon.Place({0.5f, 1}, {0, -80}, {96, 96});
    iconImg = &icon.AddWidget<Image>();
    // Moves the text's top edge down to 150, below the icon, which is 96 high, centred 80 from the
    // top and so ends at 128.
    textMeshRendererMsgBox->GetNode().Parent()->StretchToParent(40, 40, 150, 130);
    WindowButton(*textMeshRendererDialogWin, "Confirm", InterfaceTerms::ConfirmBtnLabel, {0.5f, 0},
                 {0, 70}, theme::kAccent)
        .onClick.AddListener(confirm);

    // Window makes a message label in each window; here the coloured rows take its place, so the
    // label is switched off.
    Text* unused = nullptr;
    mapExplainWin = &Window(root, "Map Explain Window", theme::kWindow, 520, unused);
    Node& rows = *mapExplainWin->Find("Body");
    auto& list = rows.AddWidget<VerticalLayoutGroup>();
    list.spacing = 12;
    list.childForceExpandHeight = true;
    unused->GetNode().SetActive(false);
    // Makes one legend line, a coloured dot with a label beside it. The text stays empty until
    // ShowMapExplainWin fills it.
    auto row = [&](const char* name, const Colour& dot) -> Text* {
        Node& r = rows.CreateChild(name);
        Node& d = r.CreateChild("Dot");
        d.Place({0, 0.5f}, {22, 0}, {36, 36});
        d.AddWidget<Image>().SetSprite(Sprite{theme::DiscTexture(dot)});
        Node& l = r.CreateChild("Label");
        l.StretchToParent(64, 0, 0, 0);
        Text& t = l.AddWidget<Text>("", theme::kBodyFont);
        t.alignment = TextAnchor::MiddleLeft;
        t.color = theme::kInk;
        return &t;
    };
    libraryLabel = row("Library", Colour::Rgba8(70, 150, 230));
    schoolLabel = row("School", Colour::Rgba8(240, 170, 60));
    hospitalLabel = row("Hospital", Colour::Rgba8(220, 70, 70));
    WindowButton(*mapExplainWin, "Confirm", InterfaceTerms::ConfirmBtnLabel, {0.5f, 0}, {0, 70},
                 theme::kAccent)
        .onClick.AddListener(confirm);

    // The timer is a child of the root and not of a window, so it can accompany whichever window
    // is open.
    Node& timer = root.CreateChild("Timer");
    timer.Place({0.5f, 1}, {0, -160}, {300, 80});
    timer.AddWidget<Image>(Colour(0, 0, 0, 0.6f));
    Label(timer, "Time", theme::kTitleFont, TextAnchor::MiddleCenter, Colour::White())
        .SetText("05:00");
    timerUI = &timer;
    timer.SetActive(false);

    selfElem->Hide(true);
}

// The common last step of showing a window. Callers store their callback and texts before it.
void DialogWindowCtrler::Open(Node* window, const Colour& backdrop) {
    // The old window goes off before the new one comes on, so reopening the same window leaves it
    // active.
    if (curWindow)
        curWindow->SetActive(false);
    if (bg)
        bg->SetColor(backdrop);
    if (window)
        window->SetActive(true);
    curWindow = window;
    // The back key answers the window in front: "no" to a question, else its confirm button.
    if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly(); story && window) {
        // Only the yes/no window has a "No" button; the others fall through to "Confirm".
        Node* back = window->Find("No") ? window->Find("No") : window->Find("Confirm");
        story->ClearBackBtn();
        if (Button* b = back ? back->GetWidget<Button>() : nullptr)
            story->RegisterBackBtn(b);
    }
    if (selfElem)
        selfElem->Show();
    if (uiSoundMgr)
        uiSoundMgr->PlayNotificationSound();
}

void DialogWindowCtrler::Show(DialogType type, const std::string& message, bool showTimer,
                              std::function<void()> cb) {
    Node* window = nullptr;
    Text* label = nullptr;
    switch (type) {
    case DialogType::normal:
        window = normalWindow;
        label = normalMsgBox;
        break;
    case DialogType::important:
    // Both types share the window and label; only the backdrop chosen at the end tells them apart.
    case DialogType::special:
        window = importantWindow;
        label = importantMsgBox;
        break;
    case DialogType::binaryAns:
        break; // the yes/no window has its own operation
    }
    if (label)
        label->SetText(message);
    if (curWindow)
        curWindow->SetActive(false);
    curWindow = nullptr;
    curCB = std::move(cb);
    // Only switched on here; HideWindow switches it off.
    if (showTimer && timerUI)
        timerUI->SetActive(true);
    Open(window, type == DialogType::special ? specialBG : normalBG);
}

void DialogWindowCtrler::ShowLibraryLocHint(std::function<void()> cb) {
    if (textMeshRendererMsgBox)
        textMeshRendererMsgBox->SetText(plat::Localization::Shared().Translate(LibraryLocHintKey));
    if (txtMeshWinImg)
        txtMeshWinImg->SetColor(theme::kWindow);
    // The same blue as the library's dot in the map explanation.
    if (iconImg)
        iconImg->SetSprite(Sprite{theme::DiscTexture(Colour::Rgba8(70, 150, 230))});
    curCB = std::move(cb);
    Open(textMeshRendererDialogWin, normalBG);
}

void DialogWindowCtrler::ShowHauntedModeMsg(bool huntedMode, std::function<void()> cb) {
    if (textMeshRendererMsgBox)
        textMeshRendererMsgBox->SetText(plat::Localization::Shared().Translate(HauntedModeKey));
    // Set on each use, since the library hint may have left the frame in its own colour.
    if (txtMeshWinImg)
        txtMeshWinImg->SetColor(theme::kImportantWindow);
    // The message is the same for both modes; the icon's colour (red for hunted, violet for
    // haunted) and the timer make the difference.
    if (iconImg)
        iconImg->SetSprite(Sprite{theme::DiscTexture(huntedMode ? Colour::Rgba8(200, 30, 30)
                                                                : Colour::Rgba8(90, 60, 140))});
    if (timerUI)
        timerUI->SetActive(huntedMode);
    curCB = std::move(cb);
    Open(textMeshRendererDialogWin, specialBG);
}

// The labels are translated at each opening, so they follow the language in use at that time.
void DialogWindowCtrler::ShowMapExplainWin(std::function<void()> cb) {
    plat::Localization& loc = plat::Localization::Shared();
    if (libraryLabel)
        libraryLabel->SetText(loc.Translate("ZAVForum/libraryLabel"));
    if (schoolLabel)
        schoolLabel->SetText(loc.Translate("ZAVForum/schoolLabel"));
    if (hospitalLabel)
        hospitalLabel->SetText(loc.Translate("ZAVForum/hospitalLabel"));
    curCB = std::move(cb);
    Open(mapExplainWin, normalBG);
}

void DialogWindowCtrler::ShowBinaryAnsWin(const std::string& message, std::function<void(int)> cb) {
    if (binaryMsgBox)
        binaryMsgBox->SetText(message);
    // Kept apart from curCB because it takes the chosen button's id and runs at the press, not
    // after the fade.
    btnCB = std::move(cb);
    Open(binaryWindow, normalBG);
}

// With a view, HideWindow follows when the fade ends; without one there is no animation to wait
// for, so it is called directly.
void DialogWindowCtrler::ConfirmBtnPressed() {
    if (selfElem)
        selfElem->Hide();
    else
        HideWindow();
    if (uiSoundMgr)
        uiSoundMgr->PlayConfirmSound();
}

void DialogWindowCtrler::BtnPressed(int btnID) {
    if (selfElem)
        selfElem->Hide();
    if (uiSoundMgr)
        uiSoundMgr->PlayConfirmSound();
    // Runs after the hide was requested, so if the answer opens another window, its show request
    // comes later than the hide.
    if (btnCB)
        btnCB(btnID);
    if (!selfElem)
        HideWindow();
}

void DialogWindowCtrler::HideWindow() {
    if (curWindow)
        curWindow->SetActive(false);
    curWindow = nullptr;
    // Done before the callback, so a timer that the callback's next window switches on stays on.
    if (timerUI)
        timerUI->SetActive(false);
    if (curCB) {
        // The callback may show the next window.
        auto cb = std::move(curCB);
        // Emptied before the call, not after: a window opened inside cb() stores its own callback
        // here, and clearing afterwards would lose it. A moved-from function is also not
        // guaranteed to be empty.
        curCB = nullptr;
        cb();
    }
}

std::string DialogWindowCtrler::ShownText() const {
    if (!curWindow)
        return {};
    // The map window's own "Message" label is empty and inactive, so its first row stands for the
    // window's text.
    if (curWindow == mapExplainWin && libraryLabel)
        return libraryLabel->GetText();
    // A deep search is needed because the label sits under "Body", not directly under the window.
    if (Node* m = curWindow->FindDeep("Message"))
        if (Text* t = m->GetWidget<Text>())
            return t->GetText();
    return {};
}

} // namespace ghostline
