// The map page: the map view (GoogleMapViewCtrler's SlippyMap) drawn in the page's rectangle,
// the gestures fed to it, the scale, north and the tile server's attribution written over it,
// and buttons to centre on the player and to zoom.
//
// The page's controller is enabled exactly while the page is open; the map takes that as its
// `mapCanvas`, so the view shows while the page is open (or in black-screen mode).
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace plat::ui {
class Button;
class MapSurface;
class Node;
class Text;
} // namespace plat::ui

namespace ghostline {

class GoogleMapViewCtrler;

class MapPageCtrler : public plat::Component {
public:
    // --- scene values (BuildMapPage fills them) ---
    GoogleMapViewCtrler* mapCtrler = nullptr;
    plat::ui::Node* page = nullptr;
    plat::ui::Node* mapRect = nullptr; // the rectangle the map covers
    plat::ui::MapSurface* surface = nullptr;
    plat::ui::Text* scaleLabel = nullptr;
    plat::ui::Text* northLabel = nullptr;
    plat::ui::Text* attributionLabel = nullptr;
    plat::ui::Button* centerBtn = nullptr;
    plat::ui::Button* zoomInBtn = nullptr;
    plat::ui::Button* zoomOutBtn = nullptr;
    plat::ui::Button* closeBtn = nullptr;

    // Opens the page and shows the map (creating the view the first time).
    void Open();
    // Hides the map and closes the page.
    void Close();
    bool IsOpen() const;

    // Hooks the gestures and buttons up; BuildMapPage calls it.
    void Connect();
    // Copies the map's frame into the page now (LateUpdate does it every frame).
    void SyncView();

protected:
    void LateUpdate() override { SyncView(); }

private:
    void SetLabel(plat::ui::Text* label, const std::string& text);
    bool connected = false;
};

} // namespace ghostline
