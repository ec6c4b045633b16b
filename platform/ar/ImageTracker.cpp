#include "platform/ar/ImageTracker.h"

#include "platform/ar/FrameDetector.h"

#include "platform/core/Log.h"
#include "platform/fs/FileRead.h"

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

struct CardState {
    int hits = 0, misses = 0;
    bool recognised = false;
    TargetPose pose;
};

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

cv::Mat GrayOf(const Image& image) {
    cv::Mat rgba(image.height, image.width, CV_8UC4, const_cast<uint8_t*>(image.rgba.data()));
    cv::Mat gray;
    cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
    return gray;
}

} // namespace

Point2 TargetPose::Map(float x, float y) const {
    const auto& m = homography;
    const double d = m[6] * x + m[7] * y + m[8];
    if (std::abs(d) < 1e-12)
        return {};
    return {float((m[0] * x + m[1] * y + m[2]) / d), float((m[3] * x + m[4] * y + m[5]) / d)};
}

struct ImageTracker::Impl {
    explicit Impl(const TrackerOptions& options) : detector(options) {}

    std::vector<TargetFeatures> targets;
    int cachedTargets = 0;
    FrameDetector detector;
    cv::Mat previousGray;
    std::vector<Follow> follows;
    std::map<std::string, CardState> cards;
    uint64_t frameIndex = 0;
    bool lastDetected = false;

    const TargetFeatures* Find(const std::string& name) const {
        for (const auto& t : targets)
            if (t.name == name)
                return &t;
        return nullptr;
    }
};

ImageTracker::ImageTracker(TrackerOptions opts)
    : options(opts), impl(std::make_unique<Impl>(options)) {}

ImageTracker::~ImageTracker() = default;

namespace {

bool ReadCache(const std::string& file, uint64_t key, TargetFeatures& target) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec))
        return false;
    try {
        cv::FileStorage fs(file, cv::FileStorage::READ);
        if (!fs.isOpened() || int(fs["version"]) != kFeatureVersion ||
            std::string(fs["key"]) != std::to_string(key))
            return false;
        target.width = int(fs["width"]);
        target.height = int(fs["height"]);
        fs["points"] >> target.points;
        fs["descriptors"] >> target.descriptors;
    } catch (const cv::Exception& e) {
        Log::Warning("ar: feature cache " + file + " unreadable: " + e.what());
        return false;
    }
    return !target.points.empty() && target.descriptors.rows == int(target.points.size());
}

void WriteCache(const std::string& file, uint64_t key, const TargetFeatures& target) {
    if (file.empty())
        return;
    try {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        cv::FileStorage fs(file, cv::FileStorage::WRITE);
        if (!fs.isOpened()) {
            Log::Warning("ar: cannot write the feature cache " + file);
            return;
        }
        fs << "version" << kFeatureVersion << "key" << std::to_string(key);
        fs << "width" << target.width << "height" << target.height;
        fs << "points" << target.points << "descriptors" << target.descriptors;
    } catch (const cv::Exception& e) {
        Log::Warning("ar: cannot write the feature cache " + file + ": " + e.what());
    }
}

// Features of the picture at its working size and at half of it (for far cards), all in the
// working size's pixels.
void Describe(const cv::Mat& gray, const TrackerOptions& options, TargetFeatures& target) {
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
        for (const auto& kp : kps)
            target.points.emplace_back(kp.pt.x / float(scale), kp.pt.y / float(scale));
        if (!desc.empty())
            target.descriptors.push_back(desc);
    }
}

} // namespace

