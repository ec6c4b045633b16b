// The map in the main scene: its controller (GoogleMapViewCtrler) on the managers' object and
// the map page's controller on the phone's object, connected to the story functions (whether
// black-screen mode is on, and its set-up again after the view was re-created on resume).
//
// The page gets its nodes from BuildMapPage (phone/MapPageView.h) under the parent the home
// page gives it, and opens with MapPageCtrler::Open.
#pragma once

namespace plat {
class GameObject;
}

namespace ghostline {

class DialogDataManager;
class MapPageCtrler;

MapPageCtrler& ConnectMap(plat::GameObject& managers, plat::GameObject& phone);
// The game reset takes the target and hospital pins away (the store and the map belong to the
// same scene, so the subscription is never dropped).
void ConnectMapToStore(DialogDataManager& store);

} // namespace ghostline
