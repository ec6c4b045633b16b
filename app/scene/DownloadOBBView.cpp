/*
 * Builds a one-page canvas in code, from the top down, and wires it in both directions: `obb` gets
 * pointers to the widgets, and the buttons call back into `obb`. The blocks under the header sit
 * at fixed offsets, so none moves when a text grows. The object is switched off last, once
 * everything is in place, and stays hidden until it is activated again. The button listeners hold
 * a reference to `obb`, which must therefore outlive them.
 */
#include "app/scene/DownloadOBBView.h"

#include "media/DownloadOBB.h"
#include "phone/LocalizedText.h"
#include "phone/native/NativePages.h"
#include "phone/theme/Theme.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <string>

namespace ghostline {

using namespace plat::ui;
using plat::Colour;

namespace {

constexpr float kWidth = 600;
constexpr Colour kTrack = Colour::Rgba8(214, 218, 228);

// Texts of this screen are the gate's own, in English, and not localised.
UIButton& Button(Node& page, const std::string& name, const std::string& text, float y,
                 const Colour& background, const Colour& ink) {
    Node& n = page.CreateChild(name);
    n.Place({0.5f, 1}, {0, y}, {kWidth, 88});
    Image& bg = n.AddWidget<Image>(background);
    UIButton& b = n.AddWidget<UIButton>();
    b.targetGraphic = &bg;
    Text& label = StretchedLabel(n, "Text", theme::kBodyFont, ink, TextAnchor::MiddleCenter);
    label.SetText(text);
    label.bold = true;
    return b;
}

} // namespace

DownloadOBBView BuildDownloadOBBView(plat::Engine& engine, DownloadOBB& obb) {
    DownloadOBBView v;
    plat::GameObject& object = engine.CreateObject("Expansion File Screen");
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.sortOrder = NativePagesHost::canvasSortOrder - 1; // over the phone, under its pickers
    Node& page = canvas.Root().CreateChild("Download Page");
    page.StretchToParent();
    page.AddWidget<Image>(theme::kPageBackground);

    Node& header = page.CreateChild("Header");
    // Stretched along the top edge: the zero width delta keeps the page's full width, while the
    // height is the status bar and the header together.
    header.SetAnchors({0, 1}, {1, 1});
    header.SetPivot({0.5f, 1});
    header.SetSizeDelta({0, theme::kStatusBarHeight + theme::kHeaderHeight});
    header.SetAnchoredPosition({0, 0});
    header.AddWidget<Image>(theme::kHeader);
    Node& title = header.CreateChild("Title");
    // Leaves the status bar's height free, so the title centres in the header part alone.
    title.StretchToParent(0, 0, theme::kStatusBarHeight, 0);
    Text& titleText = StretchedLabel(title, "Text", theme::kTitleFont, theme::kHeaderText,
                                     TextAnchor::MiddleCenter);
    titleText.SetText("Game Content");
    titleText.bold = true;

    // Negative, as y falls below the page's top edge. Each block below subtracts its own distance
    // from this, so making one taller means shifting the ones after it by hand.
    const float top = -(theme::kStatusBarHeight + theme::kHeaderHeight);
    Node& status = page.CreateChild("Status");
    status.Place({0.5f, 1}, {0, top - 40}, {kWidth, 220});
    obb.label =
        &StretchedLabel(status, "Text", theme::kBodyFont, theme::kInk, TextAnchor::MiddleCenter);

    Node& field = page.CreateChild("Folder");
    field.Place({0.5f, 1}, {0, top - 290}, {kWidth, 80});
    field.AddWidget<Image>(Colour::White());
    InputField& input = field.AddWidget<InputField>();
    Node& area = field.CreateChild("Text Area");
    area.StretchToParent(20, 20, 0, 0);
    input.textComponent =
        &StretchedLabel(area, "Text", theme::kNameFont, theme::kInk, TextAnchor::MiddleLeft);
    // A long folder path stays on one line instead of wrapping out of the 80-unit field.
    input.textComponent->wrap = false;
    obb.inputField = &input;

    Node& bar = page.CreateChild("Progress");
    bar.Place({0.5f, 1}, {0, top - 400}, {kWidth, 18});
    bar.AddWidget<Image>(kTrack);
    Slider& slider = bar.AddWidget<Slider>();
    slider.SetInteractable(false); // shows progress; the player does not drag it
    Node& fill = bar.CreateChild("Fill");
    // Both anchors sit on the left edge and the size delta is zero, so the fill starts without
    // width, matching the value 0 set below.
    fill.SetAnchors({0, 0}, {0, 1});
    fill.SetPivot({0, 0.5f});
    fill.SetSizeDelta({0, 0});
    fill.AddWidget<Image>(theme::kAccent).raycastTarget = false;
    slider.fillRect = &fill;
    slider.SetValueWithoutNotify(0);
    obb.progressBar = &slider;

    Node& speed = page.CreateChild("Speed");
    speed.Place({0.5f, 1}, {0, top - 430}, {kWidth, 48});
    obb.speedLabel = &StretchedLabel(speed, "Text", theme::kNameFont, theme::kSubtleInk,
                                     TextAnchor::MiddleCenter);

    // The three buttons step down by 110, so with a height of 88 a gap of 22 stays between them.
    v.downloadButton =
        &Button(page, "Download", "Download", top - 520, theme::kAccent, Colour::White());
    v.sdCardButton =
        &Button(page, "SD Card", "Use the SD card", top - 630, Colour::White(), theme::kAccent);
    v.goOnButton =
        &Button(page, "Go On", "Play without it", top - 740, Colour::White(), theme::kSubtleInk);
    // Only this button is also handed to `obb`; the other two reach the caller through the
    // returned struct.
    obb.downloadBtn = v.downloadButton;
    v.downloadButton->onClick.AddListener([&obb] { obb.StartDownloadingOBB(); });
    v.sdCardButton->onClick.AddListener([&obb] { obb.TryChangeToOBBSDCardPath(); });
    v.goOnButton->onClick.AddListener([&obb] { obb.HideCanvas(); });

    obb.canvasGO = &object;
    object.SetActive(false);
    return v;
}

} // namespace ghostline
