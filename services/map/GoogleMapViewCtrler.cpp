/*
 * Owns one SlippyMap view and the ids of the pins on it. OnShow drops any old view, draws missing
 * pin pictures, builds a new view with or without a tile cache, then sets pins from the story's
 * lists or the stored positions and asks for the current location. Pin ids mean something only to
 * the view that gave them out, so Dismiss forgets them together with the view. Update feeds the
 * view its size, own position and frame time; OnApplicationPause uses Dismiss and OnShow to drop
 * and rebuild it.
 */
#include "services/map/GoogleMapViewCtrler.h"

#include "foundation/ESCacheMgr.h"
#include "platform/core/Log.h"
#include "services/LocationServiceMgr.h"
#include "services/map/MapPictures.h"
#include "services/map/MapTileCache.h"

#include <cerrno>
#include <cstdlib>

namespace ghostline {

namespace {

// Accepts the text only if strtod uses it up to the last character. Leading white space passes and
// trailing white space does not, so "25.0, 121.5" parses and "25.0 ,121.5" is refused.
std::optional<double> ParseNumber(const std::string& text) {
    // Without this test an empty part would count as 0: strtod consumes nothing, and the end
    // pointer equals the end of the text.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    // strtod sets errno only on a range error, so an old ERANGE left by an earlier call would
    // refuse a good number.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size())
        return std::nullopt;
    return v;
}

} // namespace

std::optional<LatLng> GoogleMapViewCtrler::ParsePositionText(const std::string& text) {
    // Exactly one comma is required: "25.03,121.56" splits into 25.03 and 121.56, while "25.03"
    // and "1,2,3" give nothing.
    size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        return std::nullopt;
    auto lat = ParseNumber(text.substr(0, comma));
    auto lng = ParseNumber(text.substr(comma + 1));
    if (!lat || !lng)
        return std::nullopt;
    LatLng p{*lat, *lng};
    // strtod also reads "nan" and "inf"; this refuses them along with out-of-range values such as
    // latitude 95.
    if (!MapProjectionUtility::IsValid(p))
        return std::nullopt;
    return p;
}

void GoogleMapViewCtrler::Awake() {
    SingletonAwake();
}

void GoogleMapViewCtrler::OnDestroy() {
    *alive = false;
    // The tile cache runs its routines on this component, so the view that holds it goes first,
    // while the component still exists.
    Dismiss();
    SingletonDestroyed();
}

void GoogleMapViewCtrler::FillMissingPictures() {
    struct Default {
        std::shared_ptr<const plat::Image>* slot;
        plat::Colour colour;
    };
    for (const Default& d : {Default{&hospitalMarkerTex, plat::Colour::Rgba8(214, 48, 49)},
                             Default{&schoolMarkerTex, plat::Colour::Rgba8(40, 110, 200)},
                             Default{&libraryMarkerTex, plat::Colour::Rgba8(30, 150, 90)},
                             Default{&hauntedModeTargetTex, plat::Colour::Rgba8(110, 40, 150)},
                             Default{&huntedModeTargetTex, plat::Colour::Rgba8(120, 10, 10)}})
        if (!*d.slot)
            *d.slot = MapPictureUtility::Pin(d.colour);
    if (!dot)
        dot = MapPictureUtility::Dot(plat::Colour::Rgba8(30, 120, 240), plat::Colour::White());
    if (!north)
        north = MapPictureUtility::NorthArrow();
}

bool GoogleMapViewCtrler::ShouldShow() const {
    return (isBlackScreen && isBlackScreen()) || (mapCanvas && mapCanvas->IsActiveAndEnabled());
}

// The old view goes first so that none of its ids survive. The pictures are filled before any pin
// is set because AddPin takes them as they are at that moment. The callback runs before this
// method returns.
void GoogleMapViewCtrler::OnShow(Callback callback) {
    Dismiss();
    FillMissingPictures();
    if (!tileSettings)
        tileSettings = TileServerSettings::FromFile();
    // Stays null without a configured server, and the view is then made without a tile source.
    std::unique_ptr<MapTileCache> tiles;
    if (tileSettings->HasServer())
        tiles = std::make_unique<MapTileCache>(*tileSettings, *this);
    map = std::make_unique<SlippyMap>(std::move(tiles));
    map->SetViewSize(rect.w, rect.h);
    map->SetOwnPositionPicture(dot);
    map->SetNorthPicture(north);
    // Our view is ready as soon as it exists; what a native view does once ready follows.
    map->SetVisible(ShouldShow());

    // From here on map is set, which the Set methods below need; without it they return at once. A
    // stored position that does not parse gives no pin.
    ESCacheMgr& cache = ESCacheMgr::Instance();
    if (cache.KeyExists(HospitalLocKey))
        if (auto p = ParsePositionText(cache.Load<std::string>(HospitalLocKey, "")))
            SetHospitalMarker(*p);
    std::vector<LatLng> schools = schoolList ? schoolList() : std::vector<LatLng>{};
    if (!schools.empty())
        SetSchoolMarkers(schools);
    std::vector<LatLng> libraries = libraryList ? libraryList() : std::vector<LatLng>{};
    if (!libraries.empty()) {
        // The stored single library is used only when the story's list is empty; a list with
        // entries wins.
        SetLibraryMarkers(libraries);
    } else if (cache.KeyExists(LibraryLocKey)) {
        if (auto p = ParsePositionText(cache.Load<std::string>(LibraryLocKey, ""))) {
            RemoveLibraryMarkers();
            SetLibraryMarkers({*p});
        }
    }
    // Jumps instead of animating. The callback below does not wait for a location to arrive.
    CenterAtCurPos(false);
    if (callback)
        callback();
}

// Creates the view if there is none, and then OnShow sets its visibility from ShouldShow. An
// existing view is simply made visible and keeps its pins and camera.
void GoogleMapViewCtrler::OnSetMapVisible(Callback callback) {
    if (!map) {
        OnShow(std::move(callback));
        return;
    }
    map->SetVisible(true);
    if (callback)
        callback();
}

void GoogleMapViewCtrler::OnSetMapInvisible() {
    if (map)
        map->SetVisible(false);
}

// Also works without a view: the removals then only reset the ids. They run before map.reset()
// because they need the view to take their pins off it.
void GoogleMapViewCtrler::Dismiss() {
    RemoveTargetLocMarker();
    RemoveSchoolMarkers();
    RemoveHospitalMarker();
    RemoveLibraryMarkers();
    if (map)
        map->ClearMarkers();
    map.reset();
}

void GoogleMapViewCtrler::CenterAtCurPos(bool animate) {
    // Only this object holds the shared pointer, so the weak one expires with it, and a location
    // that arrives later does not touch the destroyed object. If only the view is gone,
    // CenterCamera returns early.
    std::weak_ptr<bool> self = alive;
    LocationServiceMgr::Instance().CallWithLocation([this, self, animate](const LocInfo& loc) {
        if (self.expired())
            return;
        CenterCamera(LatLng{loc.latitude, loc.longitude}, CurPosZoom, animate);
    });
}

void GoogleMapViewCtrler::CenterCamera(const LatLng& position, double zoom, bool animate) {
    if (!map)
        return;
    if (animate)
        map->AnimateCamera(position, zoom);
    else
        map->MoveCamera(position, zoom);
}

// Uses map without a test, so callers check it first.
MarkerId GoogleMapViewCtrler::AddPin(const LatLng& position,
                                     const std::shared_ptr<const plat::Image>& icon) {
    return map->AddMarker(MarkerOptions{position, icon, 0.8f});
}

// The ids are cleared even without a view, as they would mean nothing to the next one.
void GoogleMapViewCtrler::RemovePins(std::vector<MarkerId>& pins) {
    if (map)
        for (MarkerId id : pins)
            map->RemoveMarker(id);
    pins.clear();
}

// Replaces the whole set of school pins. Without a view the positions are not remembered; OnShow
// asks schoolList again.
void GoogleMapViewCtrler::SetSchoolMarkers(const std::vector<LatLng>& positions) {
    if (!map)
        return;
    RemovePins(schoolMarkers);
    // An id of 0 stands for no marker and is not stored.
    for (const LatLng& p : positions)
        if (MarkerId id = AddPin(p, schoolMarkerTex))
            schoolMarkers.push_back(id);
}

void GoogleMapViewCtrler::SetLibraryMarkers(const std::vector<LatLng>& positions) {
    if (!map)
        return;
    RemovePins(libraryMarkers);
    for (const LatLng& p : positions)
        if (MarkerId id = AddPin(p, libraryMarkerTex))
            libraryMarkers.push_back(id);
}

void GoogleMapViewCtrler::RemoveSchoolMarkers() {
    RemovePins(schoolMarkers);
}

void GoogleMapViewCtrler::RemoveLibraryMarkers() {
    RemovePins(libraryMarkers);
}

void GoogleMapViewCtrler::SetHospitalMarker(const LatLng& position) {
    if (!map)
        return;
    // There is one hospital pin at most, so the old one goes before its id is overwritten and
    // lost.
    RemoveHospitalMarker();
    hospitalMarker = AddPin(position, hospitalMarkerTex);
}

void GoogleMapViewCtrler::RemoveHospitalMarker() {
    if (map && hospitalMarker)
        map->RemoveMarker(hospitalMarker);
    hospitalMarker = 0;
}

// Keeps a single target pin, whichever mode it is for. OnShow does not restore it after Dismiss,
// so it has to be set again on a new view.
void GoogleMapViewCtrler::SetTargetLocMarker(const LatLng& position, bool hunting) {
    if (!map)
        return;
    RemoveTargetLocMarker();
    targetMarker = AddPin(position, hunting ? huntedModeTargetTex : hauntedModeTargetTex);
}

void GoogleMapViewCtrler::RemoveTargetLocMarker() {
    if (map && targetMarker)
        map->RemoveMarker(targetMarker);
    targetMarker = 0;
}

void GoogleMapViewCtrler::OnSchoolListUpdated(const std::vector<LatLng>& list) {
    if (list.empty())
        RemoveSchoolMarkers();
    else
        SetSchoolMarkers(list);
}

void GoogleMapViewCtrler::OnLibraryListUpdated(const std::vector<LatLng>& list) {
    if (list.empty())
        RemoveLibraryMarkers();
    else
        SetLibraryMarkers(list);
}

void GoogleMapViewCtrler::ScrollByTest() {
    if (!map)
        return;
    // Takes the place 250 pixels right of and below the middle as the new centre. In a view of 720
    // x 1080 that is the point (610, 790).
    LatLng target = map->FromView({map->ViewSize().x / 2 + 250, map->ViewSize().y / 2 + 250});
    map->AnimateCamera(target, map->Zoom());
}

void GoogleMapViewCtrler::ZoomAboutPointTest() {
    if (!map)
        return;
    // The place under (100, 100) stays there: the camera goes to where it would be after.
    plat::Vec2 about{100, 100};
    // A throwaway map with the same size and camera works out the zoomed camera at once; the real
    // map then animates to the result. Size and camera must be copied before ZoomBy, or the fixed
    // point would be another place.
    SlippyMap probe;
    probe.SetViewSize(map->ViewSize().x, map->ViewSize().y);
    probe.MoveCamera(map->Centre(), map->Zoom());
    probe.ZoomBy(TestZoomStep, about);
    map->AnimateCamera(probe.Centre(), probe.Zoom());
}

void GoogleMapViewCtrler::ZoomByTest() {
    if (map)
        map->AnimateZoomBy(TestZoomStep);
}

void GoogleMapViewCtrler::ZoomIn() {
    if (map)
        map->AnimateZoomBy(1);
}

void GoogleMapViewCtrler::ZoomOut() {
    if (map)
        map->AnimateZoomBy(-1);
}

void GoogleMapViewCtrler::ZoomTo(double zoom) {
    if (map)
        map->AnimateCamera(map->Centre(), zoom);
}

void GoogleMapViewCtrler::Update() {
    if (!map)
        return;
    // The size is set before Tick so that the step already works with the current rectangle.
    map->SetViewSize(rect.w, rect.h);
    if (LocationServiceMgr* location = LocationServiceMgr::GetInstanceDirectly();
        location && location->isServiceUsable())
        map->SetOwnPosition(LatLng{location->latestData.latitude, location->latestData.longitude});
    map->Tick(GetEngine().Time().unscaledDeltaTime);
}

void GoogleMapViewCtrler::OnApplicationPause(bool paused) {
    if (paused) {
        if (map) {
            // Decided only if a view exists, so a second pause before the resume keeps the first
            // answer. A view that was not due to show is dropped and not rebuilt.
            needRecover = ShouldShow();
            Dismiss();
        }
        return;
    }
    if (!needRecover)
        return;
    // Cleared before the rebuild, so a further resume without a pause does not build the view
    // twice.
    needRecover = false;
    std::weak_ptr<bool> self = alive;
    OnShow([this, self] {
        if (self.expired() || !isBlackScreen || !isBlackScreen())
            return;
        // Black-screen mode is set up again only once a location is delivered. The object and the
        // function are tested again then, since either may have gone in the meantime.
        if (recoverBlackScreen)
            LocationServiceMgr::Instance().CallWithLocation([this, self](const LocInfo&) {
                if (!self.expired() && recoverBlackScreen)
                    recoverBlackScreen();
            });
    });
}

} // namespace ghostline
