// Video: one 720p frame through our path (worker decode and RGBA conversion, then on the
// main thread the texture upload and the draw) against the 16.7 ms frame budget and against a
// bare FFmpeg decode of the same frames; and how far the picture lags its sound over a
// minute of playback through SDL's dummy audio driver (real time).
#include "platform/audio/AudioOutput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/Window.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::string Video720() {
    return std::string(GHOSTLINE_BENCH_DIR) + "/fixtures/video720.mp4";
}

// Seconds per picture of decoding the whole file with FFmpeg alone (no conversion).
double BareDecodePerFrame(const std::string& path, int& frames) {
    AVFormatContext* format = nullptr;
    frames = 0;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, format->streams[stream]->codecpar);
    ctx->thread_count = 2; // as the player's decoder
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto t0 = Clock::now();
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++frames;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(ctx, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    double total = Seconds(t0, Clock::now());
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
    return frames ? total / frames : 0;
}

// The whole path per frame: the worker's decode and RGBA conversion (throughput of the
// decoder alone), then the main thread's upload and draw of each picture.
void BM_Video720pFrame_OursVsBareDecode(benchmark::State& state) {
    std::unique_ptr<plat::Window> window;
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        window = plat::Window::Create(plat::WindowOptions{
            .width = 640, .height = 360, .resizable = false, .vsync = false, .hidden = true});
    plat::HeadlessRenderer headless(plat::Vec2{640, 360});
    plat::Renderer& r = window ? window->GetRenderer() : headless;
    state.SetLabel(window ? "GL window" : "headless renderer (no DISPLAY)");
    plat::TextureId texture;
    double bare = 0, decode = 0, present = 0;
    int frames = 0;
    for (auto _ : state) {
        int bareFrames = 0;
        bare = BareDecodePerFrame(Video720(), bareFrames);

        std::vector<plat::Image> pictures;
        auto t0 = Clock::now();
        {
            plat::VideoDecoder decoder(Video720(), plat::VideoDecoder::Options{});
            while (true) {
                const plat::VideoFrame* next = decoder.Peek();
                if (!next) {
                    if (decoder.GetState() == plat::VideoDecoder::State::Failed)
                        break;
                    std::this_thread::yield();
                    continue;
                }
                if (next->passEnd)
                    break;
                plat::VideoFrame f = decoder.Pop();
                if (pictures.size() < 8)
                    pictures.push_back(f.pixels); // a copy, outside the timed work below
                else
                    decoder.Recycle(std::move(f.pixels));
                ++frames;
            }
        }
        decode = frames ? Seconds(t0, Clock::now()) / frames : 0;
        frames = 0;

        const int draws = 48;
        auto m0 = Clock::now();
        for (int i = 0; i < draws && !pictures.empty(); ++i) {
            const plat::Image& picture = pictures[size_t(i) % pictures.size()];
            if (window)
                window->PollEvents();
            if (texture.IsWhite())
                texture = r.CreateTexture(picture);
            else
                r.UpdateTexture(texture, picture);
            r.BeginFrame(plat::Colour{0, 0, 0, 1});
            r.DrawQuad(plat::Rect{0, 0, 640, 360}, texture, plat::Rect{0, 0, 1, 1}, plat::Colour{});
            r.EndFrame();
            if (window)
                (void)r.CaptureFrame(); // waits for the GPU to finish the frame
        }
        present = Seconds(m0, Clock::now()) / draws;
        frames = bareFrames;
        state.SetIterationTime(decode + present);
    }
    if (!texture.IsWhite())
        r.DestroyTexture(texture);
    state.counters["bare_decode_ms"] = bare * 1e3;
    state.counters["decode_rgba_ms"] = decode * 1e3;
    state.counters["upload_draw_ms"] = present * 1e3;
    state.counters["overhead_x"] = bare > 0 ? (decode + present) / bare : 0;
    state.counters["budget_share"] = (decode + present) / (1.0 / 60);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_Video720pFrame_OursVsBareDecode)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A minute of a looping video with sound on the dummy driver: the sound is the clock; the
// lag is how far the picture shown is behind it (a picture lasts 1/24 s).
void BM_AudioVideoDrift60s(benchmark::State& state) {
    plat::AudioOptions options;
    options.driver = "dummy";
    if (plat::AudioOutput::Open(options) != plat::AudioMode::Dummy) {
        state.SkipWithError("no dummy audio driver");
        return;
    }
    const double seconds = double(state.range(0));
    double worstLag = 0, meanLag = 0, clockVsWall = 0;
    double firstLag = 0, lastLag = 0; // mean lag over the first and the last ten seconds
    size_t late = 0, samples = 0;
    for (auto _ : state) {
        plat::Engine engine;
        auto& vp = engine.CreateObject("video").AddComponent<plat::VideoPlayer>();
        vp.url = std::string(GHOSTLINE_SOURCE_DIR) + "/content/media/Memory01.mp4";
        vp.isLooping = true;
        vp.Play();
        auto t0 = Clock::now();
        auto last = t0;
        double startClock = -1;
        Clock::time_point startWall;
        double lagSum = 0, firstSum = 0, lastSum = 0;
        size_t firstCount = 0, lastCount = 0;
        while (Seconds(t0, Clock::now()) < seconds + 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            auto now = Clock::now();
            engine.Step(Seconds(last, now));
            last = now;
            if (!vp.IsPlaying() || vp.FramesShown() == 0)
                continue;
            if (startClock < 0) {
                startClock = vp.ClockTime();
                startWall = now;
            }
            const double lag = vp.ClockTime() - vp.ShownFrameTime();
            worstLag = std::max(worstLag, lag);
            lagSum += lag;
            ++samples;
            late += lag > 1.0 / 24;
            const double played = Seconds(startWall, now);
            if (played < 10)
                firstSum += lag, ++firstCount;
            else if (played > seconds - 10)
                lastSum += lag, ++lastCount;
        }
        meanLag = samples ? lagSum / double(samples) : 0;
        firstLag = firstCount ? firstSum / double(firstCount) : 0;
        lastLag = lastCount ? lastSum / double(lastCount) : 0;
        clockVsWall = (vp.ClockTime() - startClock) - Seconds(startWall, last);
        state.SetIterationTime(Seconds(t0, Clock::now()));
        if (!vp.AudioClock())
            state.SkipWithError("the sound was not the clock");
    }
    plat::AudioOutput::Close();
    state.counters["worst_lag_ms"] = worstLag * 1e3;
    state.counters["mean_lag_ms"] = meanLag * 1e3;
    state.counters["frame_ms"] = 1e3 / 24;
    state.counters["first10s_lag_ms"] = firstLag * 1e3;
    state.counters["last10s_lag_ms"] = lastLag * 1e3;
    state.counters["late_share"] = samples ? double(late) / double(samples) : 0;
    state.counters["sound_minus_wall_ms"] = clockVsWall * 1e3;
}
BENCHMARK(BM_AudioVideoDrift60s)->Arg(60)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
