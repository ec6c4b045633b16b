// The codec side of the video decoder: the loop that reads one file with the codec library
// and hands its pictures and sound to the decoder's queue (VideoDecodeHost). It lives in the
// video module, which the game opens only when it first plays a video; tests and tools link
// it in directly.
#pragma once

#include "platform/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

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

// What the decoding loop reports to and asks of the queue it fills. Called on the loop's
// thread; the host does its own locking.
class VideoDecodeHost {
public:
    // Waits until the queue wants more; false once the decoder is stopping.
    virtual bool WaitForRoom() = 0;
    virtual bool Stopping() const = 0;
    virtual bool Looping() const = 0;
    // The file is open and its pictures follow.
    virtual void Opened(const VideoInfo& info) = 0;
    // The file cannot be played at all.
    virtual void Failed(const std::string& why) = 0;
    // Reading broke off; the file ends where it broke.
    virtual void ReadProblem(const std::string& what) = 0;
    // A spent picture buffer to fill again (empty when there is none).
    virtual Image TakeBuffer() = 0;
    virtual void Push(VideoFrame frame) = 0;
    virtual void Damaged() = 0; // a picture could not be decoded
    virtual void Ended() = 0;   // nothing more will come (not looping, or it cannot seek back)
    // The sound's output format (rate 0: no sound wanted) and where it goes.
    virtual int SoundRate() const = 0;
    virtual int SoundChannels() const = 0;
    virtual void PushSound(const int16_t* samples, size_t frames) = 0;

protected:
    ~VideoDecodeHost() = default;
};

class VideoEngine {
public:
    virtual ~VideoEngine() = default;
    // Reads the file at `path` (a plain path) to its end, or until the host stops, on the
    // caller's thread.
    virtual void Decode(const std::string& path, VideoDecodeHost& host) const = 0;
};

// This program's engine: linked in, or from the video module. Null when the module is
// missing (logged once): videos then fail to open, as an unreadable file does.
const VideoEngine* GetVideoEngine();

} // namespace plat
