#include "app/scene/MapScene.h"

#include "narrative/DialogDataManager.h"
#include "phone/MapPageCtrler.h"
#include "platform/engine/GameObject.h"
#include "services/map/GoogleMapViewCtrler.h"
#include "story/FunctionsManager.h"
#include "story/HauntedModeEvents.h"

namespace ghostline {

MapPageCtrler& ConnectMap(plat::GameObject& managers, plat::GameObject& phone) {
    // The map lives on the kept managers; a second build of the scene (back from a 3D scene,
    // with managers of its own that give way to the kept ones) finds it connected.
    GoogleMapViewCtrler* map = GoogleMapViewCtrler::GetInstanceDirectly();
    if (!map)
        map = managers.GetComponent<GoogleMapViewCtrler>();
    const bool connected = map != nullptr;
    if (!map)
        map = &managers.AddComponent<GoogleMapViewCtrler>();
    map->isBlackScreen = [] {
        FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
        return story && story->IsBlackScreenMode();
    };
    // Back from a pause in black-screen mode: the mode sets itself up again (target, pin).
    map->recoverBlackScreen = [] {
        if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly())
            story->RestoreSavedMode({});
    };
    // The modes announce the target; the map shows it, centred on the player.
    FunctionsManager& story = FunctionsManager::Instance();
    if (!connected) {
        story.modeEvents.targetShown.Subscribe(
            [map](const LocInfo& player, const LocInfo& target, bool hunted) {
                map->SetTargetLocMarker(LatLng{target.latitude, target.longitude}, hunted);
                map->CenterCamera(LatLng{player.latitude, player.longitude}, 16, false);
            });
        story.modeEvents.targetRemoved.Subscribe([map] { map->RemoveTargetLocMarker(); });
    }
    MapPageCtrler* page = phone.GetComponent<MapPageCtrler>();
    if (!page)
        page = &phone.AddComponent<MapPageCtrler>();
    page->mapCtrler = map;
    page->SetEnabled(false); // closed until the home page opens it
    return *page;
}

void ConnectMapToStore(DialogDataManager& store) {
    store.events.resetBegan.Subscribe([] {
        if (GoogleMapViewCtrler* map = GoogleMapViewCtrler::GetInstanceDirectly()) {
            map->RemoveTargetLocMarker();
            map->RemoveHospitalMarker();
        }
    });
}

} // namespace ghostline
