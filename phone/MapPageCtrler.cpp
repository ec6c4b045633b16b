/*
 * Opens and closes the map page and carries data both ways between its widgets and the map.
 * Connect routes pans, zooms and button clicks to the map controller. SyncView hands that
 * controller the page's rectangle and takes back the quads and label texts. The pointers must be
 * filled before Connect, which does its wiring only once.
 */
#include "phone/MapPageCtrler.h"

#include "platform/ui/Button.h"
#include "platform/ui/MapSurface.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "services/map/GoogleMapViewCtrler.h"

namespace ghostline {

void MapPageCtrler::Open() {
    if (page)
        page->SetActive(true);
    SetEnabled(true);
    SyncView(); // the rectangle is known before the view is made
    if (mapCtrler)
        mapCtrler->OnSetMapVisible(nullptr);
}

void MapPageCtrler::Close() {
    // The reverse order of Open: the map is told to hide while the page is still active and
    // enabled.
    if (mapCtrler)
        mapCtrler->OnSetMapInvisible();
    if (page)
        page->SetActive(false);
    SetEnabled(false);
}

bool MapPageCtrler::IsOpen() const {
    return IsActiveAndEnabled() && page && page->ActiveInHierarchy();
}

void MapPageCtrler::Connect() {
    if (connected)
        return;
    connected = true;
    if (mapCtrler)
        mapCtrler->mapCanvas = this;
    // Looks the map up at each gesture, since it may not exist yet when the listeners are added;
    // until it does, pans and zooms do nothing.
    auto map = [this]() -> SlippyMap* { return mapCtrler ? mapCtrler->map.get() : nullptr; };
    if (surface) {
        surface->onPan.AddListener([map](plat::Vec2 d) {
            if (SlippyMap* m = map())
                m->PanBy(d.x, d.y);
        });
        surface->onZoom.AddListener([map](float levels, plat::Vec2 about) {
            if (SlippyMap* m = map())
                m->ZoomBy(levels, about);
        });
    }
    if (centerBtn)
        centerBtn->onClick.AddListener([this] {
            if (mapCtrler)
                mapCtrler->CenterAtCurPos(true);
        });
    if (zoomInBtn)
        zoomInBtn->onClick.AddListener([this] {
            if (mapCtrler)
                mapCtrler->ZoomIn();
        });
    if (zoomOutBtn)
        zoomOutBtn->onClick.AddListener([this] {
            if (mapCtrler)
                mapCtrler->ZoomOut();
        });
    if (closeBtn)
        closeBtn->onClick.AddListener([this] { Close(); });
}

void MapPageCtrler::SetLabel(plat::ui::Text* label, const std::string& text) {
    if (label && label->GetText() != text)
        label->SetText(text);
}

void MapPageCtrler::SyncView() {
    if (!mapCtrler || !mapRect)
        return;
    plat::ui::Rect r = mapRect->WorldRect();
    mapCtrler->rect = plat::Rect{r.x, r.y, r.width, r.height};
    SlippyMap* m = mapCtrler->map.get();
    if (!m || !surface) {
        // Without a map, the quads of an earlier frame are dropped so that no stale picture stays
        // on the page.
        if (surface)
            surface->quads.clear();
        return;
    }
    m->SetViewSize(r.width, r.height);
    m->BuildFrame(surface->quads);
    SlippyMap::Overlay o = m->GetOverlay();
    SetLabel(scaleLabel, m->IsVisible() ? o.scaleLabel : "");
    SetLabel(northLabel, m->IsVisible() ? "N" : "");
    SetLabel(attributionLabel, m->IsVisible() ? o.attribution : "");
    // The labels follow the bar and the arrow (view units: origin top-left, y down).
    if (scaleLabel)
        scaleLabel->GetNode().SetAnchoredPosition(
            plat::ui::Vec2{o.scaleBar.x, -(o.scaleBar.y - 40)});
    // An arrow at y 20 with height 50 gives -(20 + 50) = -70, its lower edge; the sign flips
    // because view y grows downward and anchored y upward.
    if (northLabel)
        northLabel->GetNode().SetAnchoredPosition(
            plat::ui::Vec2{o.north.x, -(o.north.y + o.north.h)});
}

} // namespace ghostline
