/*
 * Finds known flat pictures in RGBA frames and follows them from frame to frame. A tracker is
 * first filled with targets, from cached features or by describing their pictures, and TargetsDone
 * then indexes them for the detector. After that, ProcessFrame carries followed points forward
 * with optical flow, runs the detector over the whole frame when flow is not enough, and turns
 * sightings into steady recognised and lost changes. Flow and detection share one list of point
 * pairs, so points found by one detection feed the flow of the next frame.
 */
#include "platform/vision/CvVisionEngine.h"

#include "platform/os/SharedModule.h"
#include "platform/vision/FrameDetector.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace plat::ar {

namespace {

// Bumped whenever the way features are computed changes, so older cache files are redone.
constexpr int kFeatureVersion = 1;

// One card's hysteresis. A sighting zeroes misses and a miss zeroes hits, so both count
// consecutive frames. The pose stays as last seen through a short gap.
struct CardState {
    int hits = 0, misses = 0;
    bool recognised = false;
    TargetPose pose;
};

// The RGBA header borrows the image's pixels without copying, and the const_cast holds because
// cvtColor only reads them. The returned grey picture owns its memory and outlives the image.
cv::Mat GrayOf(const Image& image) {
    cv::Mat rgba(image.height, image.width, CV_8UC4, const_cast<uint8_t*>(image.rgba.data()));
    cv::Mat gray;
    cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
    return gray;
}

// Any mismatch or read error counts as a cache miss. The target may be partly filled by then, so
// the caller must drop it on false.
bool ReadCache(const ModuleHost& host, const std::string& file, uint64_t key,
               TargetFeatures& target) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec))
        return false;
    try {
        cv::FileStorage fs(file, cv::FileStorage::READ);
        // The key is compared as text because an int node would cut its 64 bits.
        if (!fs.isOpened() || int(fs["version"]) != kFeatureVersion ||
            std::string(fs["key"]) != std::to_string(key))
            return false;
        target.width = int(fs["width"]);
        target.height = int(fs["height"]);
        fs["points"] >> target.points;
        fs["descriptors"] >> target.descriptors;
    } catch (const cv::Exception& e) {
        host.Warning("ar: feature cache " + file + " unreadable: " + e.what());
        return false;
    }
    // Row i of the descriptors belongs to point i, and the detector indexes points by row, so
    // unequal counts are refused.
    return !target.points.empty() && target.descriptors.rows == int(target.points.size());
}

// A failed write only warns, since the features in memory are still usable. An empty file name
// turns caching off.
void WriteCache(const ModuleHost& host, const std::string& file, uint64_t key,
                const TargetFeatures& target) {
    if (file.empty())
        return;
    try {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        cv::FileStorage fs(file, cv::FileStorage::WRITE);
        if (!fs.isOpened()) {
            host.Warning("ar: cannot write the feature cache " + file);
            return;
        }
        fs << "version" << kFeatureVersion << "key" << std::to_string(key);
        fs << "width" << target.width << "height" << target.height;
        fs << "points" << target.points << "descriptors" << target.descriptors;
    } catch (const cv::Exception& e) {
        host.Warning("ar: cannot write the feature cache " + file + ": " + e.what());
    }
}

// Features of the picture at its working size and at half of it (for far cards), all in the
// working size's pixels.
void Describe(const cv::Mat& gray, const TrackerOptions& options, TargetFeatures& target) {
    // Each pair is a picture scale and its share of the features: with targetFeatures at 1000, 500
    // come from full size, 300 from 0.6 and 200 from 0.35.
    const std::pair<double, double> scales[] = {{1.0, 0.5}, {0.6, 0.3}, {0.35, 0.2}};
    for (auto [scale, share] : scales) {
        auto orb = cv::ORB::create(int(options.targetFeatures * share), 1.2f, 8, 19, 0, 2,
                                   cv::ORB::HARRIS_SCORE, 19, 12);
        cv::Mat img;
        if (scale == 1.0)
            img = gray;
        else
            cv::resize(gray, img, cv::Size(), scale, scale, cv::INTER_AREA);
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        orb->detectAndCompute(img, cv::noArray(), kps, desc);
        // Dividing by the scale returns points to working pixels: (60, 30) found at 0.6 becomes
        // (100, 50). Points and descriptor rows are appended in the same order, which keeps them
        // paired.
        for (const auto& kp : kps)
            target.points.emplace_back(kp.pt.x / float(scale), kp.pt.y / float(scale));
        if (!desc.empty())
            target.descriptors.push_back(desc);
    }
}

