// The map in the main scene: its controller and page exist and know each other, the page
// follows black-screen mode through the story functions, and the game reset takes the target
// and hospital pins away while the place lists' pins stay.
#include "PhoneFixture.h"

#include "narrative/DialogDataManager.h"
#include "phone/MapPageCtrler.h"
#include "services/map/GoogleMapViewCtrler.h"
#include "story/FunctionsManager.h"

namespace ghostline::testing {
namespace {

using MapConnectionTest = PhoneTest;

TEST_F(MapConnectionTest, TheResetTakesTheTargetAndHospitalPins) {
    GoogleMapViewCtrler* map = GoogleMapViewCtrler::GetInstanceDirectly();
    ASSERT_TRUE(map);
    MapPageCtrler* page = h.Engine().FindObjectOfType<MapPageCtrler>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mapCtrler, map);
    EXPECT_FALSE(page->IsEnabled());

    // Closed page and no black screen: the view exists but is hidden.
    map->tileSettings = TileServerSettings{};
    map->OnShow(nullptr);
    ASSERT_TRUE(map->map);
    EXPECT_FALSE(map->IsMapVisible());
    FunctionsManager::Instance().hooks.setVariable(FunctionsManager::IsBlackScreenVariable, true);
    map->OnShow(nullptr);
    EXPECT_TRUE(map->IsMapVisible());

    map->SetTargetLocMarker({25.05, 121.5}, false);
    map->SetHospitalMarker({25.04, 121.52});
    map->SetSchoolMarkers({{25.03, 121.56}});
    h.Ui().store->ResetGame();
    Frames(2);
    EXPECT_EQ(map->targetMarker, 0);
    EXPECT_EQ(map->hospitalMarker, 0);
    ASSERT_TRUE(map->map);
    EXPECT_EQ(map->map->MarkerCount(), 1u);
}

} // namespace
} // namespace ghostline::testing
