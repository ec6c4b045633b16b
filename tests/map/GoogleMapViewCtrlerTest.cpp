// The map's controller: the pins it rebuilds from the story and the save, the pin operations
// with and without a view, the camera on the player, and the view torn down on pause and
// re-created on resume when it was showing.
#include "services/map/GoogleMapViewCtrler.h"

#include "foundation/ESCacheMgr.h"
#include "platform/location/FixedLocationProvider.h"
#include "platform/location/LocationProvider.h"
#include "services/LocationServiceMgr.h"

#include "tests/services/ServiceTestSupport.h"

using namespace ghostline;
using namespace ghostline::test;

namespace {

struct PageStandIn : plat::Component {};

class MapCtrlerTest : public ServiceFixture {
protected:
    GoogleMapViewCtrler* ctrler = nullptr;
    PageStandIn* page = nullptr;
    bool blackScreen = false;
    std::vector<LatLng> schools, libraries;
    int recovered = 0;

    void SetUp() override {
        ServiceFixture::SetUp();
        plat::LocationProvider::Install(
            std::make_shared<plat::FixedLocationProvider>(25.0339, 121.5645));
        ctrler = &GoogleMapViewCtrler::Instance();
        page = &engine.CreateObject("MapPage").AddComponent<PageStandIn>();
        ctrler->mapCanvas = page;
        ctrler->tileSettings = TileServerSettings{}; // no tile server
        ctrler->isBlackScreen = [this] { return blackScreen; };
        ctrler->schoolList = [this] { return schools; };
        ctrler->libraryList = [this] { return libraries; };
        ctrler->recoverBlackScreen = [this] { ++recovered; };
    }
    void TearDown() override {
        plat::LocationProvider::Install(nullptr);
        ServiceFixture::TearDown();
    }
    ESCacheMgr& Cache() { return ESCacheMgr::Instance(); }
    std::vector<LatLng> PinPlaces(const std::vector<MarkerId>& ids) {
        std::vector<LatLng> out;
        for (MarkerId id : ids)
            if (const MarkerOptions* m = ctrler->map->Marker(id))
                out.push_back(m->position);
        return out;
    }
};

TEST_F(MapCtrlerTest, OpeningRebuildsThePinsFromTheListsAndTheSave) {
    Cache().Save(GoogleMapViewCtrler::LibraryLocKey, "25.0412,121.5301");
    Cache().Save(GoogleMapViewCtrler::HospitalLocKey, "25.04,121.52");
    schools = {{25.03, 121.56}, {25.02, 121.55}};
    int called = 0;
    ctrler->OnShow([&] { ++called; });
    ASSERT_TRUE(ctrler->map);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(ctrler->IsMapVisible());
    // An empty library list with a stored "LibraryLoc" shows exactly that one pin.
    ASSERT_EQ(ctrler->libraryMarkers.size(), 1u);
    EXPECT_EQ(PinPlaces(ctrler->libraryMarkers)[0], (LatLng{25.0412, 121.5301}));
    EXPECT_EQ(PinPlaces(ctrler->schoolMarkers), schools);
    ASSERT_NE(ctrler->hospitalMarker, 0);
    EXPECT_EQ(ctrler->map->Marker(ctrler->hospitalMarker)->icon, ctrler->hospitalMarkerTex);
    EXPECT_FLOAT_EQ(ctrler->map->Marker(ctrler->hospitalMarker)->alpha, 0.8f);
    EXPECT_EQ(ctrler->map->MarkerCount(), 4u);

    // A library list wins over the stored single place.
    libraries = {{25.1, 121.5}, {25.2, 121.5}, {25.3, 121.5}};
    ctrler->OnShow(nullptr);
    EXPECT_EQ(PinPlaces(ctrler->libraryMarkers), libraries);
    EXPECT_EQ(ctrler->map->MarkerCount(), 6u);
}

TEST_F(MapCtrlerTest, MalformedStoredPlacesAreSkipped) {
    for (const char* text : {"25.04", "25.04,121.52,3", "north,east", "25.04,", "95,121",
                             "25.04 121.52", "", "nan,121", "25.0,1e999"}) {
        Cache().Save(GoogleMapViewCtrler::HospitalLocKey, text);
        Cache().Save(GoogleMapViewCtrler::LibraryLocKey, text);
        ctrler->OnShow(nullptr);
        ASSERT_TRUE(ctrler->map) << text;
        EXPECT_EQ(ctrler->hospitalMarker, 0) << text;
        EXPECT_TRUE(ctrler->libraryMarkers.empty()) << text;
        EXPECT_EQ(ctrler->map->MarkerCount(), 0u) << text;
    }
}

TEST_F(MapCtrlerTest, PinsReplaceTheirKindAndNeedAView) {
    // Without a view: setting does nothing, removing forgets.
    ctrler->SetSchoolMarkers({{25, 121}});
    ctrler->SetTargetLocMarker({25, 121}, false);
    EXPECT_TRUE(ctrler->schoolMarkers.empty());
    EXPECT_EQ(ctrler->targetMarker, 0);
    ctrler->RemoveSchoolMarkers();
    ctrler->RemoveTargetLocMarker();

    ctrler->OnShow(nullptr);
    std::vector<LatLng> first = {{25.01, 121.5}, {25.02, 121.5}, {25.03, 121.5}};
    std::vector<LatLng> second = {{25.11, 121.6}, {25.12, 121.6}};
    ctrler->SetSchoolMarkers(first);
    ctrler->SetSchoolMarkers(second);
    EXPECT_EQ(PinPlaces(ctrler->schoolMarkers), second);
    EXPECT_EQ(ctrler->map->MarkerCount(), 2u);

    // The list events: a list shows, an empty one removes.
    ctrler->OnLibraryListUpdated(first);
    EXPECT_EQ(ctrler->libraryMarkers.size(), 3u);
    ctrler->OnLibraryListUpdated({});
    EXPECT_TRUE(ctrler->libraryMarkers.empty());
    ctrler->OnSchoolListUpdated({});
    EXPECT_EQ(ctrler->map->MarkerCount(), 0u);

    // The target's picture says which mode; a second target replaces the first.
    ctrler->SetTargetLocMarker({25.05, 121.5}, false);
    EXPECT_EQ(ctrler->map->Marker(ctrler->targetMarker)->icon, ctrler->hauntedModeTargetTex);
    ctrler->SetTargetLocMarker({25.06, 121.5}, true);
    EXPECT_EQ(ctrler->map->Marker(ctrler->targetMarker)->icon, ctrler->huntedModeTargetTex);
    EXPECT_NE(ctrler->hauntedModeTargetTex, ctrler->huntedModeTargetTex);
    EXPECT_EQ(ctrler->map->MarkerCount(), 1u);
    // A pin at a place out of range is not made.
    ctrler->SetSchoolMarkers({{25, 121}, {-91, 0}, {25, 500}});
    EXPECT_EQ(ctrler->schoolMarkers.size(), 1u);

    ctrler->Dismiss();
    EXPECT_FALSE(ctrler->map);
    EXPECT_EQ(ctrler->targetMarker, 0);
    EXPECT_TRUE(ctrler->schoolMarkers.empty());
}

TEST_F(MapCtrlerTest, OpeningCentresOnThePlayer) {
    ctrler->OnShow(nullptr);
    ASSERT_TRUE(Pump([&] { return LocationServiceMgr::Instance().isServiceUsable(); }));
    Frames(2);
    EXPECT_NEAR(ctrler->map->Centre().latitude, 25.0339, 1e-4);
    EXPECT_NEAR(ctrler->map->Centre().longitude, 121.5645, 1e-4);
    EXPECT_DOUBLE_EQ(ctrler->map->Zoom(), GoogleMapViewCtrler::CurPosZoom);
    ASSERT_TRUE(ctrler->map->OwnPosition());
    EXPECT_NEAR(ctrler->map->OwnPosition()->latitude, 25.0339, 1e-4);

    // An animated move gets there over the next frames.
    ctrler->CenterCamera({25.1, 121.6}, 12, true);
    EXPECT_TRUE(ctrler->map->IsAnimating());
    Frames(60);
    EXPECT_FALSE(ctrler->map->IsAnimating());
    EXPECT_NEAR(ctrler->map->Centre().latitude, 25.1, 1e-9);
    EXPECT_DOUBLE_EQ(ctrler->map->Zoom(), 12);
}

TEST_F(MapCtrlerTest, PauseTearsTheViewDownAndResumeRebuildsItWhenItWasShowing) {
    struct Case {
        const char* name;
        bool pageOpen, blackScreen, recreated;
    } cases[] = {
        {"page closed, no black screen", false, false, false},
        {"page open", true, false, true},
        {"black screen, page closed", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->SetEnabled(c.pageOpen);
        blackScreen = c.blackScreen;
        recovered = 0;
        ctrler->OnShow(nullptr);
        EXPECT_EQ(ctrler->IsMapVisible(), c.pageOpen || c.blackScreen);
        ctrler->SetTargetLocMarker({25.05, 121.5}, false);
        engine.SetPaused(true);
        EXPECT_FALSE(ctrler->map);
        EXPECT_EQ(ctrler->needRecover, c.recreated);
        engine.SetPaused(false);
        EXPECT_EQ(bool(ctrler->map), c.recreated);
        EXPECT_FALSE(ctrler->needRecover);
        Pump([&] { return recovered > 0; }, 300);
        // In black-screen mode its set-up runs again, which puts the target back.
        EXPECT_EQ(recovered, c.blackScreen ? 1 : 0);
        if (ctrler->map) {
            EXPECT_EQ(ctrler->targetMarker, 0); // the old pin went with the old view
        }
        ctrler->Dismiss();
    }
}

} // namespace