bool ImageTracker::Load(const TargetCollection& collection, const std::string& cacheDir) {
    Reset();
    impl->targets.clear();
    impl->cachedTargets = 0;
    for (const auto& info : collection.targets) {
        const std::string picture = collection.PicturePath(info);
        FileRead read = ReadWholeFile(picture, size_t(64) << 20);
        if (!read.ok) {
            Log::Error("ar: target " + info.name + ": cannot read " + picture);
            continue;
        }
        const uint64_t key = Fnv1a(read.bytes) ^ uint64_t(options.targetFeatures) << 1 ^
                             uint64_t(options.targetLongSide * 16);
        const std::string cacheFile =
            cacheDir.empty() ? "" : cacheDir + "/" + info.name + ".features.yml.gz";
        TargetFeatures target;
        target.name = info.name;
        if (ReadCache(cacheFile, key, target)) {
            ++impl->cachedTargets;
            impl->targets.push_back(std::move(target));
            continue;
        }
        auto image = DecodeImage(std::vector<uint8_t>(read.bytes.begin(), read.bytes.end()));
        if (!image || image->Empty()) {
            Log::Error("ar: target " + info.name + ": " + picture + " is not a picture");
            continue;
        }
        cv::Mat gray = GrayOf(*image);
        const double s = options.targetLongSide / double(std::max(gray.cols, gray.rows));
        cv::resize(gray, gray, cv::Size(), s, s, s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
        target.width = gray.cols;
        target.height = gray.rows;
        Describe(gray, options, target);
        if (target.points.size() < size_t(options.minInliers) * 4) {
            Log::Error("ar: target " + info.name + " has too little texture to track (" +
                       std::to_string(target.points.size()) + " features)");
            continue;
        }
        WriteCache(cacheFile, key, target);
        impl->targets.push_back(std::move(target));
    }
    impl->detector.SetTargets(impl->targets);
    return !impl->targets.empty();
}

std::vector<std::string> ImageTracker::TargetNames() const {
    std::vector<std::string> out;
    for (const auto& t : impl->targets)
        out.push_back(t.name);
    return out;
}

std::optional<std::array<int, 2>> ImageTracker::TargetSize(const std::string& name) const {
    if (const TargetFeatures* t = impl->Find(name))
        return std::array<int, 2>{t->width, t->height};
    return std::nullopt;
}

int ImageTracker::CachedTargets() const {
    return impl->cachedTargets;
}

std::vector<TargetPose> ImageTracker::Detect(const Image& frame) const {
    std::vector<TargetPose> out;
    if (frame.Empty() || impl->targets.empty())
        return out;
    for (auto& d : impl->detector.Detect(GrayOf(frame)))
        out.push_back(std::move(d.pose));
    return out;
}

void ImageTracker::ProcessFrame(const Image& frame) {
    if (frame.Empty() || impl->targets.empty())
        return;
    cv::Mat gray = GrayOf(frame);
    if (impl->previousGray.size() != gray.size())
        impl->follows.clear();
    std::map<std::string, TargetPose> seen;

    // Follow what the previous frame had.
    std::vector<Follow> kept;
    for (auto& f : impl->follows) {
        const TargetFeatures* target = impl->Find(f.name);
        if (!target || f.framePoints.size() < size_t(options.minTrackedPoints))
            continue;
        std::vector<cv::Point2f> next;
        std::vector<unsigned char> status;
        std::vector<float> err;
        cv::calcOpticalFlowPyrLK(impl->previousGray, gray, f.framePoints, next, status, err,
                                 cv::Size(21, 21), 3);
        // Back from the new frame to the old: a point that does not return to where it
        // started slid along an edge or onto something else.
        std::vector<cv::Point2f> back;
        std::vector<unsigned char> backStatus;
        cv::calcOpticalFlowPyrLK(gray, impl->previousGray, next, back, backStatus, err,
                                 cv::Size(21, 21), 3);
        Follow moved{f.name, {}, {}};
        for (size_t i = 0; i < status.size(); ++i)
            if (status[i] && backStatus[i] && cv::norm(back[i] - f.framePoints[i]) < 0.7) {
                moved.framePoints.push_back(next[i]);
                moved.targetPoints.push_back(f.targetPoints[i]);
            }
        if (moved.framePoints.size() < size_t(options.minTrackedPoints))
            continue;
        std::vector<unsigned char> mask;
        cv::Mat H = cv::findHomography(moved.targetPoints, moved.framePoints, cv::RANSAC, 3.0, mask,
                                       500, 0.99);
        if (H.empty())
            continue;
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
    impl->follows = std::move(kept);

    // Match the whole frame when nothing is followed, when a followed card slipped, or on
    // the regular refresh that also finds further cards.
    bool slipped = false;
    for (const auto& [name, state] : impl->cards)
        if ((state.recognised || state.hits > 0) && !seen.count(name))
            slipped = true;
    impl->lastDetected = impl->follows.empty() || slipped ||
                         impl->frameIndex % uint64_t(std::max(1, options.redetectEvery)) == 0;
    if (impl->lastDetected) {
        for (auto& d : impl->detector.Detect(gray)) {
            // A fresh detection replaces the followed points: flow drifts, matches do not.
            std::erase_if(impl->follows, [&](const Follow& f) { return f.name == d.pose.name; });
            if (!seen.count(d.pose.name))
                seen[d.pose.name] = d.pose;
            impl->follows.push_back(std::move(d.follow));
        }
    }
    impl->previousGray = gray;
    ++impl->frameIndex;

    // Hysteresis, then the events (after the state is settled, so a listener sees it).
    std::vector<TargetPose> newlyRecognised;
    std::vector<std::string> newlyLost;
    for (const auto& t : impl->targets) {
        CardState& state = impl->cards[t.name];
        auto it = seen.find(t.name);
        if (it != seen.end()) {
            state.misses = 0;
            ++state.hits;
            state.pose = it->second;
            if (!state.recognised && state.hits >= options.framesToRecognise) {
                state.recognised = true;
                newlyRecognised.push_back(state.pose);
            }
        } else {
            state.hits = 0;
            ++state.misses;
            if (state.recognised && state.misses >= options.framesToLose) {
                state.recognised = false;
                newlyLost.push_back(t.name);
            }
        }
    }
    for (const auto& name : newlyLost)
        lost.Raise(name);
    for (const auto& pose : newlyRecognised)
        recognised.Raise(pose);
}

void ImageTracker::Reset() {
    impl->follows.clear();
    impl->cards.clear();
    impl->previousGray.release();
    impl->frameIndex = 0;
}

std::vector<TargetPose> ImageTracker::Recognised() const {
    std::vector<TargetPose> out;
    for (const auto& t : impl->targets) {
        auto it = impl->cards.find(t.name);
        if (it != impl->cards.end() && it->second.recognised)
            out.push_back(it->second.pose);
    }
    return out;
}

std::optional<TargetPose> ImageTracker::PoseOf(const std::string& name) const {
    auto it = impl->cards.find(name);
    if (it == impl->cards.end() || !it->second.recognised)
        return std::nullopt;
    return it->second.pose;
}

bool ImageTracker::LastFrameDetected() const {
    return impl->lastDetected;
}

} // namespace plat::ar
