// The map page in a real window under Xvfb and Mesa: pins on the schematic background, then the
// same pins on tiles from a loopback tile server that draws them. GHOSTLINE_PHONE_SHOTS names
// the folder that keeps the captures (docs/ for the README).
#include "PhoneShapedWindowTest.h"

#include "phone/MapPageCtrler.h"
#include "phone/MapPageView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/net/NetworkReachability.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "services/HttpUtility.h"
#include "services/map/GoogleMapViewCtrler.h"
#include "services/map/MapTileCache.h"

#include "tests/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

std::string ShotPath(const std::string& name) {
    const char* keep = std::getenv("GHOSTLINE_PHONE_SHOTS");
    std::string dir = keep && *keep ? keep : ::testing::TempDir();
    return dir + "/" + name;
}

// A tile as a street map would look: blocks of pale ground between white streets, a park now
// and then; the streets line up from tile to tile.
std::string StreetTile(int x, int y) {
    plat::Image img = plat::Image::Filled(256, 256, 242, 239, 233);
    bool park = (x * 7 + y * 3) % 5 == 0;
    for (int py = 0; py < 256; ++py)
        for (int px = 0; px < 256; ++px) {
            uint8_t* p = img.Pixel(px, py);
            bool street = px % 64 < 6 || py % 64 < 6;
            bool avenue = px < 14 || py < 14;
            if (avenue) {
                p[0] = 250, p[1] = 222, p[2] = 160;
            } else if (street) {
                p[0] = p[1] = p[2] = 255;
            } else if (park && px > 70 && py > 70 && px < 186 && py < 186) {
                p[0] = 170, p[1] = 214, p[2] = 160;
            }
        }
    std::vector<uint8_t> png = plat::EncodePng(img);
    return std::string(png.begin(), png.end());
}

using MapWindow = testsupport::PhoneShapedWindowTest;

TEST_F(MapWindow, PinsOnTheSchematicThenOnTilesFromATileServer) {
    const std::filesystem::path dir = DataDir();
    plat::Paths::SetDataDirOverride(dir.string());
    HttpSettings http;
    http.networkReachable = true;
    HttpUtility::SetSettings(http);

    LoopbackServer tiles;
    std::atomic<int> served{0};
    tiles.server.Get(
        R"(/(\d+)/(\d+)/(\d+)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
            ++served;
            res.set_content(StreetTile(std::stoi(req.matches[2]), std::stoi(req.matches[3])),
                            "image/png");
        });
    tiles.Start();

    plat::Engine engine;
    auto& canvas = engine.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
    canvas.SetScreenSize(window->Size(), window->PixelScale());
    auto& map = GoogleMapViewCtrler::Instance();
    map.tileSettings = TileServerSettings{};
    auto& page = engine.CreateObject("Phone").AddComponent<MapPageCtrler>();
    BuildMapPage(canvas.Root(), page, map);

    const LatLng centre{25.0339, 121.5645};
    auto setPins = [&] {
        map.CenterCamera(centre, 16, false);
        map.SetSchoolMarkers({{25.0355, 121.5625}, {25.0322, 121.5668}});
        map.SetLibraryMarkers({{25.0310, 121.5618}});
        map.SetHospitalMarker({25.0368, 121.5672});
        map.SetTargetLocMarker(centre, false);
        map.map->SetOwnPosition(LatLng{25.0331, 121.5641});
    };
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    auto draw = [&] {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(window->PollEvents());
            canvas.ForceLayout();
            page.SyncView();
            window->GetRenderer().BeginFrame(plat::Colour::Black());
            canvas.Draw(window->GetRenderer());
            window->Present();
        }
        return window->GetRenderer().CaptureFrame();
    };
    float px = window->PixelScale();
    // A pixel of the map by its view position (units of the map, origin its top-left).
    auto at = [&](const plat::Image& shot, plat::Vec2 view) {
        plat::ui::Rect r = page.mapRect->WorldRect();
        plat::Vec2 s = canvas.CanvasToScreen({r.x + view.x, r.YMax() - view.y});
        return shot.Pixel(int(s.x * px), int(s.y * px));
    };
    auto near = [](const uint8_t* p, int r, int g, int b, int tolerance) {
        return std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) <= tolerance;
    };

    page.Open();
    step(2);
    ASSERT_TRUE(map.map);
    setPins();
    step(1);
    auto schematic = draw();
    ASSERT_TRUE(schematic);
    EXPECT_TRUE(page.attributionLabel->GetText().empty());
    // The target pin's head sits above the centre: its purple ring (around the white middle)
    // at 0.8 over the paper.
    plat::Vec2 head = map.map->ToView(centre);
    head.y -= SlippyMap::PinSize * 0.66f;
    head.x += SlippyMap::PinSize * 0.2f;
    const uint8_t* pin = at(*schematic, head);
    EXPECT_TRUE(near(pin, int(110 * 0.8 + 236 * 0.2), int(40 * 0.8 + 232 * 0.2),
                     int(150 * 0.8 + 221 * 0.2), 30))
        << int(pin[0]) << "," << int(pin[1]) << "," << int(pin[2]);
    // Away from pins, lines and labels: the paper.
    const uint8_t* paper = at(*schematic, {map.rect.w * 0.5f + 3, map.rect.h * 0.85f + 3});
    EXPECT_TRUE(near(paper, 236, 232, 221, 12))
        << int(paper[0]) << "," << int(paper[1]) << "," << int(paper[2]);
    EXPECT_TRUE(plat::SaveImageFile(*schematic, ShotPath("screen-map-schematic.png")));

    // The same page on the loopback tile server's tiles.
    TileServerSettings server;
    server.tileUrl = tiles.Url("/{z}/{x}/{y}.png");
    server.attribution = "© Loopback Streets contributors";
    map.tileSettings = server;
    map.OnShow(nullptr);
    setPins();
    size_t wanted = map.map->ViewTiles().size();
    ASSERT_GT(wanted, 0u);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           map.map->Tiles()->GetStats().fetched < wanted)
        step(1);
    ASSERT_EQ(map.map->Tiles()->GetStats().fetched, wanted);
    EXPECT_EQ(size_t(served.load()), wanted);
    EXPECT_LE(map.map->Tiles()->GetStats().peakTransfers, 2u);
    step(1);
    auto tiled = draw();
    ASSERT_TRUE(tiled);
    EXPECT_EQ(page.attributionLabel->GetText(), server.attribution);
    // Where the schematic showed paper, a tile's ground, street or park shows now.
    const uint8_t* ground = at(*tiled, {map.rect.w * 0.5f + 3, map.rect.h * 0.85f + 3});
    EXPECT_FALSE(near(ground, 236, 232, 221, 6))
        << int(ground[0]) << "," << int(ground[1]) << "," << int(ground[2]);
    const uint8_t* tiledPin = at(*tiled, head);
    EXPECT_GT(tiledPin[2], tiledPin[1] + 40); // still the purple pin, over the tile
    EXPECT_TRUE(plat::SaveImageFile(*tiled, ShotPath("screen-map-tiles.png")));

    map.Dismiss();
    engine.Quit();
    HttpUtility::SetSettings(HttpSettings{});
    plat::NetworkReachability::SetOverride(std::nullopt);
    plat::Paths::SetDataDirOverride("");
}

} // namespace
} // namespace ghostline
