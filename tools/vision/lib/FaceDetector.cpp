/*
 * Turns a colour or grey picture into a list of faces, best first. Load gives out a detector only
 * once its cascade has been read, so Detect can rely on it. Detect searches a grey copy of limited
 * size with evened contrast, drops weakly supported windows and maps the rest back to the caller's
 * pixels.
 */
#include "tools/vision/lib/FaceDetector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace ghostline::vision {

std::optional<FaceDetector> FaceDetector::Load(const std::string& cascadePath, std::string& error) {
    FaceDetector d;
    if (!d.cascade.load(cascadePath) || d.cascade.empty()) {
        error = cascadePath + ": no face cascade could be loaded (Debian package opencv-data)";
        return std::nullopt;
    }
    return d;
}

std::vector<Face> FaceDetector::Detect(const cv::Mat& picture) {
    cv::Mat gray;
    if (picture.channels() == 1)
        gray = picture;
    else
        cv::cvtColor(picture, gray,
                     picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    // Photos are at most 1024 px on their longest side; smaller ones are searched as they are.
    double scale = 1;
    int longest = std::max(gray.cols, gray.rows);
    // A 1024 px side gives scale 0.625, which bounds the search time. Smaller pictures keep scale
    // 1.
    if (longest > 640) {
        scale = 640.0 / longest;
        cv::resize(gray, gray, {}, scale, scale, cv::INTER_AREA);
    }
    cv::equalizeHist(gray, gray);
    std::vector<cv::Rect> boxes;
    std::vector<int> neighbours;
    // minNeighbors 1 keeps every grouped window with its count; the count gives the confidence.
    cascade.detectMultiScale(gray, boxes, neighbours, 1.05, 1, 0, {24, 24});
    std::vector<Face> faces;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The lowest confidence that can be reported is therefore 3 / 7, about 0.43.
        if (neighbours[i] < 3)
            continue;
        cv::Rect b = boxes[i];
        // Dividing undoes the shrink: at scale 0.625, x 100 becomes 160.
        cv::Rect original(int(b.x / scale), int(b.y / scale), int(b.width / scale),
                          int(b.height / scale));
        faces.push_back({original, ConfidenceOf(neighbours[i])});
    }
    std::sort(faces.begin(), faces.end(),
              [](const Face& a, const Face& b) { return a.confidence > b.confidence; });
    return faces;
}

} // namespace ghostline::vision
