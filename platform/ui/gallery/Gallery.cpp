/*
 * Builds a page that shows the UI widgets in use and runs it in a window. BuildGallery creates a
 * fixed title bar and a scrolling vertical list, then fills the list section by section through
 * small helpers that create a node, attach widgets and mostly return a reference for further
 * set-up. The Gallery it returns points at a few of those nodes and widgets, which belong to the
 * canvas tree. RunGallery makes the window, engine and canvas, then loops over input, engine step
 * and drawing until the window closes or the frame count is reached, and can save a picture at the
 * end.
 */
#include "platform/ui/gallery/Gallery.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIAnimation.h"

#include <cmath>

namespace plat::ui {

namespace {

const Colour kInk = Colour::Rgba8(33, 33, 44);
const Colour kAccent = Colour::Rgba8(32, 120, 220);
const Colour kPanel = Colour::Rgba8(255, 255, 255);
const Colour kBackdrop = Colour::Rgba8(236, 238, 244);
const Colour kBubbleThem = Colour::Rgba8(255, 255, 255);
const Colour kBubbleMe = Colour::Rgba8(150, 220, 120);

// The height is only a preference reported through the LayoutElement; the vertical group of the
// list is what places the row, so the parent needs such a group.
Node& Row(Node& parent, const std::string& name, float height) {
    Node& n = parent.CreateChild(name);
    n.AddWidget<LayoutElement>().SetPreferredHeight(height);
    return n;
}

Text& Label(Node& parent, const std::string& name, const std::string& text, float size,
            const Colour& color = kInk, TextAnchor align = TextAnchor::MiddleLeft) {
    Node& n = parent.CreateChild(name);
    n.StretchToParent();
    auto& t = n.AddWidget<Text>(text, size);
    t.color = color;
    t.alignment = align;
    // The text covers its whole parent, so as a raycast target it would be hit in place of the
    // graphic beneath it.
    t.raycastTarget = false;
    return t;
}

// A text that takes the height of its wrapped lines inside the vertical list.
Text& Paragraph(Node& parent, const std::string& name, const std::string& text, float size) {
    Node& n = parent.CreateChild(name);
    auto& t = n.AddWidget<Text>(text, size);
    t.color = kInk;
    t.raycastTarget = false;
    return t;
}

// The width counts only under a parent whose layout group reads preferred widths, as the button
// row does. The image is added before the button so that it can serve as its target graphic.
Button& MakeButton(Node& parent, const std::string& name, const std::string& text,
                   const Colour& color, float width) {
    Node& n = parent.CreateChild(name);
    n.AddWidget<LayoutElement>().SetPreferredWidth(width);
    auto& img = n.AddWidget<Image>(color);
    auto& b = n.AddWidget<Button>();
    b.targetGraphic = &img;
    Label(n, "Text", text, 30, Colour::White(), TextAnchor::MiddleCenter);
    return b;
}

// Red rises and blue falls from left to right while green goes from 120 to 220 over the rows. With
// w = 64, x = 21 gives red 255 * 21 / 63 = 85 and blue 170. Both sizes must be at least 2, since w
// - 1 and h - 1 are divisors.
std::shared_ptr<Texture> GradientTexture(int w, int h) {
    // The plat:: prefix picks the pixel buffer; plain Image in this namespace is the widget.
    plat::Image img = plat::Image::Filled(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.Pixel(x, y);
            p[0] = uint8_t(255 * x / (w - 1));
            p[1] = uint8_t(120 + 100 * y / (h - 1));
            p[2] = uint8_t(255 - 255 * x / (w - 1));
            p[3] = 255;
        }
    return Texture::Make(std::move(img));
}

std::shared_ptr<Texture> CheckerTexture(int n, int cell) {
    plat::Image img = plat::Image::Filled(n * cell, n * cell, 0, 0, 0);
    for (int y = 0; y < n * cell; ++y)
        for (int x = 0; x < n * cell; ++x) {
            // Cells whose column and row add up to an odd number are dark: with cell = 8, pixel
            // (8, 0) is in cell 1 + 0 and dark, pixel (8, 8) in cell 1 + 1 and light.
            bool dark = ((x / cell) + (y / cell)) % 2;
            uint8_t* p = img.Pixel(x, y);
            p[0] = dark ? 60 : 240;
            p[1] = dark ? 60 : 200;
            p[2] = dark ? 90 : 80;
            p[3] = 255;
        }
    return Texture::Make(std::move(img));
}

// A chat bubble: a background that grows with its wrapped text, against the left or right.
void Bubble(Node& list, const std::string& text, bool mine) {
    Node& row = list.CreateChild(mine ? "bubble me" : "bubble them");
    auto& rowLayout = row.AddWidget<HorizontalLayoutGroup>();
    rowLayout.childAlignment = mine ? TextAnchor::UpperRight : TextAnchor::UpperLeft;
    // Without forced expansion the bubble keeps its own width, which leaves free space in the row
    // for the left or right alignment to show.
    rowLayout.childForceExpandWidth = false;
    rowLayout.childForceExpandHeight = false;
    Node& bubble = row.CreateChild("bubble");
    bubble.AddWidget<Image>(mine ? kBubbleMe : kBubbleThem);
    auto& inner = bubble.AddWidget<VerticalLayoutGroup>();
    inner.padding = {20, 20, 14, 14};
    inner.childForceExpandHeight = false;
    auto& le = bubble.AddWidget<LayoutElement>();
    le.SetPreferredWidth(460);
    le.SetFlexibleWidth(0); // the text inside would otherwise let the bubble fill the row
    Paragraph(bubble, "msg", text, 28);
}

Node& Section(Node& list, const std::string& title) {
    Text& t = Paragraph(list, "section " + title, title, 26);
    t.color = Colour::Rgba8(110, 110, 130);
    t.bold = true;
    return t.GetNode();
}

} // namespace

// Expects a canvas that outlives the returned Gallery's use, because the result holds plain
// pointers into its tree. Each call adds another page under the root.
Gallery BuildGallery(Canvas& canvas) {
    Gallery g;
    Node& page = canvas.Root().CreateChild("Gallery");
    page.StretchToParent();
    page.AddWidget<Image>(kBackdrop);
    g.page = &page;

    // Title bar, fixed above the scrolling part.
    Node& bar = page.CreateChild("Title bar");
    // Anchored to both top corners with the pivot on the top edge, the bar spans the page's width
    // and hangs 110 down from the top.
    bar.SetAnchors({0, 1}, {1, 1});
    bar.SetPivot({.5f, 1});
    bar.SetSizeDelta({0, 110});
    bar.AddWidget<Image>(Colour::Rgba8(40, 44, 60));
    Label(bar, "Title", "元件展示 Widget Gallery", 38, Colour::White(), TextAnchor::MiddleCenter);

    Node& scrollNode = page.CreateChild("Scroll View");
    // The 110 repeats the title bar's height; change both together, or the list slides under the
    // bar or leaves a gap.
    scrollNode.StretchToParent(0, 0, 110, 0);
    auto& scroll = scrollNode.AddWidget<ScrollRect>();
    Node& viewport = scrollNode.CreateChild("Viewport");
    viewport.StretchToParent();
    // Clips the content to the viewport, since the list is taller than the part on show.
    viewport.AddWidget<RectMask>();
    Node& content = viewport.CreateChild("Content");
    // Pinned to the viewport's top edge with the pivot there too, so the content grows downwards
    // as sections are added. The size delta of 0 keeps it as wide as the viewport.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& list = content.AddWidget<VerticalLayoutGroup>();
    list.padding = {30, 30, 30, 60};
    list.spacing = 22;
    list.childForceExpandHeight = false;
    // Sets the content's height from the preferred height of the list and leaves the width to the
    // anchors.
    content.AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
    scroll.content = &content;
    scroll.viewport = &viewport;
    g.scroll = &scroll;

    // Buttons first, so the coloured one sits at a known place near the top.
    Section(content, "按鈕 Buttons");
    Node& buttons = Row(content, "Buttons", 90);
    auto& buttonRow = buttons.AddWidget<HorizontalLayoutGroup>();
    buttonRow.spacing = 20;
    buttonRow.childForceExpandWidth = false;
    g.okButtonColor = kAccent;
    Button& ok = MakeButton(buttons, "OK Button", "確認 OK", kAccent, 300);
    g.okButton = &ok.GetNode();
    Button& off = MakeButton(buttons, "Disabled Button", "停用 Disabled", kAccent, 300);
    // Uses the same colour as the OK button, so a difference in looks comes from the disabled
    // state alone.
    off.SetInteractable(false);

    Section(content, "文字 Text");
    g.greeting = &Paragraph(content, "Greeting", "你好，世界 Hello", 44);
    Paragraph(content, "Rich text",
              "聊天訊息會自動換行，泡泡的高度跟著文字長短改變。Messages wrap and bubbles grow "
              "with their text. <color=#d03030>紅色強調</color>、<b>粗體 bold</b>、"
              "<i>斜體 italic</i>、<link=https://example.com><color=#2078dc>連結 link</color>"
              "</link>。",
              28);

    Section(content, "圖片 Images");
    Node& images = Row(content, "Images", 160);
    auto& imageRow = images.AddWidget<HorizontalLayoutGroup>();
    imageRow.spacing = 20;
    imageRow.childForceExpandWidth = false;
    for (Colour c :
         {Colour::Rgba8(230, 80, 80), Colour::Rgba8(250, 190, 60), Colour::Rgba8(70, 170, 90)}) {
        Node& sw = images.CreateChild("Swatch");
        sw.AddWidget<LayoutElement>().SetPreferredWidth(100);
        sw.AddWidget<Image>(c);
    }
    Node& picture = images.CreateChild("Picture (aspect kept)");
    picture.AddWidget<LayoutElement>().SetPreferredWidth(180);
    auto& pic = picture.AddWidget<Image>();
    pic.SetSprite(Sprite{GradientTexture(64, 32)});
    // The texture is 64 by 32, twice as wide as high, so drawn 180 wide it is 90 high instead of
    // being stretched to the slot.
    pic.preserveAspect = true;
    Node& raw = images.CreateChild("Raw image (uv rect)");
    raw.AddWidget<LayoutElement>().SetPreferredWidth(160);
    auto& rawImg = raw.AddWidget<RawImage>();
    rawImg.texture = CheckerTexture(8, 8);
    // Half of the texture each way: 32 of 64 pixels, so 4 by 4 of the 8 by 8 cells are shown.
    rawImg.uvRect = plat::Rect{0, 0, 0.5f, 0.5f};

    Section(content, "開關與滑桿 Toggle and slider");
    Node& toggleRow = Row(content, "Toggle", 70);
    Node& box = toggleRow.CreateChild("Box");
    box.Place({0, .5f}, {0, 0}, {56, 56});
    box.SetPivot({0, .5f});
    box.AddWidget<Image>(Colour::Rgba8(200, 200, 210));
    auto& toggle = box.AddWidget<Toggle>();
    Node& check = box.CreateChild("Checkmark");
    // An inset of 10 on each side leaves a 36 by 36 mark in the 56 by 56 box.
    check.StretchToParent(10, 10, 10, 10);
    toggle.graphic = &check.AddWidget<Image>(kAccent);
    toggle.targetGraphic = box.GetWidget<Image>();
    // Comes after the graphic is assigned, so this call also brings the check mark in line with
    // the state, and it raises no onValueChanged.
    toggle.SetIsOnWithoutNotify(true);
    Node& toggleLabel = toggleRow.CreateChild("Label");
    // The label begins at 76: the box's 56 plus a gap of 20.
    toggleLabel.StretchToParent(76, 0, 0, 0);
    Label(toggleLabel, "Text", "自動捲動 Auto scroll", 30);

    Node& sliderRow = Row(content, "Slider", 50);
    Node& track = sliderRow.CreateChild("Track");
    // 18 off the top and bottom of a 50 high row leaves a track 14 high; the 40 high handle stands
    // out over it on both sides.
    track.StretchToParent(0, 0, 18, 18);
    track.AddWidget<Image>(Colour::Rgba8(200, 200, 210));
    auto& slider = sliderRow.AddWidget<Slider>();
    Node& fill = track.CreateChild("Fill");
    fill.SetAnchors({0, 0}, {0, 1});
    fill.SetSizeDelta({0, 0});
    fill.SetPivot({0, .5f});
    fill.AddWidget<Image>(kAccent);
    Node& handle = track.CreateChild("Handle");
    handle.SetSizeDelta({40, 40});
    handle.AddWidget<Image>(Colour::Rgba8(20, 80, 170));
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    slider.targetGraphic = handle.GetWidget<Image>();
    slider.SetValueWithoutNotify(0.6f);
    sliderRow.AddWidget<Image>(Colour::Clear()); // the whole row takes presses

    Section(content, "選單與輸入 Dropdown and input");
    Node& dropRow = Row(content, "Dropdown", 70);
    dropRow.AddWidget<Image>(kPanel);
    auto& dropdown = dropRow.AddWidget<Dropdown>();
    dropdown.options = {"繁體中文", "English", "日本語"};
    Node& caption = dropRow.CreateChild("Caption");
    caption.StretchToParent(20, 20, 0, 0);
    dropdown.captionText = &Label(caption, "Text", "", 30);
    // Called once both the options and captionText are set, as the caption shows one of the
    // options.
    dropdown.RefreshShownValue();

    // Builds one input row and returns the field, so the caller can give it a first text. The text
    // and the placeholder are stretched over the same area and so lie on top of each other.
    auto field = [&](const std::string& name, const std::string& hint, ContentType type) {
        Node& row = Row(content, name, 70);
        row.AddWidget<Image>(kPanel);
        auto& f = row.AddWidget<InputField>();
        f.contentType = type;
        Node& area = row.CreateChild("Text Area");
        area.StretchToParent(20, 20, 0, 0);
        f.textComponent = &Label(area, "Text", "", 30);
        f.placeholder = &Label(area, "Placeholder", hint, 30, Colour::Rgba8(150, 150, 160));
        return &f;
    };
    field("Name", "輸入名字 Enter your name", ContentType::Standard)->SetText("黎明");
    field("Email", "電子郵件 E-mail", ContentType::EmailAddress);

    Section(content, "聊天泡泡 Chat bubbles");
    Bubble(content, "你好！今天放學後要不要一起去圖書館？", false);
    Bubble(content, "好啊 OK, see you at 4.", true);
    Bubble(content,
           "記得帶上那張舊照片，我想確認一下背景裡的那扇門是不是學校的後門。The old photo, "
           "please.",
           false);

    Section(content, "回覆卡片 Reply carousel");
    Node& carouselRow = Row(content, "Carousel", 180);
    auto& paged = carouselRow.AddWidget<PagedScrollView>();
    Node& cview = carouselRow.CreateChild("Viewport");
    // Keeps 40 of the row's 180 free at the bottom for the page indicator, which is 30 high, so a
    // gap of 10 remains.
    cview.StretchToParent(0, 0, 0, 40);
    cview.AddWidget<RectMask>();
    cview.AddWidget<Image>(kPanel);
    Node& ccontent = cview.CreateChild("Content");
    paged.viewport = &cview;
    paged.content = &ccontent;
    const char* replies[] = {"我馬上到。 On my way.", "等等，那是誰？ Wait, who is that?",
                             "不要去！ Don't go!"};
    for (const char* r : replies) {
        auto pageNode = Node::Create("Reply");
        Label(*pageNode, "Text", r, 32, kInk, TextAnchor::MiddleCenter);
        // Hands the node over to the scroll view. The label has to be added before this, because
        // pageNode is empty after the move.
        paged.AddPage(std::move(pageNode));
    }
    Node& dots = carouselRow.CreateChild("Page indicator");
    dots.SetAnchors({0, 0}, {1, 0});
    dots.SetPivot({.5f, 0});
    dots.SetSizeDelta({0, 30});
    auto& dotRow = dots.AddWidget<HorizontalLayoutGroup>();
    dotRow.childAlignment = TextAnchor::MiddleCenter;
    dotRow.childForceExpandWidth = false;
    // The group leaves the heights alone, so each dot keeps the 16 from its size delta; the width
    // of 16 is given through the LayoutElement.
    dotRow.childControlHeight = false;
    dotRow.spacing = 14;
    std::vector<Image*> dotImages;
    // One dot for each entry of replies, so the 3 must follow that list. The first dot starts in
    // the accent colour, for page index 0.
    for (int i = 0; i < 3; ++i) {
        Node& d = dots.CreateChild("Dot");
        d.SetSizeDelta({16, 16});
        d.AddWidget<LayoutElement>().SetPreferredWidth(16);
        dotImages.push_back(&d.AddWidget<Image>(i == 0 ? kAccent : Colour::Rgba8(190, 190, 200)));
    }
    // The vector is captured by copy because the local one is gone when pages turn; the images it
    // points at belong to the same row as the scroll view. Pages count from 0, so page 1 colours
    // the second dot and greys the others.
    paged.onPageChanged.AddListener([dotImages](int page) {
        for (size_t i = 0; i < dotImages.size(); ++i)
            dotImages[i]->color = int(i) == page ? kAccent : Colour::Rgba8(190, 190, 200);
    });
    g.carousel = &paged;

    Section(content, "動畫 Animation");
    Node& animRow = Row(content, "Animation", 120);
    auto& animLayout = animRow.AddWidget<HorizontalLayoutGroup>();
    animLayout.spacing = 20;
    animLayout.childForceExpandWidth = false;
    Node& fadeBtnNode = animRow.CreateChild("Fade Button");
    fadeBtnNode.AddWidget<LayoutElement>().SetPreferredWidth(300);
    auto& fadeImg = fadeBtnNode.AddWidget<Image>(Colour::Rgba8(120, 80, 200));
    // As a UIButton it obeys the animation lock, so a second press during the 0.4 second fade has
    // no effect.
    auto& fadeBtn = fadeBtnNode.AddWidget<UIButton>();
    fadeBtn.targetGraphic = &fadeImg;
    Label(fadeBtnNode, "Text", "淡入淡出 Fade", 30, Colour::White(), TextAnchor::MiddleCenter);
    Node& panel = animRow.CreateChild("Fade Panel");
    panel.AddWidget<LayoutElement>().SetPreferredWidth(340);
    panel.AddWidget<Image>(Colour::Rgba8(250, 220, 120));
    // ApplyFraction fades the panel through this group's alpha, and Start turns off its
    // interactable flag while the fade runs.
    panel.AddWidget<CanvasGroup>();
    Label(panel, "Text", "出現了！ Here I am.", 30, kInk, TextAnchor::MiddleCenter);
    auto& element = panel.AddWidget<UIElement>("Gallery", "FadePanel");
    element.showAnimation = {UIAnimKind::Fade, 0.4f, Ease::OutQuad};
    element.hideAnimation = {UIAnimKind::Fade, 0.4f, Ease::InQuad};
    // IsVisible changes as soon as a show or hide starts, not at its end. It is true for a new
    // element, so the first press hides the panel. The listener holds a reference, so the panel
    // must live as long as the button.
    fadeBtn.onClick.AddListener([&element] {
        if (element.IsVisible())
            element.Hide();
        else
            element.Show();
    });
    g.fadePanel = &element;
    return g;
}

// Returns 0 on success, and 1 when no window could be made or the requested screenshot could not
// be saved.
int RunGallery(const GalleryOptions& options) {
    WindowOptions wo;
    wo.title = "Ghostline widget gallery";
    wo.width = options.width;
    wo.height = options.height;
    // Only an open-ended run waits for the display; a run with a fixed number of frames need not.
    wo.vsync = options.frames < 0;
    auto window = Window::Create(wo);
    if (!window) {
        Log::Error("gallery: no window could be made");
        return 1;
    }
    // Declared after the window and therefore destroyed before it, so the canvas's object goes
    // while the window still exists.
    Engine engine;
    GameObject& object = engine.CreateObject("Gallery Canvas");
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.SetScreenSize(window->Size(), window->PixelScale());
    BuildGallery(canvas);
    const Colour background{0.1f, 0.1f, 0.12f, 1};
    // A negative count runs until the window closes; a count of 3 runs frames 0, 1 and 2, and 0
    // skips the loop altogether.
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (!window->PollEvents())
            break;
        // Repeated each frame so that the canvas follows a resized window. Input and the engine
        // step come before drawing, so a frame shows the result of its own input.
        canvas.SetScreenSize(window->Size(), window->PixelScale());
        canvas.ProcessInput(window->GetInput());
        // A fixed step, whatever the real frame time: 60 frames always advance the engine by one
        // second, which makes runs with a frame count repeatable in length.
        engine.Step(1 / 60.0);
        Renderer& r = window->GetRenderer();
        r.BeginFrame(background);
        canvas.Draw(r);
        window->Present();
    }
    int status = 0;
    // With an empty path the capture is not tried and the status stays 0.
    if (!options.screenshotPath.empty() && !window->CaptureToPng(options.screenshotPath))
        status = 1;
    return status;
}

} // namespace plat::ui
