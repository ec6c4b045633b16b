// Two ways of getting a decoded 720p picture onto the screen, in the same run: converted to
// RGBA on the CPU (libswscale) and uploaded as four bytes a pixel, or its Y/U/V planes copied
// out and uploaded as they are (1.5 bytes a pixel) with the conversion in a shader. Each frame
// is drawn and waited for (a small frame read back), so the GPU's share is counted.
// Needs a display (xvfb-run -a): without one there is no GPU work to compare.
#include "platform/render/Window.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The first `count` pictures of the file, as the decoder hands them over.
std::vector<AVFrame*> DecodePictures(const std::string& path, size_t count) {
    std::vector<AVFrame*> pictures;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return pictures;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* ctx = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (ctx && avcodec_parameters_to_context(ctx, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(ctx, codec, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto drain = [&] {
            while (pictures.size() < count && avcodec_receive_frame(ctx, frame) == 0) {
                pictures.push_back(av_frame_clone(frame));
                av_frame_unref(frame);
            }
        };
        while (pictures.size() < count && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(ctx, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        avcodec_send_packet(ctx, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
    return pictures;
}

// Y, U and V rows copied out of the decoder's padded lines into one packed buffer.
void PackPlanes(const AVFrame* f, std::vector<uint8_t>& out) {
    const int w = f->width, h = f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    out.resize(plat::PixelBytes(w, h, plat::PixelFormat::YUV420));
    uint8_t* dst = out.data();
    for (int p = 0; p < 3; ++p) {
        const int pw = p ? cw : w, ph = p ? ch : h;
        for (int y = 0; y < ph; ++y, dst += pw)
            std::memcpy(dst, f->data[p] + size_t(y) * size_t(f->linesize[p]), size_t(pw));
    }
}

void BM_Video720pUpload_YuvVsRgba(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display (xvfb-run -a)");
        return;
    }
    auto window = plat::Window::Create(plat::WindowOptions{
        .width = 160, .height = 90, .resizable = false, .vsync = false, .hidden = true});
    if (!window || window->IsHeadless()) {
        state.SkipWithError("no GL window");
        return;
    }
    std::vector<AVFrame*> pictures =
        DecodePictures(std::string(GHOSTLINE_BENCH_DIR) + "/fixtures/video720.mp4", 8);
    if (pictures.empty() || pictures[0]->format != AV_PIX_FMT_YUV420P) {
        state.SkipWithError("the fixture does not decode to 4:2:0 planes");
        for (AVFrame*& f : pictures)
            av_frame_free(&f);
        return;
    }
    plat::Renderer& r = window->GetRenderer();
    const int w = pictures[0]->width, h = pictures[0]->height;
    SwsContext* scaler = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGBA,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgba(size_t(w) * h * 4 + 64), planes;
    std::vector<uint8_t> first(plat::PixelBytes(w, h, plat::PixelFormat::YUV420), 128);
    plat::TextureId rgbaTex = r.CreateTexture(w, h, plat::PixelFormat::RGBA8, rgba.data());
    plat::TextureId yuvTex = r.CreateTexture(w, h, plat::PixelFormat::YUV420, first.data());

    const int draws = 48;
    double rgbaCpu = 0, rgbaMain = 0, yuvCpu = 0, yuvMain = 0;
    bool uploaded = true;
    auto show = [&](plat::TextureId tex) {
        r.BeginFrame(plat::Colour{0, 0, 0, 1});
        r.DrawQuad(plat::Rect{0, 0, 160, 90}, tex, plat::Rect{0, 0, 1, 1}, plat::Colour{});
        r.EndFrame();
        (void)r.CaptureFrame(); // waits for the GPU to finish the frame
    };
    for (auto _ : state) {
        double cpu = 0, main = 0;
        for (int i = 0; i < draws; ++i) {
            const AVFrame* f = pictures[size_t(i) % pictures.size()];
            window->PollEvents();
            auto t0 = Clock::now();
            uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
            int stride[4] = {w * 4, 0, 0, 0};
            sws_scale(scaler, f->data, f->linesize, 0, h, dst, stride);
            auto t1 = Clock::now();
            uploaded &= r.UpdateTexture(rgbaTex, w, h, plat::PixelFormat::RGBA8, rgba.data());
            show(rgbaTex);
            auto t2 = Clock::now();
            cpu += Seconds(t0, t1);
            main += Seconds(t1, t2);
        }
        rgbaCpu = cpu / draws, rgbaMain = main / draws;
        cpu = main = 0;
        for (int i = 0; i < draws; ++i) {
            const AVFrame* f = pictures[size_t(i) % pictures.size()];
            window->PollEvents();
            auto t0 = Clock::now();
            PackPlanes(f, planes);
            auto t1 = Clock::now();
            uploaded &= r.UpdateTexture(yuvTex, w, h, plat::PixelFormat::YUV420, planes.data());
            show(yuvTex);
            auto t2 = Clock::now();
            cpu += Seconds(t0, t1);
            main += Seconds(t1, t2);
        }
        yuvCpu = cpu / draws, yuvMain = main / draws;
        state.SetIterationTime(rgbaCpu + rgbaMain + yuvCpu + yuvMain);
    }
    if (!uploaded)
        state.SkipWithError("an upload failed");
    r.DestroyTexture(rgbaTex);
    r.DestroyTexture(yuvTex);
    sws_freeContext(scaler);
    for (AVFrame*& f : pictures)
        av_frame_free(&f);
    // Per frame: the conversion or plane copy (the decoder's worker in the player), then the
    // upload and the drawn frame (the main thread).
    state.counters["rgba_convert_ms"] = rgbaCpu * 1e3;
    state.counters["rgba_upload_draw_ms"] = rgbaMain * 1e3;
    state.counters["yuv_copy_ms"] = yuvCpu * 1e3;
    state.counters["yuv_upload_draw_ms"] = yuvMain * 1e3;
    const double rgbaTotal = rgbaCpu + rgbaMain, yuvTotal = yuvCpu + yuvMain;
    state.counters["yuv_over_rgba"] = rgbaTotal > 0 ? yuvTotal / rgbaTotal : 0;
    state.counters["yuv_over_rgba_main"] = rgbaMain > 0 ? yuvMain / rgbaMain : 0;
}
BENCHMARK(BM_Video720pUpload_YuvVsRgba)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
