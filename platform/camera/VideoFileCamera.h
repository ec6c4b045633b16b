// A video file standing in as the camera: decoded on the video decoder's worker, looped, its
// pictures handed out at the file's own pace (the newest one due at each Poll).
#pragma once

#include "platform/camera/CameraSource.h"

#include <memory>

namespace plat {

class VideoDecoder;

class VideoFileCamera : public CameraSource {
public:
    explicit VideoFileCamera(std::string path);
    ~VideoFileCamera() override;

    Kind GetKind() const override { return Kind::Video; }
    State GetState() const override;
    std::string Problem() const override;
    std::string Describe() const override { return "video file " + path; }
    bool Poll(double unscaledDelta) override;

private:
    std::string path;
    std::unique_ptr<VideoDecoder> decoder;
    double clock = 0;     // timeline seconds of the decoder
    double shownTime = 0; // of the newest picture handed out
    bool started = false;
};

} // namespace plat