class CvTracker : public TrackerEngine {
public:
    CvTracker(const ModuleHost& host, const TrackerOptions& options)
        : host(host), options(options), detector(options) {}

    // Reset goes along because a recognised card whose target is gone would count as slipped on
    // every later frame and force detection each time.
    void ClearTargets() override {
        Reset();
        targets.clear();
    }

    bool AddCachedTarget(const std::string& name, const std::string& cacheFile,
                         uint64_t key) override {
        TargetFeatures target;
        target.name = name;
        if (!ReadCache(host, cacheFile, key, target))
            return false;
        targets.push_back(std::move(target));
        return true;
    }

    bool AddTarget(const std::string& name, const Image& picture, const std::string& cacheFile,
                   uint64_t key) override {
        TargetFeatures target;
        target.name = name;
        cv::Mat gray = GrayOf(picture);
        // Brings the long side to targetLongSide: at 500, a 1000x500 picture gets s = 0.5 and
        // becomes 500x250. Area averaging suits shrinking, linear interpolation enlarging.
        const double s = options.targetLongSide / double(std::max(gray.cols, gray.rows));
        cv::resize(gray, gray, cv::Size(), s, s, s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
        target.width = gray.cols;
        target.height = gray.rows;
        Describe(gray, options, target);
        // Asks for four times the inliers a detection needs: with minInliers at 15, at least 60
        // points. Refusing here also keeps a weak picture out of the cache.
        if (target.points.size() < size_t(options.minInliers) * 4) {
            host.Error("ar: target " + name + " has too little texture to track (" +
                       std::to_string(target.points.size()) + " features)");
            return false;
        }
        WriteCache(host, cacheFile, key, target);
        targets.push_back(std::move(target));
        return true;
    }

    // Must follow the last added target. The detector keeps a pointer to this vector, and its
    // matcher numbers descriptors by position in it.
    void TargetsDone() override { detector.SetTargets(targets); }

    std::vector<std::string> TargetNames() const override {
        std::vector<std::string> out;
        for (const auto& t : targets)
            out.push_back(t.name);
        return out;
    }

    // The size is in working pixels, the space that the pose homographies map from, not the size
    // of the picture passed in.
    std::optional<std::array<int, 2>> TargetSize(const std::string& name) const override {
        if (const TargetFeatures* t = Find(name))
            return std::array<int, 2>{t->width, t->height};
        return std::nullopt;
    }

    // Looks at one frame alone and leaves the followed points and card states untouched.
    std::vector<TargetPose> Detect(const Image& frame) const override {
        std::vector<TargetPose> out;
        if (frame.Empty() || targets.empty())
            return out;
        for (auto& d : detector.Detect(GrayOf(frame)))
            out.push_back(std::move(d.pose));
        return out;
    }

    Changes ProcessFrame(const Image& frame) override;

    // Forgets the cards without reporting them lost. Frame index 0 makes the next processed frame
    // run a detection; the targets stay.
    void Reset() override {
        follows.clear();
        cards.clear();
        previousGray.release();
        frameIndex = 0;
    }

    std::vector<TargetPose> Recognised() const override {
        std::vector<TargetPose> out;
        for (const auto& t : targets) {
            auto it = cards.find(t.name);
            if (it != cards.end() && it->second.recognised)
                out.push_back(it->second.pose);
        }
        return out;
    }

    std::optional<TargetPose> PoseOf(const std::string& name) const override {
        auto it = cards.find(name);
        if (it == cards.end() || !it->second.recognised)
            return std::nullopt;
        return it->second.pose;
    }

    bool LastFrameDetected() const override { return lastDetected; }

private:
    const TargetFeatures* Find(const std::string& name) const {
        for (const auto& t : targets)
            if (t.name == name)
                return &t;
        return nullptr;
    }

    const ModuleHost& host;
    TrackerOptions options;
    std::vector<TargetFeatures> targets;
    FrameDetector detector;
    // The frame that the framePoints in follows are measured in; the two must change together.
    cv::Mat previousGray;
    std::vector<Follow> follows;
    std::map<std::string, CardState> cards;
    uint64_t frameIndex = 0;
    bool lastDetected = false;
};

// An empty frame returns early and counts neither as a miss nor towards the redetection interval.
TrackerEngine::Changes CvTracker::ProcessFrame(const Image& frame) {
    Changes changes;
    if (frame.Empty() || targets.empty())
        return changes;
    cv::Mat gray = GrayOf(frame);
    // Optical flow needs two images of equal size, so after a size change the cards must be
    // detected anew.
    if (previousGray.size() != gray.size())
        follows.clear();
    std::map<std::string, TargetPose> seen;

    // Follow what the previous frame had.
    std::vector<Follow> kept;
    for (auto& f : follows) {
        const TargetFeatures* target = Find(f.name);
        // A card dropped here or below is absent from seen, which triggers a detection in this
        // same frame.
        if (!target || f.framePoints.size() < size_t(options.minTrackedPoints))
            continue;
        std::vector<cv::Point2f> next;
        std::vector<unsigned char> status;
        std::vector<float> err;
        cv::calcOpticalFlowPyrLK(previousGray, gray, f.framePoints, next, status, err,
                                 cv::Size(21, 21), 3);
        // Back from the new frame to the old: a point that does not return to where it
        // started slid along an edge or onto something else.
        std::vector<cv::Point2f> back;
        std::vector<unsigned char> backStatus;
        cv::calcOpticalFlowPyrLK(gray, previousGray, next, back, backStatus, err, cv::Size(21, 21),
                                 3);
        Follow moved{f.name, {}, {}};
        // The limit is in pixels: a point from (100, 50) that returns to (100.5, 50.4) is 0.64 off
        // and stays, while (101, 50) is 1.0 off and goes.
        for (size_t i = 0; i < status.size(); ++i)
            if (status[i] && backStatus[i] && cv::norm(back[i] - f.framePoints[i]) < 0.7) {
                moved.framePoints.push_back(next[i]);
                moved.targetPoints.push_back(f.targetPoints[i]);
            }
        if (moved.framePoints.size() < size_t(options.minTrackedPoints))
            continue;
        std::vector<unsigned char> mask;
        // Fitted from the picture to the new frame, not chained onto the last pose, so errors of
        // earlier fits do not multiply.
        cv::Mat H = cv::findHomography(moved.targetPoints, moved.framePoints, cv::RANSAC, 3.0, mask,
                                       500, 0.99);
        if (H.empty())
            continue;
        // Only points that agree with the pose go on, so the set shrinks until a detection refills
        // it.
        Follow inliers{f.name, {}, {}};
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i]) {
                inliers.framePoints.push_back(moved.framePoints[i]);
                inliers.targetPoints.push_back(moved.targetPoints[i]);
            }
        if (inliers.framePoints.size() < size_t(options.minTrackedPoints) ||
            !PlausibleQuad(Outline(H, target->width, target->height), gray.size()))
            continue;
        seen[f.name] = MakePose(f.name, H, target->width, target->height,
                                int(inliers.framePoints.size()), true);
        kept.push_back(std::move(inliers));
    }
    follows = std::move(kept);

    // Match the whole frame when nothing is followed, when a followed card slipped, or on
    // the regular refresh that also finds further cards.
    bool slipped = false;
    // The states are still those of the previous frame. Counting hits too lets a card that is not
    // yet recognised be searched for again.
    for (const auto& [name, state] : cards)
        if ((state.recognised || state.hits > 0) && !seen.count(name))
            slipped = true;
    // With redetectEvery at 10, frames 0, 10 and 20 detect regardless; the max keeps a zero from
    // dividing.
    lastDetected = follows.empty() || slipped ||
                   frameIndex % uint64_t(std::max(1, options.redetectEvery)) == 0;
    if (lastDetected) {
        for (auto& d : detector.Detect(gray)) {
            // A fresh detection replaces the followed points: flow drifts, matches do not.
            std::erase_if(follows, [&](const Follow& f) { return f.name == d.pose.name; });
            // A pose from flow stands for this frame; the fresh points take effect from the next
            // one.
            if (!seen.count(d.pose.name))
                seen[d.pose.name] = d.pose;
            follows.push_back(std::move(d.follow));
        }
    }
    // Comes after the flow, which needs the old frame. GrayOf allocates anew each time, so sharing
    // the pixels here is enough.
    previousGray = gray;
    ++frameIndex;

    // Hysteresis; the tracker raises the events once the state is settled.
    for (const auto& t : targets) {
        CardState& state = cards[t.name];
        auto it = seen.find(t.name);
        if (it != seen.end()) {
            state.misses = 0;
            ++state.hits;
            state.pose = it->second;
            // With framesToRecognise at 3, two sightings stay silent and the third reports; one
            // miss between them starts the count again.
            if (!state.recognised && state.hits >= options.framesToRecognise) {
                state.recognised = true;
                changes.recognised.push_back(state.pose);
            }
        } else {
            state.hits = 0;
            ++state.misses;
            // Until this many misses in a row, the card stays recognised with its last pose.
            if (state.recognised && state.misses >= options.framesToLose) {
                state.recognised = false;
                changes.lost.push_back(t.name);
            }
        }
    }
    return changes;
}

