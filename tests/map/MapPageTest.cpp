// The map page headless: opening and closing it shows and hides the map, its frame reaches the
// drawing surface (pins as pictures at alpha 0.8), and the pointer pans, pinches and zooms.
#include "phone/MapPageCtrler.h"
#include "phone/MapPageView.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MapSurface.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "services/map/GoogleMapViewCtrler.h"

#include "tests/services/ServiceTestSupport.h"

using namespace ghostline;
using namespace ghostline::test;

namespace {

class MapPageTest : public ServiceFixture {
protected:
    plat::ui::Canvas& canvas = engine.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
    GoogleMapViewCtrler& map = GoogleMapViewCtrler::Instance();
    MapPageCtrler& page = engine.CreateObject("Phone").AddComponent<MapPageCtrler>();

    void SetUp() override {
        ServiceFixture::SetUp();
        canvas.SetScreenSize({720, 1280});
        map.tileSettings = TileServerSettings{};
        BuildMapPage(canvas.Root(), page, map);
    }
    void Frame() {
        engine.Step(1.0 / 60);
        canvas.ForceLayout();
        page.SyncView();
    }
    // The map's centre point on the screen (y down).
    plat::Vec2 ScreenCentre() {
        plat::ui::Rect r = page.mapRect->WorldRect();
        return canvas.CanvasToScreen(r.Center());
    }
};

TEST_F(MapPageTest, OpeningShowsTheMapWithItsPinsAndClosingHidesIt) {
    EXPECT_FALSE(page.IsOpen());
    page.Open();
    Frame();
    ASSERT_TRUE(map.map);
    EXPECT_TRUE(map.IsMapVisible());
    EXPECT_TRUE(page.IsOpen());
    // The map covers the page under its title bar.
    plat::ui::Rect r = page.mapRect->WorldRect();
    EXPECT_FLOAT_EQ(map.rect.w, r.width);
    EXPECT_FLOAT_EQ(map.map->ViewSize().y, r.height);
    map.CenterCamera({25.0339, 121.5645}, 16, false);
    map.SetSchoolMarkers({{25.0339, 121.5645}, {25.0345, 121.5660}});
    Frame();
    EXPECT_FALSE(page.scaleLabel->GetText().empty());
    EXPECT_EQ(page.northLabel->GetText(), "N");

    plat::HeadlessRenderer renderer({720, 1280});
    renderer.BeginFrame(plat::Colour::Black());
    canvas.Draw(renderer);
    renderer.EndFrame();
    int pins = 0;
    for (const plat::DrawCommand& c : *renderer.RecordedCommands())
        if (c.kind == plat::DrawCommand::Kind::Quad && !c.texture.IsWhite() &&
            std::abs(c.colour.a - 0.8f) < 1e-4) {
            ++pins;
            EXPECT_TRUE(c.clip); // inside the map's rectangle
        }
    EXPECT_EQ(pins, 2);
    // The first pin's point is the map's centre.
    plat::Vec2 centre = ScreenCentre();
    for (const plat::DrawCommand& c : *renderer.RecordedCommands())
        if (c.kind == plat::DrawCommand::Kind::Quad && std::abs(c.colour.a - 0.8f) < 1e-4) {
            EXPECT_NEAR(c.rect.x + c.rect.w / 2, centre.x, 0.5);
            EXPECT_NEAR(c.rect.y + c.rect.h, centre.y, 0.5);
            break;
        }

    page.Close();
    EXPECT_FALSE(map.IsMapVisible());
    EXPECT_FALSE(page.IsOpen());
    Frame();
    // Open again: the same view comes back visible.
    page.Open();
    EXPECT_TRUE(map.IsMapVisible());
    EXPECT_EQ(map.schoolMarkers.size(), 2u);
}

TEST_F(MapPageTest, DragPansPinchAndWheelZoom) {
    page.Open();
    Frame();
    map.CenterCamera({25.0339, 121.5645}, 15, false);
    Frame();
    plat::Vec2 c = ScreenCentre();
    LatLng place = map.map->FromView({map.rect.w / 2, map.rect.h / 2});

    // One finger drags the map 120 units right and 60 down.
    canvas.PointerDown(c);
    for (int i = 1; i <= 6; ++i)
        canvas.PointerMove({c.x + 20.f * i, c.y + 10.f * i});
    canvas.PointerUp({c.x + 120, c.y + 60});
    plat::Vec2 moved = map.map->ToView(place);
    EXPECT_NEAR(moved.x, map.rect.w / 2 + 120, 0.5);
    EXPECT_NEAR(moved.y, map.rect.h / 2 + 60, 0.5);

    // Two fingers spread to twice their distance: one level in.
    double zoom = map.map->Zoom();
    canvas.PointerDown({c.x - 50, c.y}, 1);
    canvas.PointerDown({c.x + 50, c.y}, 2);
    for (int i = 1; i <= 5; ++i)
        canvas.PointerMove({c.x + 50.f + 10 * i, c.y}, 2);
    for (int i = 1; i <= 5; ++i)
        canvas.PointerMove({c.x - 50.f - 10 * i, c.y}, 1);
    canvas.PointerUp({c.x - 100, c.y}, 1);
    canvas.PointerUp({c.x + 100, c.y}, 2);
    // The drag threshold swallows the first bit of each finger's way.
    EXPECT_NEAR(map.map->Zoom(), zoom + 1, 0.3);
    EXPECT_GT(map.map->Zoom(), zoom + 0.5);

    zoom = map.map->Zoom();
    canvas.Wheel(c, {0, 2});
    EXPECT_NEAR(map.map->Zoom(), zoom + 2 * page.surface->wheelZoomStep, 1e-9);

    // The buttons: zoom out animates one level, centring goes back to the player.
    page.zoomOutBtn->Press();
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_NEAR(map.map->Zoom(), zoom + 2 * page.surface->wheelZoomStep - 1, 1e-9);
}

} // namespace
