/*
 * Drives playback from the main thread: each Update moves a timeline clock on, takes every queue
 * entry that is due from the decoder and shows only the newest picture. Opening is asynchronous,
 * so Play may only record the wish to play, and Advance starts playback once the decoder is ready.
 * Close is the shared teardown behind Stop, Fail, Prepare and the end of the file. Listeners may
 * call back into the player, so its state is looked at again after an event before work goes on.
 */
#include "platform/video/VideoPlayer.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Texture.h"

#include <algorithm>

namespace plat {

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    Close();
}

void VideoPlayer::Awake() {}

void VideoPlayer::Update() {
    // With an empty url the flag stays set, so an address given later still starts by itself.
    if (playOnAwake && !playRequested && !decoder && !url.empty() && framesShown == 0) {
        playOnAwake = false; // once, like a start on wake
        Play();
    }
    Advance(GetEngine().Time().unscaledDeltaTime);
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::OnDestroy() {
    Stop();
}

void VideoPlayer::Close() {
    // The worker pushes sound into the stream, so it has to be joined before the stream is
    // stopped. playRequested is left alone: Play sets it before Prepare comes through here.
    decoder.reset(); // joins the worker
    if (audio)
        audio->Stop();
    audio.reset();
    prepared = playing = audioClock = audioStarted = false;
    clock = passStart = 0;
    reportedProblem = false;
}

void VideoPlayer::Prepare() {
    Close();
    openedPath = VideoDecoder::PathOfUrl(url);
    framesShown = framesDropped = 0;
    shownTime = 0;
    if (openedPath.empty()) {
        Fail("no file given");
        return;
    }
    VideoDecoder::Options options;
    if (AudioOutput::Mixing()) {
        audio = std::make_shared<AudioStream>();
        // Without a stream the decoder reports sound rate 0 to the engine, which then skips the
        // sound, and the pictures follow the game clock.
        if (audio->Rate() == 0)
            audio.reset();
    }
    options.audio = audio;
    options.loop = isLooping;
    decoder = std::make_unique<VideoDecoder>(openedPath, std::move(options));
}

void VideoPlayer::Play() {
    playRequested = true;
    if (!decoder) {
        Prepare();
        return; // plays once prepared
    }
    // While the file is still opening this does nothing; Advance sees playRequested later.
    if (prepared && !playing)
        StartPlayback();
}

void VideoPlayer::Pause() {
    if (!playing)
        return;
    // playRequested stays set, which is how IsPaused tells a pause from a player never started.
    playing = false;
    if (audio)
        audio->SetPaused(true);
}

void VideoPlayer::Stop() {
    Close();
    playRequested = false;
}

void VideoPlayer::SetVolume(float v) {
    volume = std::clamp(v, 0.f, 1.f);
    if (audio)
        audio->SetVolume(volume);
}

const Image& VideoPlayer::CurrentFrame() const {
    return targetTexture ? targetTexture->Pixels() : current;
}

size_t VideoPlayer::FramesReady() const {
    return decoder ? decoder->QueuedPictures() : 0;
}

bool VideoPlayer::AudioClock() const {
    return audioClock;
}

double VideoPlayer::Time() const {
    return std::max(0.0, clock - passStart);
}

void VideoPlayer::StartPlayback() {
    playing = true;
    if (audio && info.soundStreamed) {
        // The stream is started once per opened file, and later calls only resume it. When Start
        // yields false, audioClock stays off and frame time drives the pictures.
        if (!audioStarted) {
            audioStarted = true;
            audioClock = audio->Start(volume, this, "video " + openedPath);
        } else {
            audio->SetPaused(false);
        }
    }
    started.Raise(*this);
}

void VideoPlayer::Fail(const std::string& why) {
    Log::Error("video: cannot play " +
               (openedPath.empty() ? std::string("(no file)") : openedPath) + ": " + why);
    // Closing before the event lets a listener open another file from inside it.
    Close();
    playRequested = false;
    errorReceived.Raise(*this, why);
}

// The picture replaced gives its buffer back to the decoder, so pixel memory circulates instead of
// being allocated per frame.
void VideoPlayer::ShowFrame(VideoFrame&& frame) {
    shownTime = frame.time;
    ++framesShown;
    Image old;
    if (targetTexture)
        old = targetTexture->SwapPixels(std::move(frame.pixels));
    else
        old = std::exchange(current, std::move(frame.pixels));
    if (decoder)
        decoder->Recycle(std::move(old));
}

double VideoPlayer::ReadClock(double unscaledDelta) {
    if (audioClock)
        return std::max(clock, audio->PlayedSeconds());
    // The game clock never runs past what the decoder has ready: a slow decoder (or a
    // headless run stepping faster than real time) holds the picture back instead of
    // skipping it.
    std::optional<double> ready = decoder->LastQueuedTime();
    if (!ready)
        return clock;
    // With the clock at 1.00, a delta of 0.10 and the last entry at 1.04, the clock becomes 1.04.
    // The outer max keeps it from running backwards.
    return std::max(clock, std::min(clock + std::max(0.0, unscaledDelta), *ready));
}

void VideoPlayer::Advance(double unscaledDelta) {
    if (!decoder)
        return;
    if (!prepared) {
        switch (decoder->GetState()) {
        case VideoDecoder::State::Opening:
            return;
        case VideoDecoder::State::Failed:
            Fail(decoder->Problem());
            return;
        case VideoDecoder::State::Ready:
            break;
        }
        info = decoder->Info();
        prepared = true;
        prepareCompleted.Raise(*this);
        // A prepareCompleted listener may have called Play, Stop or Prepare, so nothing known
        // before the event still holds.
        if (decoder && prepared && playRequested && !playing)
            StartPlayback();
        return; // the clock starts with the next frame
    }
    decoder->SetLoop(isLooping);
    if (!playing)
        return;
    if (!reportedProblem) {
        if (std::string problem = decoder->Problem(); !problem.empty()) {
            reportedProblem = true;
            Log::Warning("video: " + openedPath + ": " + problem + "; it ends there");
        }
    }
    clock = ReadClock(unscaledDelta);

    std::optional<VideoFrame> latest;
    while (const VideoFrame* next = decoder->Peek()) {
        // The tolerance keeps rounding from delaying a picture due exactly now.
        if (next->time > clock + 1e-9)
            break;
        VideoFrame f = decoder->Pop();
        if (!f.passEnd) {
            // With pictures at 0.00, 0.04 and 0.08 due at clock 0.09, the first two are dropped
            // and the third is shown.
            if (latest) {
                ++framesDropped;
                decoder->Recycle(std::move(latest->pixels));
            }
            latest = std::move(f);
            continue;
        }
        // One pass of the file ends here.
        if (latest) {
            // The pass's last picture is shown before loopPointReached, so listeners find it in
            // place.
            ShowFrame(std::move(*latest));
            latest.reset();
        }
        if (decoder->DecodedFrames() == 0) {
            Fail("no picture could be decoded");
            return;
        }
        if (uint64_t damaged = decoder->DamagedPackets(); damaged > 0 && !reportedProblem) {
            reportedProblem = true;
            Log::Warning("video: " + openedPath + ": " + std::to_string(damaged) +
                         " damaged pictures skipped");
        }
        // Time() counts from here, so it restarts at 0 while the clock runs on.
        passStart = f.time;
        if (isLooping && !decoder->Finished()) {
            loopPointReached.Raise(*this);
            if (!decoder || !playing)
                return; // a listener stopped or replaced it
            continue;
        }
        const bool again = isLooping; // looping switched on after the file was read through
        Close();
        playRequested = false;
        loopPointReached.Raise(*this);
        // A listener that opened a file itself has set the decoder, and its choice stands.
        if (again && !decoder) {
            Play();
        }
        return;
    }
    if (latest)
        ShowFrame(std::move(*latest));
}

} // namespace plat
