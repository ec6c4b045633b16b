#include "app/scene/MapScene.h"

#include "narrative/DialogDataManager.h"
#include "phone/MapPageCtrler.h"
#include "platform/engine/GameObject.h"
#include "services/map/GoogleMapViewCtrler.h"
#include "story/FunctionsManager.h"

namespace ghostline {

MapPageCtrler& ConnectMap(plat::GameObject& managers, plat::GameObject& phone) {
    GoogleMapViewCtrler* map = managers.GetComponent<GoogleMapViewCtrler>();
    if (!map)
        map = &managers.AddComponent<GoogleMapViewCtrler>();
    map->isBlackScreen = [] {
        FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
        return story && story->IsBlackScreenMode();
    };
    map->recoverBlackScreen = [] {
        FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
        if (story && story->hooks.blackScreenMode)
            story->hooks.blackScreenMode(true, story->isHuntedMode(), {});
    };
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
