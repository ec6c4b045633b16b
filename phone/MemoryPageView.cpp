/*
 * Builds the nodes of the covers' page and of the video panel, then hands them to the page
 * controller. The cover template stays inactive and serves as the source that
 * MemoryPageCtrler::Init copies into the covers column. The video panel hangs from the canvas root
 * instead of the page, so it does not depend on the page being open. Components already on the
 * canvas's object are reused, and the controller's own player and colours are kept. Call it before
 * Init, which needs the template, the covers root and the player.
 */
#include "phone/MemoryPageView.h"
#include "media/SubtitleDisplayer.h"
#include "media/SubtitleFileManager.h"

#include "phone/MemoryPageCtrler.h"
#include "phone/MemoryVideoCtrler.h"
#include "phone/VideoPlayerUICtrler.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "platform/video/VideoPlayer.h"

namespace ghostline {

using namespace plat::ui;

namespace {

// Makes one centred, empty subtitle line. Rich text is off, so markup characters in a subtitle are
// shown as written, and the line takes no taps, so they reach the backdrop behind it.
Text& Line(Node& parent, const std::string& name, float fromBottom) {
    Node& n = parent.CreateChild(name);
    n.Place(Vec2{0.5f, 0}, Vec2{0, fromBottom}, Vec2{680, 90});
    Text& t = n.AddWidget<Text>("", 30);
    t.color = plat::Colour::White();
    t.alignment = TextAnchor::MiddleCenter;
    t.richText = false;
    t.raycastTarget = false;
    return t;
}

} // namespace

MemoryPageView BuildMemoryPage(Canvas& canvas, Node& parent, MemoryPageCtrler& memories) {
    MemoryPageView v;

    // The covers: a column of pictures with their titles; a lock over a locked one.
    Node& page = parent.CreateChild("MemoryPage");
    page.StretchToParent();
    v.page = &page;
    Node& covers = page.CreateChild("Covers");
    covers.StretchToParent();
    auto& column = covers.AddWidget<VerticalLayoutGroup>();
    column.padding = Padding{40, 40, 140, 40};
    column.spacing = 28;
    column.childAlignment = TextAnchor::UpperCenter;
    // The column places the covers without resizing them, so each keeps the template's 480 by 320.
    // Three covers with two gaps take 3 * 320 + 2 * 28 = 1016 units of height, padding aside.
    column.childControlWidth = column.childControlHeight = false;
    column.childForceExpandWidth = column.childForceExpandHeight = false;
    v.covers = &covers;

    // The child names "Cover", "Label" and "Lock" are what MemoryVideoCtrler::BindView looks up in
    // every copy; a renamed child would silently stay unbound.
    Node& templ = page.CreateChild("CoverTemplate");
    templ.Place(Vec2{0.5f, 0.5f}, Vec2{}, Vec2{480, 320});
    templ.AddWidget<Image>(plat::Colour::Rgba8(30, 30, 40));
    // The button sits on the cover's own node. The images and the text above it have raycastTarget
    // off, so that a tap anywhere on the cover reaches it.
    templ.AddWidget<Button>();
    templ.AddWidget<MemoryVideoCtrler>();
    Node& cover = templ.CreateChild("Cover");
    // The one larger inset, 60, leaves a strip for the title, which is 44 high at offset 8 (8 + 44
    // = 52).
    cover.StretchToParent(16, 16, 16, 60);
    cover.AddWidget<Image>().raycastTarget = false;
    Node& title = templ.CreateChild("Label");
    title.Place(Vec2{0.5f, 0}, Vec2{0, 8}, Vec2{460, 44});
    Text& titleText = title.AddWidget<Text>("", 26);
    titleText.color = plat::Colour::White();
    titleText.alignment = TextAnchor::MiddleCenter;
    titleText.raycastTarget = false;
    // Covers the whole card, picture and title included, and is switched on and off as one node by
    // SetLock.
    Node& lock = templ.CreateChild("Lock");
    lock.StretchToParent();
    lock.AddWidget<Image>(plat::Colour(0, 0, 0, 0.65f)).raycastTarget = false;
    Node& lockMark = lock.CreateChild("Mark");
    lockMark.Place(Vec2{0.5f, 0.5f}, Vec2{0, 20}, Vec2{64, 80});
    lockMark.AddWidget<Image>(plat::Colour::Rgba8(220, 200, 120)).raycastTarget = false;
    Node& shackle = lockMark.CreateChild("Shackle");
    shackle.Place(Vec2{0.5f, 1}, Vec2{0, 0}, Vec2{40, 30});
    shackle.AddWidget<Image>(plat::Colour::Rgba8(220, 200, 120)).raycastTarget = false;
    // Init activates each copy after filling it, so the template itself never appears in the page.
    templ.SetActive(false);

    // The panel over everything: backdrop (a button), the player's root and picture, the
    // subtitle lines.
    Node& panel = canvas.Root().CreateChild("VideoPanel");
    panel.StretchToParent();
    v.panel = &panel;
    v.panelElement = &panel.AddWidget<UIElement>("Pages", "VideoPlayer");
    Node& backdrop = panel.CreateChild("Backdrop");
    backdrop.StretchToParent();
    Image& bg = backdrop.AddWidget<Image>(plat::Colour::Black());
    Button& bgBtn = backdrop.AddWidget<Button>();
    Node& root = panel.CreateChild("PlayerRoot");
    root.StretchToParent();
    Node& picture = root.CreateChild("Picture");
    // 720 by 405 is 16:9, a starting size; the sizing controller gets the real ratio once a video
    // is prepared.
    picture.Place(Vec2{0.5f, 0.5f}, Vec2{}, Vec2{720, 405});
    RawImage& image = picture.AddWidget<RawImage>();
    // Lets a tap on the picture fall through to the backdrop's button, which ends the video when
    // the caller allows it.
    image.raycastTarget = false;
    v.subtitleLine = &Line(panel, "Subtitle", 120);
    v.subtitleLine2 = &Line(panel, "Subtitle2", 120);
    panel.SetActive(false);
    v.panelElement->Hide(true);

    plat::GameObject& owner = canvas.Owner();
    // Looked up before it is added, so building again on the same canvas does not put a second
    // sizing component on the object. Its pointers are then replaced by the new nodes.
    auto* sizing = owner.GetComponent<VideoPlayerUICtrler>();
    if (!sizing)
        sizing = &owner.AddComponent<VideoPlayerUICtrler>();
    sizing->rootCanvasRect = &canvas;
    sizing->playerRootRect = &root;
    sizing->videoTexRect = &picture;
    sizing->videoTexImage = &image;

    memories.coverTemplate = &templ;
    memories.videoUIRoot = &covers;
    memories.videoPlayerUICtrler = sizing;
    memories.videoPlayerImg = &image;
    memories.bgBtn = &bgBtn;
    memories.videoPlayerElem = v.panelElement;
    memories.vpBG = &bg;
    // Used only when the scene gave no colours. PrepareVideo picks by index: 0 is black at 85
    // percent, 1 is opaque black.
    if (memories.bgColor.empty())
        memories.bgColor = {plat::Colour(0, 0, 0, 0.85f), plat::Colour::Black()};
    if (!memories.videoPlayer)
        memories.videoPlayer = &owner.AddComponent<plat::VideoPlayer>();
    // The two subtitle lines under the picture. A scene that has its own subtitle manager
    // keeps it (and its lines, when it has some).
    SubtitleFileManager* subtitles = SubtitleFileManager::GetInstanceDirectly();
    if (!subtitles)
        subtitles = &owner.AddComponent<SubtitleFileManager>();
    // A manager that already has a displayer is left as it is; the two lines built above are then
    // still returned in the view, but are not connected here.
    if (!subtitles->subtitleDisplayer) {
        auto* displayer = owner.GetComponent<SubtitleDisplayer>();
        if (!displayer)
            displayer = &owner.AddComponent<SubtitleDisplayer>();
        displayer->Text = v.subtitleLine;
        displayer->Text2 = v.subtitleLine2;
        subtitles->subtitleDisplayer = displayer;
    }
    memories.subtitles = subtitles;
    // Both stay off until OnPrepared enables them, so the panel fades in without an empty picture
    // or backdrop; ReleaseTex turns them off again.
    image.SetEnabled(false);
    bg.SetEnabled(false);
    return v;
}

} // namespace ghostline