class CvEngine : public VisionEngine {
public:
    explicit CvEngine(const ModuleHost& host) : host(host) {}

    std::unique_ptr<TrackerEngine> MakeTracker(const TrackerOptions& options) const override {
        return std::make_unique<CvTracker>(host, options);
    }

    // Corners are frame pixels in the order of the picture's top left, top right, bottom right and
    // bottom left, the order MakePose gives.
    void DrawOnCard(Image& frame, const Image& picture,
                    const std::array<Point2, 4>& corners) const override {
        if (frame.Empty() || picture.Empty())
            return;
        const float w = float(picture.width), h = float(picture.height);
        const cv::Point2f src[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        cv::Point2f dst[4];
        for (int i = 0; i < 4; ++i)
            dst[i] = {corners[i].x, corners[i].y};
        cv::Mat H = cv::getPerspectiveTransform(src, dst);
        cv::Mat in(picture.height, picture.width, CV_8UC4,
                   const_cast<uint8_t*>(picture.rgba.data()));
        // Wraps the frame's own pixels. Size and type already match what warpPerspective produces,
        // so it draws in place instead of allocating a new image.
        cv::Mat out(frame.height, frame.width, CV_8UC4, frame.rgba.data());
        // A transparent border writes only the pixels that fall inside the picture.
        cv::warpPerspective(in, out, H, out.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }

private:
    const ModuleHost& host;
};

} // namespace

// The engine is built on the first call and keeps that call's host by reference, so the host must
// outlive it; a host passed later is ignored.
const VisionEngine& CvVisionEngine(const ModuleHost& host) {
    static const CvEngine engine(host);
    return engine;
}

} // namespace plat::ar
