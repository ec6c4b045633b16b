// The map over a rectangle of the phone's screen (the home page's map page), with its pins kept
// in step with the story: the schools and libraries, the closest hospital, and the target of
// black-screen or hunted mode. The view itself is the game's own SlippyMap; the map page draws
// it and feeds it the gestures.
//
// Pins exist only while the view exists: OnShow rebuilds them from the story's lists and the
// stored "HospitalLoc" and "LibraryLoc". Pin operations do nothing without a view, except the
// removals, which only forget pins they hold. When the app is paused the view is torn down,
// and re-created on resume when the map page was open or black-screen mode was on
// (needRecover).
#pragma once

#include "foundation/LatLng.h"
#include "foundation/SceneSingleton.h"
#include "platform/render/RenderTypes.h"
#include "services/map/SlippyMap.h"
#include "services/map/TileServerSettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ghostline {

class GoogleMapViewCtrler : public SceneSingleton<GoogleMapViewCtrler> {
public:
    static constexpr const char* HospitalLocKey = "HospitalLoc";
    static constexpr const char* LibraryLocKey = "LibraryLoc";
    static constexpr double CurPosZoom = 16;
    static constexpr double TestZoomStep = 5;

    // --- scene values ---
    // The map page's canvas: the view shows while it is enabled (or in black-screen mode).
    plat::Component* mapCanvas = nullptr;
    // The part of the screen the map covers (canvas units, its size the view's); the map page
    // keeps it current.
    plat::Rect rect{0, 0, 720, 1080};
    // Pin pictures; the map's own drawn pins stand in for any left empty.
    std::shared_ptr<const plat::Image> hospitalMarkerTex, schoolMarkerTex, libraryMarkerTex,
        hauntedModeTargetTex, huntedModeTargetTex;
    // What the map reads of the story, connected by the scene. Empty: false, no list, nothing.
    std::function<bool()> isBlackScreen;
    std::function<std::vector<LatLng>()> schoolList, libraryList;
    // Sets black-screen mode up again (the view was re-created on resume during the mode).
    std::function<void()> recoverBlackScreen;
    // The tile server; read from settings/map.json when the first view is made if not set.
    std::optional<TileServerSettings> tileSettings;

    // --- run-time state ---
    std::unique_ptr<SlippyMap> map;
    MarkerId targetMarker = 0;
    MarkerId hospitalMarker = 0;
    std::vector<MarkerId> schoolMarkers, libraryMarkers;
    bool needRecover = false;

    using Callback = std::function<void()>;

    void OnShow(Callback callback);
    void OnSetMapVisible(Callback callback);
    void OnSetMapInvisible();
    void Dismiss();

    // A location-gated call: centres on the latest position at zoom 16. A location failure
    // shows the location error message and leaves the camera where it was.
    void CenterAtCurPos(bool animate);
    void CenterCamera(const LatLng& position, double zoom, bool animate);

    void SetSchoolMarkers(const std::vector<LatLng>& positions);
    void SetLibraryMarkers(const std::vector<LatLng>& positions);
    void RemoveSchoolMarkers();
    void RemoveLibraryMarkers();
    void SetHospitalMarker(const LatLng& position);
    void RemoveHospitalMarker();
    void SetTargetLocMarker(const LatLng& position, bool hunting);
    void RemoveTargetLocMarker();

    // The story's list events: pins for a list that is not empty, else none.
    void OnSchoolListUpdated(const std::vector<LatLng>& list);
    void OnLibraryListUpdated(const std::vector<LatLng>& list);

    // Camera moves for trying the map out from buttons; all animated, nothing without a view.
    void ScrollByTest();
    void ZoomAboutPointTest();
    void ZoomByTest();
    void ZoomIn();
    void ZoomOut();
    void ZoomTo(double zoom);

    bool IsMapVisible() const { return map && map->IsVisible(); }
    // "lat,lng" as stored: exactly two parts, each a number, the position in range.
    static std::optional<LatLng> ParsePositionText(const std::string& text);

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    bool ShouldShow() const;
    MarkerId AddPin(const LatLng& position, const std::shared_ptr<const plat::Image>& icon);
    void RemovePins(std::vector<MarkerId>& pins);
    void FillMissingPictures();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::shared_ptr<const plat::Image> dot, north;
};

} // namespace ghostline
