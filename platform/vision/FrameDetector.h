// Finds the registered cards in one camera frame, for the tracker (not part of its API).
//
// The frame's ORB features are matched against every card at once (nearest and
// second-nearest descriptor elsewhere on the pictures, ratio test) and a homography per card
// is fitted with RANSAC; a pose is accepted only when enough matches agree, spread over the
// picture, and the picture's outline stays a plausible convex, unmirrored quad.
//
// A card far from the camera covers few of the frame's pixels, and at the frame's own scale
// its features are coarse: they match the pictures' poorly and place the card roughly. So
// the places where a card's matches crowd without a fit are looked at again, enlarged, and
// a small card that was found is looked at enlarged for a better pose. Only a few places a
// frame get this closer look, so a frame without any card stays cheap.
#pragma once

#include "platform/ar/ImageTracker.h"
#include "platform/vision/HammingMatcher.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <string>
#include <vector>

namespace plat::ar {

// A target picture's features, in the picture's pixels at the working size.
struct TargetFeatures {
    std::string name;
    int width = 0, height = 0;
    std::vector<cv::Point2f> points; // in the picture's own pixels
    cv::Mat descriptors;             // one ORB row per point
};

// The points a card is followed by from one frame to the next.
struct Follow {
    std::string name;
    std::vector<cv::Point2f> framePoints;  // in the frame
    std::vector<cv::Point2f> targetPoints; // the same points on the picture
};

struct Detection {
    TargetPose pose;
    Follow follow; // the inliers of the pose
};

class FrameDetector {
public:
    explicit FrameDetector(const TrackerOptions& options);

    // The targets to find (kept by reference: they must outlive their use here).
    void SetTargets(const std::vector<TargetFeatures>& targets);
    // The cards in one grey frame, at most one pose each.
    std::vector<Detection> Detect(const cv::Mat& gray) const;

private:
    TrackerOptions options;
    const std::vector<TargetFeatures>* targets = nullptr;
    cv::Ptr<cv::ORB> frameOrb;
    cv::Ptr<cv::ORB> closerOrb; // for an enlarged region of a frame
    HammingMatcher matcher;
};

// The picture's corners (w x h) under H: top left, top right, bottom right, bottom left.
std::vector<cv::Point2f> Outline(const cv::Mat& H, int w, int h);
// Whether an outline can be a card seen in a frame of this size: convex, unmirrored, of a
// plausible size and shape, inside or near the frame. A fit to chance matches rarely is.
bool PlausibleQuad(const std::vector<cv::Point2f>& quad, cv::Size frame);
TargetPose MakePose(const std::string& name, const cv::Mat& H, int w, int h, int inliers,
                    bool tracked);

} // namespace plat::ar
