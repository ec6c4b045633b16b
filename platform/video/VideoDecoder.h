// The decoding half of the video player: a worker thread that reads one file with FFmpeg (the
// video module's engine), converts its pictures to RGBA (cheaper per frame here than handing the
// renderer Y/U/V planes to convert in a shader: BM_Video720pUpload_YuvVsRgba) and its sound to the
// audio output's format, and queues both for the main thread. It runs ahead of playback by a few
// pictures and waits when that many are queued (unless the sound would run dry: the file's
// interleaving decides how far pictures must be read to reach the next sound).
//
// Times are seconds on one timeline that starts at 0 with the file's first picture and keeps
// running across loops: a looping file's second pass comes after the first pass's end.
//
// Everything but the constructor's thread is called from one thread (the main thread).
#pragma once

#include "platform/image/Image.h"
#include "platform/video/VideoEngine.h"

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

class VideoDecoder : private VideoDecodeHost {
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
    void Run();
    bool RoomForMore() const;

    // The codec loop's side of the queue.
    bool WaitForRoom() override;
    bool Stopping() const override { return stop; }
    bool Looping() const override { return loop; }
    void Opened(const VideoInfo& opened) override;
    void Failed(const std::string& why) override;
    void ReadProblem(const std::string& what) override;
    Image TakeBuffer() override;
    void Push(VideoFrame frame) override;
    void Damaged() override { ++damaged; }
    void Ended() override;
    int SoundRate() const override;
    int SoundChannels() const override;
    void PushSound(const int16_t* samples, size_t frames) override;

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
