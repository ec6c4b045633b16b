/*
 * Builds the map page's node tree under a parent and hands its widgets to the page controller. Two
 * helpers make the labels and the corner buttons; BuildMapPage places a title bar above a map
 * rectangle, then connects the controller. The page is left closed until the controller's Open is
 * called.
 */
#include "phone/MapPageView.h"

#include "phone/MapPageCtrler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/MapSurface.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "services/map/GoogleMapViewCtrler.h"

#include <string>

namespace ghostline {

using namespace plat::ui;

namespace {

// Sets both the bar's height and the map rectangle's inset, so the two stay flush when it changes.
constexpr float TitleHeight = 110;
constexpr plat::Colour Ink = plat::Colour::Rgba8(60, 60, 64);

Text& Label(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
            float fontSize, TextAnchor alignment) {
    Node& n = parent.CreateChild(name);
    n.Place(anchor, position, size);
    Text& t = n.AddWidget<Text>("", fontSize);
    t.color = Ink;
    t.alignment = alignment;
    t.richText = false;
    // Labels let touches through, so one lying over the map or a button doesn't block it.
    t.raycastTarget = false;
    return t;
}

Button& RoundButton(Node& parent, const std::string& name, const std::string& caption,
                    float fromBottom) {
    Node& n = parent.CreateChild(name);
    // Measured from the parent's bottom right corner. Zoom in at 300 and zoom out at 200 are 100
    // apart, which leaves a gap of 16 between buttons 84 high.
    n.Place(Vec2{1, 0}, Vec2{-24, fromBottom}, Vec2{84, 84});
    n.AddWidget<Image>(plat::Colour(1, 1, 1, 0.92f));
    Button& b = n.AddWidget<Button>();
    Text& t =
        Label(n, "Caption", Vec2{0.5f, 0.5f}, Vec2{}, Vec2{84, 84}, 40, TextAnchor::MiddleCenter);
    t.SetText(caption);
    return b;
}

} // namespace

void BuildMapPage(Node& parent, MapPageCtrler& page, GoogleMapViewCtrler& map) {
    Node& root = parent.CreateChild("MapPage");
    root.StretchToParent();
    root.AddWidget<Image>(plat::Colour::Rgba8(250, 250, 250));
    page.page = &root;

    Node& bar = root.CreateChild("TitleBar");
    bar.SetAnchors(Vec2{0, 1}, Vec2{1, 1});
    bar.SetPivot(Vec2{0.5f, 1});
    bar.SetSizeDelta(Vec2{0, TitleHeight});
    bar.SetAnchoredPosition(Vec2{0, 0});
    bar.AddWidget<Image>(plat::Colour::Rgba8(34, 34, 40));
    Text& title =
        Label(bar, "Title", Vec2{0.5f, 0.5f}, Vec2{}, Vec2{400, 80}, 36, TextAnchor::MiddleCenter);
    title.SetText("地圖");
    title.color = plat::Colour::White();
    Node& close = bar.CreateChild("Close");
    close.Place(Vec2{0, 0.5f}, Vec2{16, 0}, Vec2{90, 90});
    page.closeBtn = &close.AddWidget<Button>();
    // Draws nothing, but gives the button a graphic to be touched on, as its caption is no raycast
    // target.
    close.AddWidget<Image>(plat::Colour(1, 1, 1, 0));
    Text& back = Label(close, "Caption", Vec2{0.5f, 0.5f}, Vec2{}, Vec2{90, 90}, 48,
                       TextAnchor::MiddleCenter);
    back.SetText("‹");
    back.color = plat::Colour::White();

    Node& rect = root.CreateChild("MapRect");
    rect.StretchToParent(0, 0, TitleHeight, 0);
    rect.AddWidget<RectMask>();
    page.mapRect = &rect;
    page.surface = &rect.AddWidget<MapSurface>();

    // Scale and north start at zero because SyncView moves them with the map's overlay; the
    // attribution keeps its corner.
    page.scaleLabel =
        &Label(rect, "Scale", Vec2{0, 1}, Vec2{}, Vec2{200, 36}, 24, TextAnchor::MiddleLeft);
    page.northLabel =
        &Label(rect, "North", Vec2{0, 1}, Vec2{}, Vec2{36, 32}, 24, TextAnchor::MiddleCenter);
    page.attributionLabel = &Label(rect, "Attribution", Vec2{1, 0}, Vec2{-8, 4}, Vec2{520, 30}, 18,
                                   TextAnchor::MiddleRight);

    page.zoomInBtn = &RoundButton(rect, "ZoomIn", "+", 300);
    page.zoomOutBtn = &RoundButton(rect, "ZoomOut", "-", 200);
    page.centerBtn = &RoundButton(rect, "Center", "◎", 60);

    page.mapCtrler = &map;
    // Must follow the assignments above: Connect skips null widgets and does nothing on a second
    // call.
    page.Connect();
    // Ends hidden and disabled, the state Close leaves, so IsOpen is false at first.
    root.SetActive(false);
    page.SetEnabled(false);
}

} // namespace ghostline
