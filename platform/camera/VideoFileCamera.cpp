#include "platform/camera/VideoFileCamera.h"

#include "platform/video/VideoDecoder.h"

#include <algorithm>

namespace plat {

VideoFileCamera::VideoFileCamera(std::string p) : path(std::move(p)) {
    VideoDecoder::Options options;
    options.loop = true;
    options.queuedFrames = 4;
    decoder = std::make_unique<VideoDecoder>(path, options);
}

VideoFileCamera::~VideoFileCamera() = default;

CameraSource::State VideoFileCamera::GetState() const {
    switch (decoder->GetState()) {
    case VideoDecoder::State::Opening:
        return State::Opening;
    case VideoDecoder::State::Ready:
        return State::Running;
    case VideoDecoder::State::Failed:
        break;
    }
    return State::Failed;
}

std::string VideoFileCamera::Problem() const {
    return GetState() == State::Failed ? decoder->Problem() : std::string();
}

bool VideoFileCamera::Poll(double unscaledDelta) {
    if (decoder->GetState() != VideoDecoder::State::Ready)
        return false;
    // The clock starts with the first picture, so a slow start skips nothing; later, when
    // the decoder falls behind, the clock waits for it rather than running ahead.
    if (started)
        clock += unscaledDelta;
    bool fresh = false;
    while (const VideoFrame* next = decoder->Peek()) {
        if (started && next->time > clock)
            break;
        VideoFrame frame = decoder->Pop();
        if (frame.passEnd)
            continue;
        if (!started) {
            started = true;
            clock = frame.time;
        }
        decoder->Recycle(std::move(latest));
        latest = std::move(frame.pixels);
        shownTime = frame.time;
        fresh = true;
    }
    if (started && !decoder->Peek())
        clock = std::min(clock, shownTime); // nothing decoded ahead: wait for the decoder
    if (fresh)
        ++frames;
    return fresh;
}

} // namespace plat
