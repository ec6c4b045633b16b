// Where the AR camera's frames come from: a real camera, a video file standing in for one,
// or a script of pictures (tests). A source hands over at most one new frame per game frame.
#pragma once

#include "platform/image/Image.h"

#include <deque>
#include <memory>
#include <string>

namespace plat {
class CameraSource;
class VideoDecoder;
} // namespace plat

namespace plat::ar {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Empty when the source works; else why it cannot deliver frames.
    virtual std::string Problem() const { return {}; }
    // The newest frame after `dt` more seconds, or null when none is new.
    virtual const Image* NextFrame(double dt) = 0;
};

// Pictures in order, one per call; then nothing new (the last picture stays shown).
class ScriptedFrameSource : public FrameSource {
public:
    void Push(Image frame) { frames.push_back(std::move(frame)); }
    size_t Remaining() const { return frames.size(); }
    const Image* NextFrame(double dt) override;

private:
    std::deque<Image> frames;
    Image current;
};

// A video file played in a loop at its own rate, as if a camera filmed it.
class VideoFrameSource : public FrameSource {
public:
    explicit VideoFrameSource(const std::string& path);
    ~VideoFrameSource() override;
    std::string Problem() const override;
    const Image* NextFrame(double dt) override;

private:
    std::unique_ptr<VideoDecoder> decoder;
    double clock = 0;
    Image current;
};

// The phone's camera (a capture device, or the file given with --camera): its newest picture
// each time it has a new one.
class CameraFrameSource : public FrameSource {
public:
    explicit CameraFrameSource(std::unique_ptr<CameraSource> camera);
    ~CameraFrameSource() override;
    std::string Problem() const override;
    const Image* NextFrame(double dt) override;

private:
    std::unique_ptr<CameraSource> camera;
};

// The game's default camera as a frame source; null when there is none.
std::unique_ptr<FrameSource> OpenDefaultCameraFrames();

// The camera a command-line value names: a video file, or a folder of pictures shown in name
// order, each for `secondsPerPicture`. Null (and the reason) when it is neither.
std::unique_ptr<FrameSource> OpenFileCamera(const std::string& path, std::string* problem,
                                            double secondsPerPicture = 1.0);

} // namespace plat::ar
