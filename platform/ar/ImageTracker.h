// Finds the printed cards in camera frames and follows them.
//
// Each target picture is described once by ORB features (at three scales, so that a card far
// from the camera still matches); the features are kept in a cache folder keyed by the
// picture's bytes, so a later start reads them instead of computing them. A frame is matched
// against every target at once and a homography from the picture to the frame is found
// with RANSAC (FrameDetector); a pose is accepted only when enough matches agree, spread over
// the picture, and the picture's outline stays a plausible convex, unmirrored quad. A small,
// far card is looked at again in an enlarged region of the frame.
//
// A found card is then followed with pyramidal optical flow of its inlier points, which is
// cheaper than matching and does not jump from frame to frame; the full detection runs again
// when tracking fails, when nothing is followed, and every few frames to pick up new cards.
//
// Events have hysteresis: a card is "recognised" after it was found in a few frames in a row,
// and "lost" only after it was missing from a few frames in a row, so a single bad frame
// neither starts an effect nor ends one.
#pragma once

#include "platform/ar/TargetCollection.h"
#include "platform/core/Event.h"
#include "platform/image/Image.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ar {

class TrackerEngine;

struct Point2 {
    float x = 0;
    float y = 0;
};

// Where a target is in a frame.
struct TargetPose {
    std::string name;
    // Target picture pixels to frame pixels, row-major 3x3.
    std::array<double, 9> homography{};
    // The picture's corners in the frame: top left, top right, bottom right, bottom left.
    std::array<Point2, 4> corners{};
    int inliers = 0;
    bool tracked = false; // followed by optical flow, not found by matching

    // A point of the target picture (its own pixels) in the frame.
    Point2 Map(float x, float y) const {
        const auto& m = homography;
        const double d = m[6] * x + m[7] * y + m[8];
        if (d < 1e-12 && d > -1e-12)
            return {};
        return {float((m[0] * x + m[1] * y + m[2]) / d), float((m[3] * x + m[4] * y + m[5]) / d)};
    }
};

struct TrackerOptions {
    int frameFeatures = 1200;   // ORB features taken from a frame
    int fastThreshold = 8;      // corner contrast for a frame's features (low: far cards)
    int targetFeatures = 1400;  // of a target picture, over its three scales
    float targetLongSide = 480; // target pictures are described at this size
    float ratio = 0.8f;         // Lowe's ratio test
    int minInliers = 14;        // RANSAC inliers for a detection
    int minTrackedPoints = 12;  // points optical flow must keep
    int framesToRecognise = 2;  // consecutive frames found before "recognised"
    int framesToLose = 6;       // consecutive frames missing before "lost"
    int redetectEvery = 10;     // frames between full detections while tracking
    // A closer look at a region where a target's matches crowd (a small, far card).
    int closerMinMatches = 5;    // matches within a quarter of the region's side
    int closerRegions = 2;       // crowded regions looked at more closely in one frame, at most
    int closerNearMiss = 8;      // inliers on a plausible outline that earn one more look there
    int closerSide = 224;        // frame pixels across a region ...
    float closerScale = 2;       // ... enlarged this much
    int closerFeatures = 1500;   // ORB features taken from an enlarged region
    int closerFastThreshold = 6; // corner contrast in it (enlarging softens corners)
};

class ImageTracker {
public:
    explicit ImageTracker(TrackerOptions options = {});
    ~ImageTracker();
    ImageTracker(const ImageTracker&) = delete;
    ImageTracker& operator=(const ImageTracker&) = delete;

    // Registers the collection's targets (replacing any before). Features come from
    // `cacheDir` when it holds them for the same picture, else they are computed and written
    // there (an empty folder name keeps nothing). A picture that cannot be read is logged and
    // left out; false when no target could be registered.
    bool Load(const TargetCollection& collection, const std::string& cacheDir);
    std::vector<std::string> TargetNames() const;
    // The size of a target's picture in its own pixels (the homography's source space).
    std::optional<std::array<int, 2>> TargetSize(const std::string& name) const;
    // How many targets had their features read from the cache at the last Load.
    int CachedTargets() const;

    // One camera frame (RGBA): detection or tracking, then the events.
    void ProcessFrame(const Image& frame);
    // Matching alone on one frame, without tracking, hysteresis or events.
    std::vector<TargetPose> Detect(const Image& frame) const;
    // Forgets every followed card (no events).
    void Reset();

    // Cards recognised now (after hysteresis), with their latest pose.
    std::vector<TargetPose> Recognised() const;
    std::optional<TargetPose> PoseOf(const std::string& name) const;
    // Whether the last frame ran the full detection (false: tracking only).
    bool LastFrameDetected() const;

    Event<const TargetPose&> recognised;
    Event<const std::string&> lost;

    const TrackerOptions& Options() const { return options; }

private:
    // Made at the first Load: a tracker that never loads targets opens no vision module.
    TrackerEngine* Engine();

    TrackerOptions options;
    std::unique_ptr<TrackerEngine> engine;
    bool engineAsked = false;
    int cachedTargets = 0;
};

} // namespace plat::ar
