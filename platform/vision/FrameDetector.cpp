#include "platform/vision/FrameDetector.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace plat::ar {

namespace {

double Cross(const cv::Point2f& o, const cv::Point2f& a, const cv::Point2f& b) {
    return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
}

// The inlier points must cover a fair part of the picture, not one small patch of it.
bool WellSpread(const std::vector<cv::Point2f>& targetPoints, int w, int h) {
    if (targetPoints.empty())
        return false;
    cv::Rect2f box = cv::boundingRect(targetPoints);
    return box.width * box.height >= 0.08f * float(w) * float(h);
}

// Matches of frame features to the targets' points, per target, after the ratio test.
struct Matches {
    std::vector<std::vector<cv::Point2f>> src, dst; // target points, frame points
};

Matches MatchFeatures(const std::vector<cv::KeyPoint>& kps, const cv::Mat& desc,
                      const std::vector<TargetFeatures>& targets, const HammingMatcher& matcher,
                      const TrackerOptions& options) {
    Matches out;
    out.src.resize(targets.size());
    out.dst.resize(targets.size());
    if (desc.rows < options.minInliers)
        return out;
    // The ratio test compares the best match with the best one elsewhere: the same spot of
    // a picture described at two scales (or the same corner found twice) is no rival.
    const auto knn = matcher.Knn(desc, 4);
    for (const auto& m : knn) {
        if (m.empty() || m[0].distance > 64) // of 256 bits: beyond this a match is chance
            continue;
        const int t = m[0].imgIdx;
        const cv::Point2f at = targets[t].points[m[0].trainIdx];
        const cv::DMatch* rival = nullptr;
        for (size_t k = 1; k < m.size() && !rival; ++k)
            if (m[k].imgIdx != t || cv::norm(targets[t].points[m[k].trainIdx] - at) > 10)
                rival = &m[k];
        if (rival && m[0].distance >= options.ratio * rival->distance)
            continue;
        out.src[t].push_back(at);
        out.dst[t].push_back(kps[m[0].queryIdx].pt);
    }
    return out;
}

// One target's matches fitted with RANSAC: a detection when enough of them agree, spread over
// the picture, with a plausible outline; else, when fewer agree on a plausible outline, a
// near miss worth a closer look.
struct Fit {
    std::optional<Detection> detection;
    int inliers = 0;
    std::vector<cv::Point2f> outline;      // set when plausible
    std::vector<cv::Point2f> inlierPoints; // in the frame, when not a detection
};

// The matches a homography keeps within 5 frame pixels, and the picture's outline under it.
struct Model {
    cv::Mat H;
    Follow inliers;
    std::vector<cv::Point2f> outline;
};

Model FitModel(const TargetFeatures& target, const std::vector<cv::Point2f>& src,
               const std::vector<cv::Point2f>& dst, int method) {
    Model model;
    std::vector<unsigned char> mask;
    model.H = cv::findHomography(src, dst, method, 5.0, mask, 500, 0.995);
    if (model.H.empty())
        return model;
    model.inliers.name = target.name;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) {
            model.inliers.targetPoints.push_back(src[i]);
            model.inliers.framePoints.push_back(dst[i]);
        }
    model.outline = Outline(model.H, target.width, target.height);
    return model;
}

bool Accepted(const Model& model, const TargetFeatures& target, cv::Size frame,
              const TrackerOptions& options) {
    return !model.H.empty() && int(model.inliers.targetPoints.size()) >= options.minInliers &&
           WellSpread(model.inliers.targetPoints, target.width, target.height) &&
           PlausibleQuad(model.outline, frame);
}

Fit FitTarget(const TargetFeatures& target, const std::vector<cv::Point2f>& src,
              const std::vector<cv::Point2f>& dst, cv::Size frame, const TrackerOptions& options) {
    Fit fit;
    if (src.size() < size_t(std::min(options.minInliers, options.closerNearMiss)))
        return fit;
    // Most fits are of chance matches that never agree: classic RANSAC runs all its
    // iterations on those, USAC (which drops bad models early) a fraction of them. But
    // USAC's local optimisation also gathers the largest chance consensus it can, so a pose
    // it accepts is confirmed by classic RANSAC, which stops early on a true card's matches.
    const Model quick = FitModel(target, src, dst, cv::USAC_DEFAULT);
    if (quick.H.empty())
        return fit;
    fit.inliers = int(quick.inliers.framePoints.size());
    fit.inlierPoints = quick.inliers.framePoints;
    if (!PlausibleQuad(quick.outline, frame))
        return fit;
    fit.outline = quick.outline;
    if (!Accepted(quick, target, frame, options))
        return fit;
    Model sure = FitModel(target, src, dst, cv::RANSAC);
    if (Accepted(sure, target, frame, options))
        fit.detection = Detection{MakePose(target.name, sure.H, target.width, target.height,
                                           int(sure.inliers.targetPoints.size()), false),
                                  std::move(sure.inliers)};
    return fit;
}

