// The map's arithmetic and its view without a tile server: tiles of known places, what a view
// needs, pins where their places are, gestures and animated moves, the schematic background.
#include "services/map/MapProjectionUtility.h"
#include "services/map/SlippyMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace ghostline;

namespace {

TEST(MapProjection, TilesOfKnownPlaces) {
    // Tile numbers as tile servers count them (computed apart from this code).
    struct Case {
        const char* place;
        LatLng p;
        int z, x, y;
    } cases[] = {
        {"Taipei 101", {25.0339, 121.5645}, 16, 54898, 28058},
        {"Westminster", {51.5007, -0.1246}, 12, 2046, 1362},
        {"Sydney Opera House", {-33.8568, 151.2153}, 10, 942, 614},
        {"Statue of Liberty", {40.6892, -74.0445}, 17, 38577, 49291},
        {"near the south-east corner", {-85.0, 179.9}, 3, 7, 7},
        {"the north-west corner", {MapProjectionUtility::MaxLatitude, -180}, 5, 0, 0},
        {"beyond the pole, clamped", {89.9, 10}, 4, 8, 0},
    };
    for (const Case& c : cases) {
        TileKey t = MapProjectionUtility::TileAt(c.p, c.z);
        EXPECT_EQ(t, (TileKey{c.z, c.x, c.y})) << c.place << ": " << t.x << "/" << t.y;
    }
    MapPoint centre = MapProjectionUtility::ToWorld({0, 0}, 1);
    EXPECT_DOUBLE_EQ(centre.x, 256);
    EXPECT_NEAR(centre.y, 256, 1e-9);
    EXPECT_NEAR(MapProjectionUtility::MetresPerPixel(0, 0), 156543.034, 1e-3);
    EXPECT_NEAR(MapProjectionUtility::MetresPerPixel(60, 3), 156543.034 / 8 / 2, 1e-3);
}

TEST(MapProjection, WorldPixelsRoundTrip) {
    for (double lat = -85; lat <= 85; lat += 17)
        for (double lng = -179.5; lng < 180; lng += 33.1)
            for (double z : {2.0, 9.5, 19.0}) {
                LatLng back = MapProjectionUtility::FromWorld(
                    MapProjectionUtility::ToWorld({lat, lng}, z), z);
                EXPECT_NEAR(back.latitude, lat, 1e-9);
                EXPECT_NEAR(back.longitude, lng, 1e-9);
            }
}

TEST(MapProjection, CoordinatesOutOfRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        LatLng p;
        bool valid;
    } cases[] = {{{25, 121}, true},   {{90, 180}, true}, {{-90, -180}, true}, {{90.01, 0}, false},
                 {{0, 180.5}, false}, {{nan, 0}, false}, {{0, inf}, false},   {{-inf, 0}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MapProjectionUtility::IsValid(c.p), c.valid)
            << c.p.latitude << "," << c.p.longitude;

    LatLng n = MapProjectionUtility::Normalised({89, 180});
    EXPECT_DOUBLE_EQ(n.latitude, MapProjectionUtility::MaxLatitude);
    EXPECT_DOUBLE_EQ(n.longitude, -180);
    EXPECT_DOUBLE_EQ(MapProjectionUtility::ClampZoom(nan), MapProjectionUtility::MinZoom);
    EXPECT_DOUBLE_EQ(MapProjectionUtility::ClampZoom(40), MapProjectionUtility::MaxZoom);

    // The view refuses them and stays where it was.
    SlippyMap map;
    map.SetViewSize(400, 400);
    ASSERT_TRUE(map.MoveCamera({25, 121}, 14));
    EXPECT_FALSE(map.MoveCamera({nan, 121}, 14));
    EXPECT_FALSE(map.AnimateCamera({95, 121}, 14));
    EXPECT_FALSE(map.MoveCamera({25, 121}, inf));
    EXPECT_NEAR(map.Centre().latitude, 25, 1e-9);
    EXPECT_EQ(map.AddMarker({{200, 0}, nullptr}), 0);
    EXPECT_EQ(map.MarkerCount(), 0u);
}

TEST(MapProjection, VisibleTilesAreTheViewsOnly) {
    // A 512 x 512 view centred on a tile corner at a whole zoom covers exactly 2 x 2 tiles.
    LatLng corner = MapProjectionUtility::FromWorld({256.0 * 100, 256.0 * 60}, 8);
    auto tiles = MapProjectionUtility::VisibleTiles(corner, 8, 512, 512, 8);
    std::set<std::pair<int, int>> got;
    for (const VisibleTile& t : tiles)
        got.insert({t.key.x, t.key.y});
    EXPECT_EQ(got, (std::set<std::pair<int, int>>{{99, 59}, {100, 59}, {99, 60}, {100, 60}}));

    // Moved by a few pixels it needs one more column and row.
    LatLng off = MapProjectionUtility::FromWorld({256.0 * 100 + 5, 256.0 * 60 + 5}, 8);
    EXPECT_EQ(MapProjectionUtility::VisibleTiles(off, 8, 512, 512, 8).size(), 9u);
    // The tile under the centre comes first.
    EXPECT_EQ(MapProjectionUtility::VisibleTiles(off, 8, 512, 512, 8).front().key,
              (TileKey{8, 100, 60}));

    // Over the date line the columns wrap; above the pole there are no rows.
    auto dateLine = MapProjectionUtility::VisibleTiles({0, 179.99}, 4, 600, 200, 4);
    std::set<int> columns;
    for (const VisibleTile& t : dateLine) {
        columns.insert(t.key.x);
        EXPECT_GE(t.key.x, 0);
        EXPECT_LT(t.key.x, 16);
    }
    EXPECT_TRUE(columns.count(0) && columns.count(15));
    auto pole = MapProjectionUtility::VisibleTiles({85, 0}, 3, 256, 1024, 3);
    for (const VisibleTile& t : pole)
        EXPECT_GE(t.key.y, 0);
    // Half the fractional zoom's scale: a 512-wide view at zoom 8.5 on level 8 tiles spans
    // 512 / 1.414 world pixels.
    EXPECT_LE(MapProjectionUtility::VisibleTiles(off, 8.5, 512, 512, 8).size(), 9u);
}

TEST(SlippyMap, PinsAreDrawnAtTheirPlaces) {
    SlippyMap map;
    map.SetViewSize(400, 600);
    LatLng centre{25.0339, 121.5645};
    ASSERT_TRUE(map.MoveCamera(centre, 16));
    auto icon = std::make_shared<const plat::Image>(plat::Image::Filled(8, 8, 255, 0, 0));
    // One tile east at zoom 16 is 256 view units to the right.
    double tileDegrees = 360.0 / (1 << 16);
    MarkerId here = map.AddMarker({centre, icon});
    MarkerId east = map.AddMarker({{centre.latitude, centre.longitude + tileDegrees}, icon});
    ASSERT_NE(here, 0);
    ASSERT_NE(east, 0);
    EXPECT_NEAR(map.ToView(centre).x, 200, 1e-3);
    EXPECT_NEAR(map.ToView(centre).y, 300, 1e-3);

    std::vector<plat::ImageQuad> frame;
    map.BuildFrame(frame);
    std::vector<plat::Rect> pins;
    for (const auto& q : frame)
        if (q.image == icon) {
            pins.push_back(q.rect);
            EXPECT_FLOAT_EQ(q.colour.a, 0.8f);
        }
    ASSERT_EQ(pins.size(), 2u);
    // The picture's point (bottom centre) is on the place.
    EXPECT_NEAR(pins[0].x + pins[0].w / 2, 200, 0.01);
    EXPECT_NEAR(pins[0].y + pins[0].h, 300, 0.01);
    EXPECT_NEAR(pins[1].x + pins[1].w / 2, 456, 0.01);

    // Across the date line a pin is drawn on the near side.
    map.MoveCamera({0, 179.999}, 10);
    MarkerId across = map.AddMarker({{0, -179.999}, icon});
    EXPECT_NEAR(map.ToView(map.Marker(across)->position).x, 200 + 0.002 / 360 * 256 * 1024, 0.01);

    EXPECT_TRUE(map.RemoveMarker(here));
    EXPECT_FALSE(map.RemoveMarker(here));
    EXPECT_EQ(map.MarkerCount(), 2u);
}

TEST(SlippyMap, GesturesKeepThePlaceUnderTheFinger) {
    SlippyMap map;
    map.SetViewSize(400, 600);
    map.MoveCamera({25.0339, 121.5645}, 15);
    LatLng place = map.FromView({100, 150});

    map.PanBy(30, -20);
    plat::Vec2 moved = map.ToView(place);
    EXPECT_NEAR(moved.x, 130, 1e-3);
    EXPECT_NEAR(moved.y, 130, 1e-3);

    for (double levels : {1.0, -2.5, 0.3}) {
        plat::Vec2 finger{310, 420};
        LatLng under = map.FromView(finger);
        double before = map.Zoom();
        map.ZoomBy(levels, finger);
        EXPECT_NEAR(map.Zoom(), before + levels, 1e-9);
        plat::Vec2 after = map.ToView(under);
        EXPECT_NEAR(after.x, finger.x, 1e-3) << levels;
        EXPECT_NEAR(after.y, finger.y, 1e-3) << levels;
    }
    map.ZoomBy(100);
    EXPECT_DOUBLE_EQ(map.Zoom(), MapProjectionUtility::MaxZoom);
}

TEST(SlippyMap, AnimatedMovesEaseToTheirTargetAndGesturesStopThem) {
    SlippyMap map;
    map.SetViewSize(400, 600);
    map.MoveCamera({25.00, 121.50}, 12);
    ASSERT_TRUE(map.AnimateCamera({25.10, 121.60}, 16));
    EXPECT_TRUE(map.IsAnimating());
    map.Tick(SlippyMap::AnimationSeconds / 2);
    EXPECT_GT(map.Centre().longitude, 121.50);
    EXPECT_LT(map.Centre().longitude, 121.60);
    EXPECT_NEAR(map.Zoom(), 14, 1e-9); // eased: half the time, half the way
    map.Tick(SlippyMap::AnimationSeconds);
    EXPECT_FALSE(map.IsAnimating());
    EXPECT_NEAR(map.Centre().latitude, 25.10, 1e-9);
    EXPECT_NEAR(map.Centre().longitude, 121.60, 1e-9);
    EXPECT_DOUBLE_EQ(map.Zoom(), 16);

    map.AnimateCamera({25.0, 121.5}, 10);
    map.Tick(0.1);
    map.PanBy(5, 5);
    EXPECT_FALSE(map.IsAnimating());
    LatLng stopped = map.Centre();
    map.Tick(1);
    EXPECT_DOUBLE_EQ(map.Centre().latitude, stopped.latitude);

    // The short way round: from 179° E to 179° W passes the date line, not Greenwich.
    map.MoveCamera({0, 179}, 5);
    map.AnimateCamera({0, -179}, 5);
    map.Tick(SlippyMap::AnimationSeconds / 2);
    EXPECT_GT(std::abs(map.Centre().longitude), 179);
}

TEST(SlippyMap, SchematicBackgroundHasAGridAScaleBarAndNorth) {
    SlippyMap map;
    map.SetViewSize(720, 1000);
    auto north = std::make_shared<const plat::Image>(plat::Image::Filled(4, 4, 1, 2, 3));
    map.SetNorthPicture(north);
    for (double zoom : {4.0, 11.3, 16.0, 19.0}) {
        map.MoveCamera({25.0339, 121.5645}, zoom);
        std::vector<plat::ImageQuad> frame;
        map.BuildFrame(frame);
        int vertical = 0, horizontal = 0;
        bool hasNorth = false;
        for (const auto& q : frame) {
            vertical += q.rect.w == 1 && q.rect.h == 1000;
            horizontal += q.rect.h == 1 && q.rect.w == 720;
            hasNorth |= q.image == north;
        }
        EXPECT_GE(vertical, 3) << zoom;
        EXPECT_GE(horizontal, 4) << zoom;
        EXPECT_TRUE(hasNorth);
        SlippyMap::Overlay o = map.GetOverlay();
        EXPECT_TRUE(o.schematic);
        EXPECT_TRUE(o.attribution.empty());
        // The label names the bar's ground length, a round distance, within the bar's limit.
        double perPixel = MapProjectionUtility::MetresPerPixel(25.0339, zoom);
        double labelled =
            std::stod(o.scaleLabel) * (o.scaleLabel.find("km") != std::string::npos ? 1000 : 1);
        EXPECT_NEAR(o.scaleBarWidth * perPixel, labelled, labelled * 1e-4) << o.scaleLabel;
        EXPECT_LE(o.scaleBarWidth, 720 * SlippyMap::ScaleBarMaxFraction);
        EXPECT_GT(o.scaleBarWidth, 720 * SlippyMap::ScaleBarMaxFraction / 2.6);
    }
    // A hidden view draws nothing.
    map.SetVisible(false);
    std::vector<plat::ImageQuad> frame;
    map.BuildFrame(frame);
    EXPECT_TRUE(frame.empty());
}

} // namespace
