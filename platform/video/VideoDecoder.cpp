#include "platform/video/VideoDecoder.h"

#include "platform/app/FirstFrameGate.h"
#include "platform/audio/AudioStream.h"
#include "platform/os/SharedModule.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace plat {

namespace {

// Sound queued beyond this many seconds holds the reader back; below the low mark pictures
// are read past the queue's limit to reach more sound.
constexpr double kAudioHigh = 2.0;
constexpr double kAudioLow = 0.3;
// A first frame slower than this does not hold the video back any longer.
constexpr double kFirstFrameWaitSeconds = 2.0;

// The engine is looked up on a worker: the first video of a run opens the video module
// without holding up the main thread. When the game holds work back until its first frame is
// shown (the module's loading would hold up that frame's first shader build), the opening runs
// on a thread of its own, and a decoder stopped meanwhile (a quit right after the first frame)
// does not wait for the loading; its lines then never reach the log.
struct EngineOpening {
    std::mutex mutex;
    std::condition_variable done;
    bool started = false, opened = false;
    const VideoEngine* engine = nullptr;
};

// Never destroyed: the opening thread may outlive every decoder, and the process's end.
EngineOpening& Opening() {
    static EngineOpening* opening = new EngineOpening;
    return *opening;
}

// The engine (null when there is none), or null at once when `stop` is set first.
const VideoEngine* AwaitEngine(const std::atomic<bool>& stop) {
    if (!FirstFrameGate::Armed())
        return GetVideoEngine();
    EngineOpening& o = Opening();
    std::unique_lock lock(o.mutex);
    if (!std::exchange(o.started, true))
        std::thread([&o] {
            FirstFrameGate::Wait(kFirstFrameWaitSeconds);
            const VideoEngine* engine = GetVideoEngine();
            {
                std::lock_guard opened(o.mutex);
                o.engine = engine;
                o.opened = true;
            }
            o.done.notify_all();
        }).detach();
    // A stop does not notify this: look again every few milliseconds.
    while (!o.opened && !stop)
        o.done.wait_for(lock, std::chrono::milliseconds(5));
    return o.opened ? o.engine : nullptr;
}

} // namespace

std::string VideoDecoder::PathOfUrl(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) == 0)
        return url.substr(scheme.size());
    return url;
}

VideoDecoder::VideoDecoder(std::string path_, Options options_)
    : path(PathOfUrl(path_)), options(std::move(options_)) {
    loop = options.loop;
    worker = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    stop = true;
    wake.notify_all();
    if (worker.joinable())
        worker.join();
    WriteDeferredModuleLines(); // a worker that opened the video module is done with it
}

VideoDecoder::State VideoDecoder::GetState() const {
    // What opening the video module said, on the worker that opened it.
    WriteDeferredModuleLines();
    std::lock_guard lock(mutex);
    return state;
}

std::string VideoDecoder::Problem() const {
    std::lock_guard lock(mutex);
    return problem;
}

void VideoDecoder::SetLoop(bool on) {
    loop = on;
    wake.notify_all();
}

const VideoFrame* VideoDecoder::Peek() const {
    std::lock_guard lock(mutex);
    return queue.empty() ? nullptr : &queue.front();
}

std::optional<double> VideoDecoder::LastQueuedTime() const {
    std::lock_guard lock(mutex);
    if (queue.empty())
        return std::nullopt;
    return queue.back().time;
}

size_t VideoDecoder::QueuedPictures() const {
    std::lock_guard lock(mutex);
    return size_t(
        std::count_if(queue.begin(), queue.end(), [](const VideoFrame& f) { return !f.passEnd; }));
}

VideoFrame VideoDecoder::Pop() {
    std::lock_guard lock(mutex);
    VideoFrame f = std::move(queue.front());
    queue.pop_front();
    wake.notify_all();
    return f;
}

void VideoDecoder::Recycle(Image&& buffer) {
    if (buffer.rgba.empty())
        return;
    std::lock_guard lock(mutex);
    if (spare.size() < options.queuedFrames + 2)
        spare.push_back(std::move(buffer));
}

bool VideoDecoder::Finished() const {
    std::lock_guard lock(mutex);
    return finished;
}

bool VideoDecoder::RoomForMore() const {
    // Called with the mutex held.
    double soundAhead = 1e9;
    if (options.audio && options.audio->Rate() > 0)
        soundAhead = double(options.audio->Buffered()) / options.audio->Rate();
    if (soundAhead > kAudioHigh && options.audio && options.audio->Rate() > 0)
        return false;
    return queue.size() < options.queuedFrames || soundAhead < kAudioLow;
}

void VideoDecoder::Run() {
    const VideoEngine* engine = AwaitEngine(stop);
    if (stop)
        return;
    if (engine)
        engine->Decode(path, *this);
    else
        Failed("video playback is not available (the video module is missing)");
}

bool VideoDecoder::WaitForRoom() {
    std::unique_lock lock(mutex);
    // The sound drains on the mixer's thread, which does not wake us: look again every few
    // milliseconds.
    while (!stop && !RoomForMore())
        wake.wait_for(lock, std::chrono::milliseconds(5));
    return !stop;
}

void VideoDecoder::Opened(const VideoInfo& opened) {
    std::lock_guard lock(mutex);
    info = opened;
    state = State::Ready;
}

void VideoDecoder::Failed(const std::string& why) {
    std::lock_guard lock(mutex);
    problem = why;
    state = State::Failed;
}

void VideoDecoder::ReadProblem(const std::string& what) {
    std::lock_guard lock(mutex);
    problem = what;
}

Image VideoDecoder::TakeBuffer() {
    std::lock_guard lock(mutex);
    if (spare.empty())
        return Image{};
    Image img = std::move(spare.back());
    spare.pop_back();
    return img;
}

void VideoDecoder::Push(VideoFrame frame) {
    if (!frame.passEnd)
        ++decoded;
    std::lock_guard lock(mutex);
    queue.push_back(std::move(frame));
}

void VideoDecoder::Ended() {
    std::lock_guard lock(mutex);
    finished = true;
}

int VideoDecoder::SoundRate() const {
    return options.audio ? options.audio->Rate() : 0;
}

int VideoDecoder::SoundChannels() const {
    return options.audio ? options.audio->Channels() : 0;
}

void VideoDecoder::PushSound(const int16_t* samples, size_t frames) {
    options.audio->Push(samples, frames);
}

} // namespace plat