// Where a target's matches crowd together more than chance spreads them: where a small
// card may be. The score is the crowd's excess over what the target's matches would put in
// such a disc if they were spread evenly, in standard deviations (a busy picture draws many
// chance matches everywhere).
struct Crowd {
    double score = 0;
    cv::Point2f centre;
};

Crowd CrowdOf(const std::vector<cv::Point2f>& points, size_t of, float radius, cv::Size frame,
              int minMatches) {
    Crowd best;
    const float r2 = radius * radius;
    const double expected =
        std::max(0.5, double(of) * 3.14159 * r2 / (double(frame.width) * frame.height));
    for (const auto& p : points) {
        int n = 0;
        cv::Point2f sum;
        for (const auto& q : points)
            if ((q - p).dot(q - p) <= r2) {
                ++n;
                sum += q;
            }
        const double score = (n - expected) / std::sqrt(expected);
        if (n >= minMatches && score > best.score)
            best = {score, sum / float(n)};
    }
    return best;
}

struct Detector {
    const cv::Mat& gray;
    const std::vector<TargetFeatures>& targets;
    cv::ORB& closerOrb;
    const HammingMatcher& matcher;
    const TrackerOptions& options;
    std::vector<Detection> found;

    bool Found(const std::string& name) const {
        return std::any_of(found.begin(), found.end(),
                           [&](const Detection& d) { return d.pose.name == name; });
    }

    // A square region of the closer look's size around `centre`, or around `outline` when
    // that is larger, inside the frame.
    cv::Rect RegionAround(cv::Point2f centre, const std::vector<cv::Point2f>& outline) const {
        float side = float(options.closerSide);
        if (!outline.empty()) {
            const cv::Rect2f box = cv::boundingRect(outline);
            centre = {box.x + box.width / 2, box.y + box.height / 2};
            side = std::max(side, 1.3f * std::max(box.width, box.height));
        }
        return cv::Rect(int(centre.x - side / 2), int(centre.y - side / 2), int(side), int(side)) &
               cv::Rect(0, 0, gray.cols, gray.rows);
    }

    // The region enlarged and described again, matched against every card: the fits of the
    // cards in it (their poses in the frame's pixels).
    std::vector<Fit> LookCloser(const cv::Rect& region) {
        std::vector<Fit> fits(targets.size());
        if (region.width < 32 || region.height < 32)
            return fits;
        const double scale = std::min<double>(
            options.closerScale, 2.0 * options.closerSide / std::max(region.width, region.height));
        cv::Mat closer;
        cv::resize(gray(region), closer, cv::Size(), scale, scale, cv::INTER_LINEAR);
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        closerOrb.detectAndCompute(closer, cv::noArray(), kps, desc);
        for (auto& kp : kps)
            kp.pt = kp.pt / float(scale) + cv::Point2f(float(region.x), float(region.y));
        const Matches matches = MatchFeatures(kps, desc, targets, matcher, options);
        // Only what the region shows counts: an outline within it (a tenth of its size
        // beyond at most), not a chance fit reaching out of it.
        const cv::Rect2f bounds(float(region.x) - 0.1f * float(region.width),
                                float(region.y) - 0.1f * float(region.height),
                                1.2f * float(region.width), 1.2f * float(region.height));
        for (size_t t = 0; t < targets.size(); ++t) {
            fits[t] = FitTarget(targets[t], matches.src[t], matches.dst[t], gray.size(), options);
            const auto& o = fits[t].outline;
            if (!o.empty() && !std::all_of(o.begin(), o.end(), [&](const cv::Point2f& p) {
                    return bounds.contains(p);
                })) {
                fits[t].detection.reset();
                fits[t].outline.clear();
            }
        }
        return fits;
    }

