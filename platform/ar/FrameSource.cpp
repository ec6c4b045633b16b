/*
 * Supplies frames from queued images, a looping video, a camera or a folder of pictures, all
 * behind NextFrame. It is given the seconds since the last call and returns a pointer to an image
 * the source keeps, or null when nothing new is due. A later call may overwrite that image, so
 * callers copy what they want to keep. OpenFileCamera chooses between folder and video by what it
 * finds at the path.
 */
#include "platform/ar/FrameSource.h"

#include "platform/camera/CameraSource.h"
#include "platform/video/VideoDecoder.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace plat::ar {

const Image* ScriptedFrameSource::NextFrame(double) {
    if (frames.empty())
        return nullptr;
    // Moved into a member so that the returned pointer stays valid after the queue entry is gone.
    current = std::move(frames.front());
    frames.pop_front();
    return &current;
}

VideoFrameSource::VideoFrameSource(const std::string& path) {
    VideoDecoder::Options options;
    options.loop = true;
    decoder = std::make_unique<VideoDecoder>(path, options);
}

VideoFrameSource::~VideoFrameSource() = default;

std::string VideoFrameSource::Problem() const {
    return decoder->GetState() == VideoDecoder::State::Failed ? decoder->Problem() : "";
}

const Image* VideoFrameSource::NextFrame(double dt) {
    if (decoder->GetState() != VideoDecoder::State::Ready)
        return nullptr;
    // The clock waits for the decoder when it has nothing ready, like a camera that is late.
    const VideoFrame* head = decoder->Peek();
    if (!head)
        return nullptr;
    clock += dt;
    bool fresh = false;
    // Takes every frame that is due and keeps the last: with frames at 0, 0.04 and 0.08 and the
    // clock at 0.05, the first two are popped, the second is returned and the third waits.
    while ((head = decoder->Peek()) && head->time <= clock) {
        VideoFrame frame = decoder->Pop();
        if (frame.passEnd)
            continue;
        // The old picture goes back to the decoder before the new one takes its place.
        decoder->Recycle(std::move(current));
        current = std::move(frame.pixels);
        fresh = true;
    }
    // Reached when only pass-end entries were popped and nothing follows yet: the step is taken
    // back, so the clock stands still until the decoder has more.
    if (!fresh && clock > 0 && !decoder->Peek())
        clock -= dt;
    return fresh ? &current : nullptr;
}

CameraFrameSource::CameraFrameSource(std::unique_ptr<CameraSource> c) : camera(std::move(c)) {}
CameraFrameSource::~CameraFrameSource() = default;

std::string CameraFrameSource::Problem() const {
    if (!camera)
        return "no camera";
    return camera->GetState() == CameraSource::State::Failed ? camera->Problem() : "";
}

const Image* CameraFrameSource::NextFrame(double dt) {
    return camera && camera->Poll(dt) ? &camera->Latest() : nullptr;
}

std::unique_ptr<FrameSource> OpenDefaultCameraFrames() {
    auto camera = OpenDefaultCamera();
    if (!camera)
        return nullptr;
    return std::make_unique<CameraFrameSource>(std::move(camera));
}

namespace {

class PictureFolderSource : public FrameSource {
public:
    PictureFolderSource(std::vector<Image> pictures, double seconds)
        : pictures(std::move(pictures)), seconds(seconds) {}
    const Image* NextFrame(double dt) override {
        if (!started) { // the first picture's time starts with its first frame
            started = true;
            // Needs at least one picture, as does the modulo below; OpenFileCamera makes no source
            // from an empty list.
            return &pictures[index];
        }
        const size_t before = index;
        clock += dt;
        // A long step may pass several pictures: with 2 seconds each, a clock at 1.5 and a step of
        // 3 move on by two and leave 0.5. The loop ends only because seconds is above zero.
        while (clock >= seconds) {
            clock -= seconds;
            index = (index + 1) % pictures.size();
        }
        // A folder with a single picture delivers it once and then returns null.
        return before == index ? nullptr : &pictures[index];
    }

private:
    std::vector<Image> pictures;
    double seconds;
    double clock = 0;
    size_t index = 0;
    bool started = false;
};

} // namespace

std::unique_ptr<FrameSource> OpenFileCamera(const std::string& path, std::string* problem,
                                            double secondsPerPicture) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path, ec))
            names.push_back(entry.path().string());
        // Directory order is unspecified, so the names are sorted, as text: "10.png" comes before
        // "2.png".
        std::sort(names.begin(), names.end());
        std::vector<Image> pictures;
        for (const auto& name : names)
            if (auto image = LoadImageFile(name))
                pictures.push_back(std::move(*image));
        if (pictures.empty()) {
            if (problem)
                *problem = "no pictures in " + path;
            return nullptr;
        }
        // The lower limit of 0.01 keeps the source's catch-up loop finite when zero or a negative
        // time is passed.
        return std::make_unique<PictureFolderSource>(std::move(pictures),
                                                     std::max(0.01, secondsPerPicture));
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (problem)
            *problem = "no camera file " + path;
        return nullptr;
    }
    // A video that cannot be decoded still yields a source here; the failure shows in its Problem.
    return std::make_unique<VideoFrameSource>(path);
}

} // namespace plat::ar
