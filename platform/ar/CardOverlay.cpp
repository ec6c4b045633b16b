#include "platform/ar/CardOverlay.h"

#include <opencv2/imgproc.hpp>

namespace plat::ar {

void DrawOnCard(Image& frame, const Image& picture, const std::array<Point2, 4>& corners) {
    if (frame.Empty() || picture.Empty())
        return;
    const float w = float(picture.width), h = float(picture.height);
    const cv::Point2f src[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    cv::Point2f dst[4];
    for (int i = 0; i < 4; ++i)
        dst[i] = {corners[i].x, corners[i].y};
    cv::Mat H = cv::getPerspectiveTransform(src, dst);
    cv::Mat in(picture.height, picture.width, CV_8UC4, const_cast<uint8_t*>(picture.rgba.data()));
    cv::Mat out(frame.height, frame.width, CV_8UC4, frame.rgba.data());
    // A transparent border writes only the pixels that fall inside the picture.
    cv::warpPerspective(in, out, H, out.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
}

} // namespace plat::ar