    void Run(cv::ORB& orb) {
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        orb.detectAndCompute(gray, cv::noArray(), kps, desc);
        const Matches matches = MatchFeatures(kps, desc, targets, matcher, options);
        std::vector<Crowd> crowds;
        for (size_t t = 0; t < targets.size(); ++t) {
            Fit fit = FitTarget(targets[t], matches.src[t], matches.dst[t], gray.size(), options);
            if (fit.detection)
                found.push_back(std::move(*fit.detection));
            else if (Crowd c = CrowdOf(fit.inliers >= options.closerNearMiss ? fit.inlierPoints
                                                                             : matches.dst[t],
                                       matches.dst[t].size(), 0.25f * float(options.closerSide),
                                       gray.size(), options.closerMinMatches);
                     c.score > 0)
                crowds.push_back(c);
        }

        // A card far from the camera covers few of the frame's pixels: its features at the
        // frame's own scale are coarse, they match the picture's poorly and place it roughly.
        // So a small card found is looked at again, enlarged, for a better pose.
        for (auto& d : found) {
            const auto& c = d.pose.corners;
            const std::vector<cv::Point2f> outline{
                {c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
            const cv::Rect2f box = cv::boundingRect(outline);
            if (std::max(box.width, box.height) > 0.75f * float(options.closerSide))
                continue;
            const size_t t = size_t(
                std::find_if(targets.begin(), targets.end(),
                             [&](const TargetFeatures& x) { return x.name == d.pose.name; }) -
                targets.begin());
            Fit closer = LookCloser(RegionAround({}, outline))[t];
            if (closer.detection)
                d = std::move(*closer.detection);
        }

        // Where a card's matches crowd without a fit, the region around them is looked at
        // enlarged, against every card (the crowd is often another card's chance matches on
        // it); a near miss there is looked at once more, around the outline it suggests.
        // Only the most crowded few places are looked at, so a frame without a card stays
        // cheap.
        std::sort(crowds.begin(), crowds.end(),
                  [](const Crowd& a, const Crowd& b) { return a.score > b.score; });
        std::vector<cv::Point2f> looked;
        std::optional<std::vector<cv::Point2f>> nearMiss;
        int nearMissInliers = 0;
        for (const auto& crowd : crowds) {
            if (int(looked.size()) >= options.closerRegions)
                break;
            const bool close = std::any_of(looked.begin(), looked.end(), [&](cv::Point2f p) {
                return cv::norm(p - crowd.centre) < 0.25 * options.closerSide;
            });
            if (close)
                continue;
            looked.push_back(crowd.centre);
            auto fits = LookCloser(RegionAround(crowd.centre, {}));
            for (size_t t = 0; t < targets.size(); ++t) {
                if (Found(targets[t].name))
                    continue;
                if (fits[t].detection)
                    found.push_back(std::move(*fits[t].detection));
                else if (!fits[t].outline.empty() && fits[t].inliers >= options.closerNearMiss &&
                         fits[t].inliers > nearMissInliers) {
                    nearMiss = fits[t].outline;
                    nearMissInliers = fits[t].inliers;
                }
            }
        }
        if (nearMiss) {
            auto fits = LookCloser(RegionAround({}, *nearMiss));
            for (size_t t = 0; t < targets.size(); ++t)
                if (fits[t].detection && !Found(targets[t].name))
                    found.push_back(std::move(*fits[t].detection));
        }
    }
};

} // namespace

bool PlausibleQuad(const std::vector<cv::Point2f>& q, cv::Size frame) {
    for (int i = 0; i < 4; ++i)
        if (Cross(q[i], q[(i + 1) % 4], q[(i + 2) % 4]) <= 0) // clockwise in image space
            return false;
    const double area = std::abs(cv::contourArea(q));
    const double frameArea = double(frame.width) * frame.height;
    if (area < frameArea * 0.01 || area > frameArea * 4)
        return false;
    double side[4];
    for (int i = 0; i < 4; ++i)
        side[i] = cv::norm(q[(i + 1) % 4] - q[i]);
    for (int i = 0; i < 4; ++i)
        if (side[i] < 12)
            return false;
    if (std::max(side[0], side[2]) > 5 * std::min(side[0], side[2]) ||
        std::max(side[1], side[3]) > 5 * std::min(side[1], side[3]))
        return false;
    const float margin = float(std::max(frame.width, frame.height));
    for (const auto& p : q)
        if (p.x < -margin || p.y < -margin || p.x > frame.width + margin ||
            p.y > frame.height + margin)
            return false;
    return true;
}

TargetPose MakePose(const std::string& name, const cv::Mat& H, int w, int h, int inliers,
                    bool tracked) {
    TargetPose pose;
    pose.name = name;
    for (int i = 0; i < 9; ++i)
        pose.homography[i] = H.at<double>(i / 3, i % 3);
    pose.inliers = inliers;
    pose.tracked = tracked;
    pose.corners = {pose.Map(0, 0), pose.Map(float(w), 0), pose.Map(float(w), float(h)),
                    pose.Map(0, float(h))};
    return pose;
}

std::vector<cv::Point2f> Outline(const cv::Mat& H, int w, int h) {
    std::vector<cv::Point2f> src{{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}}, dst;
    cv::perspectiveTransform(src, dst, H);
    return dst;
}

FrameDetector::FrameDetector(const TrackerOptions& opts) : options(opts) {
    frameOrb = cv::ORB::create(options.frameFeatures, 1.2f, 8, 19, 0, 2, cv::ORB::HARRIS_SCORE, 19,
                               options.fastThreshold);
    closerOrb = cv::ORB::create(options.closerFeatures, 1.2f, 8, 19, 0, 2, cv::ORB::HARRIS_SCORE,
                                19, options.closerFastThreshold);
}

void FrameDetector::SetTargets(const std::vector<TargetFeatures>& all) {
    targets = &all;
    matcher.Clear();
    for (const auto& t : all)
        matcher.Add(t.descriptors);
}

std::vector<Detection> FrameDetector::Detect(const cv::Mat& gray) const {
    if (!targets || targets->empty() || gray.empty())
        return {};
    Detector detector{gray, *targets, *closerOrb, matcher, options, {}};
    detector.Run(*frameOrb);
    return std::move(detector.found);
}

} // namespace plat::ar
