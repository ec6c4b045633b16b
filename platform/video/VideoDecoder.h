// The decoding half of the video player: a worker thread that reads one file with FFmpeg,
// converts its pictures to RGBA (cheaper per frame here than handing the renderer Y/U/V
// planes to convert in a shader: BM_Video720pUpload_YuvVsRgba) and its sound to the audio
// output's format, and queues both for the main thread. It runs ahead of playback by a few
// pictures and waits when that many are queued (unless the sound would run dry: the file's
// interleaving decides how far pictures must be read to reach the next sound).
//
// Times are seconds on one timeline that starts at 0 with the file's first picture and keeps
// running across loops: a looping file's second pass comes after the first pass's end.
//
// Everything but the constructor's thread is called from one thread (the main thread).
#pragma once

#include "platform/image/Image.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plat {

class AudioStream;

struct VideoInfo {
    int width = 0;
    int height = 0;
    double duration = 0;        // seconds of one pass; 0 when the file does not say
    double frameRate = 0;       // pictures per second; 0 when unknown
    bool hasAudio = false;      // the file has sound
    bool soundStreamed = false; // and it goes to the audio stream (the sound is the clock)
    std::string codec;
};

// A picture, or the mark that one pass of the file ends at `time`.
struct VideoFrame {
    double time = 0;
    bool passEnd = false;
    Image pixels; // RGBA, empty for a pass end
};

class VideoDecoder {
public:
    enum class State { Opening, Ready, Failed };

    struct Options {
        size_t queuedFrames = 6;
        // Sound goes here (in its format) when set and the file has sound; else it is skipped.
        std::shared_ptr<AudioStream> audio;
        bool loop = false;
    };

    // Starts the worker on the file (a path; "file://" addresses are taken too).
    VideoDecoder(std::string path, Options options);
    // Stops and joins the worker.
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    State GetState() const;
    // Why it failed, or what went wrong while reading (the file then ends where it broke).
    std::string Problem() const;
    // Valid once Ready.
    const VideoInfo& Info() const { return info; }

    void SetLoop(bool loop);

    // The first queued entry, if any (a picture or a pass end).
    const VideoFrame* Peek() const;
    // The time of the last queued entry, if any, and how many pictures are queued.
    std::optional<double> LastQueuedTime() const;
    size_t QueuedPictures() const;
    // Removes the first entry; its pixel buffer is reused for a later picture.
    VideoFrame Pop();
    void Recycle(Image&& buffer);
    // The worker has read the whole file and will queue nothing more (not looping).
    bool Finished() const;
    // Pictures that could not be decoded so far.
    uint64_t DamagedPackets() const { return damaged.load(); }
    // Pictures decoded so far.
    uint64_t DecodedFrames() const { return decoded.load(); }

    // "file:///a/b.mp4" -> "/a/b.mp4"; a plain path unchanged.
    static std::string PathOfUrl(const std::string& url);

private:
    struct Impl;
    void Run();
    bool RoomForMore() const;

    std::string path;
    Options options;
    VideoInfo info;
    mutable std::mutex mutex;
    std::condition_variable wake;
    State state = State::Opening;
    std::string problem;
    std::deque<VideoFrame> queue;
    std::vector<Image> spare;
    bool finished = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> loop{false};
    std::atomic<uint64_t> damaged{0};
    std::atomic<uint64_t> decoded{0};
    std::thread worker;
};

} // namespace plat
