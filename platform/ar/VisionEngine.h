// The computer-vision side of the AR camera: a tracker's features, matching and following,
// and the drawing of a picture onto a card in perspective. It lives in the vision module,
// which the game opens only when it first looks for a card; tests and tools link it in
// directly.
#pragma once

#include "platform/ar/ImageTracker.h"
#include "platform/image/Image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ar {

// One tracker's state: the targets' features, the points followed from frame to frame and
// each card's hysteresis. ImageTracker is its face to the game (and raises the events).
class TrackerEngine {
public:
    virtual ~TrackerEngine() = default;

    virtual void ClearTargets() = 0;
    // Registers a target from `cacheFile` when it holds features computed for `key`.
    virtual bool AddCachedTarget(const std::string& name, const std::string& cacheFile,
                                 uint64_t key) = 0;
    // Describes `picture` and registers it, writing `cacheFile` when one is named. False
    // (logged) when the picture has too little texture to be tracked.
    virtual bool AddTarget(const std::string& name, const Image& picture,
                           const std::string& cacheFile, uint64_t key) = 0;
    // The targets registered since ClearTargets are the ones to find.
    virtual void TargetsDone() = 0;
    virtual std::vector<std::string> TargetNames() const = 0;
    virtual std::optional<std::array<int, 2>> TargetSize(const std::string& name) const = 0;

    struct Changes {
        std::vector<TargetPose> recognised;
        std::vector<std::string> lost;
    };
    // One RGBA frame: detection or tracking, then the hysteresis; what changed.
    virtual Changes ProcessFrame(const Image& frame) = 0;
    virtual std::vector<TargetPose> Detect(const Image& frame) const = 0;
    virtual void Reset() = 0;
    virtual std::vector<TargetPose> Recognised() const = 0;
    virtual std::optional<TargetPose> PoseOf(const std::string& name) const = 0;
    virtual bool LastFrameDetected() const = 0;
};

class VisionEngine {
public:
    virtual ~VisionEngine() = default;
    virtual std::unique_ptr<TrackerEngine> MakeTracker(const TrackerOptions& options) const = 0;
    // See DrawOnCard.
    virtual void DrawOnCard(Image& frame, const Image& picture,
                            const std::array<Point2, 4>& corners) const = 0;
};

// This program's engine: linked in, or from the vision module. Null when the module is
// missing (logged once): no card is then ever recognised, and nothing is drawn on one.
const VisionEngine* GetVisionEngine();

} // namespace plat::ar
