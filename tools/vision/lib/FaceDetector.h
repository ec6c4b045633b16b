// Faces in a picture, with OpenCV's frontal-face cascade (opencv-data). A cascade gives no
// probability, only how many neighbouring windows agreed on a face; that count n becomes the
// confidence n / (n + 4), so 6 agreeing windows are 0.6 and a clear face (20 or more) is above
// 0.8. Lone windows (fewer than 3) are not reported at all.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <optional>
#include <string>
#include <vector>

namespace ghostline::vision {

struct Face {
    cv::Rect box;
    float confidence = 0; // 0 to 1
};

class FaceDetector {
public:
    static constexpr const char* DefaultCascade =
        "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml";

    // Empty (with `error`) when the cascade file cannot be loaded.
    static std::optional<FaceDetector> Load(const std::string& cascadePath, std::string& error);

    // The faces, most confident first.
    std::vector<Face> Detect(const cv::Mat& picture);

    static float ConfidenceOf(int neighbours) { return float(neighbours) / float(neighbours + 4); }

private:
    cv::CascadeClassifier cascade;
};

} // namespace ghostline::vision
