// A scene component that plays a video file: Prepare opens it (on a worker thread) and
// announces its size and length, Play shows its pictures in `targetTexture` and plays its
// sound through the audio output, loopPointReached is raised at each end of the file.
//
// The clock the pictures follow is the sound actually played when the file has sound and the
// audio output mixes; otherwise the game's unscaled frame time, which waits while the decoder
// has no picture ready (so a slow decoder or a headless run that advances faster than real
// time skips nothing). Pictures are taken over in Update, on the main thread.
//
// A file that cannot be played (missing, unreadable, not a video, an unsupported codec, no
// picture that decodes) raises errorReceived with the reason after an error line naming the
// file; the player is then idle again and is not playing.
#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/image/Image.h"
#include "platform/video/VideoDecoder.h"

#include <memory>
#include <string>

namespace plat {

class AudioStream;
namespace ui {
class Texture;
}

class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    // The file: a path or a "file://" address. A new address takes effect at the next Prepare
    // (or Play of an unprepared player).
    std::string url;
    bool isLooping = false;
    bool playOnAwake = false;
    // Receives each picture shown; may be null (the picture is still kept, CurrentFrame).
    std::shared_ptr<ui::Texture> targetTexture;

    Event<VideoPlayer&> prepareCompleted;
    Event<VideoPlayer&> started;
    Event<VideoPlayer&> loopPointReached;
    Event<VideoPlayer&, const std::string&> errorReceived;

    // Opens `url` (stopping what plays); prepareCompleted follows once its size is known.
    void Prepare();
    // Plays from the start, or on from a pause; prepares first when needed.
    void Play();
    void Pause();
    // Stops, closes the file and forgets the position; the last picture stays in the target.
    void Stop();

    bool IsPreparing() const { return decoder && !prepared; }
    bool IsPrepared() const { return prepared; }
    bool IsPlaying() const { return playing; }
    bool IsPaused() const { return prepared && !playing && playRequested; }

    void SetVolume(float volume);
    float Volume() const { return volume; }

    // Seconds into the current pass of the file.
    double Time() const;
    // Seconds of one pass; 0 until prepared.
    double Length() const { return info.duration; }
    int Width() const { return info.width; }
    int Height() const { return info.height; }
    const VideoInfo& Info() const { return info; }
    // Whether sound is the clock of the current playback.
    bool AudioClock() const;
    // Pictures shown since Play, and the latest one.
    uint64_t FramesShown() const { return framesShown; }
    // Pictures the decoder had ready but were late and never shown.
    uint64_t FramesDropped() const { return framesDropped; }
    // The picture shown (the target texture's pixels when there is one).
    const Image& CurrentFrame() const;
    // Pictures decoded ahead and waiting to be shown.
    size_t FramesReady() const;
    // The timeline time of the picture shown, and the clock's time: their difference is how
    // far the picture lags the sound.
    double ShownFrameTime() const { return shownTime; }
    double ClockTime() const { return clock; }

    // Advances the playback: taken in Update; public for callers outside a frame loop.
    void Advance(double unscaledDelta);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Close();
    void StartPlayback();
    void Fail(const std::string& why);
    void ShowFrame(VideoFrame&& frame);
    double ReadClock(double unscaledDelta);

    std::unique_ptr<VideoDecoder> decoder;
    std::shared_ptr<AudioStream> audio;
    std::string openedPath;
    VideoInfo info;
    bool prepared = false;
    bool playing = false;
    bool playRequested = false;
    bool audioClock = false;
    bool audioStarted = false;
    float volume = 1;
    double clock = 0;     // timeline seconds
    double passStart = 0; // timeline time where the current pass began
    double shownTime = 0;
    uint64_t framesShown = 0;
    uint64_t framesDropped = 0;
    bool reportedProblem = false;
    Image current;
};

} // namespace plat
