// The AR tracker per 640x480 camera frame, against the 33 ms of a 30 fps camera: matching a
// frame with a card, with a small far card (a fifth of the frame's height, found by a closer
// look at its region), a frame without one (what the camera sees most of the time), and the
// steady state of a card followed from frame to frame.
#include "platform/ar/CardOverlay.h"
#include "platform/ar/ImageTracker.h"
#include "platform/ar/TargetCollection.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

const plat::ar::TargetCollection& Cards() {
    static const plat::ar::TargetCollection c = *plat::ar::LoadTargetCollection(
        std::string(GHOSTLINE_SOURCE_DIR) + "/content/ar/StoryCards.targets");
    return c;
}

// A grainy grey room with boxes in it.
plat::Image Room() {
    plat::Image img = plat::Image::Filled(640, 480, 110, 105, 100);
    std::mt19937 rng(3);
    for (int i = 0; i < 30; ++i) {
        const int x0 = int(rng() % 600), y0 = int(rng() % 440), w = 20 + int(rng() % 150),
                  h = 20 + int(rng() % 120);
        const uint8_t v = uint8_t(40 + rng() % 180);
        for (int y = y0; y < std::min(480, y0 + h); ++y)
            for (int x = x0; x < std::min(640, x0 + w); ++x) {
                uint8_t* p = img.Pixel(x, y);
                p[0] = p[1] = p[2] = v;
            }
    }
    for (auto& b : img.rgba)
        if (((&b - img.rgba.data() + 1) & 3) != 0) // not alpha
            b = uint8_t(std::clamp(int(b) + int(rng() % 17) - 8, 0, 255));
    return img;
}

// The card tilted a little, its left edge at `x`.
plat::Image WithCard(const plat::Image& room, float x) {
    plat::Image frame = room;
    auto card = plat::LoadImageFile(Cards().PicturePath(Cards().targets[2]));
    plat::ar::DrawOnCard(frame, *card, {{{x, 60}, {x + 200, 80}, {x + 210, 400}, {x - 10, 420}}});
    return frame;
}

// The card at a fifth of the frame's height, tilted a little.
plat::Image WithSmallCard(const plat::Image& room) {
    plat::Image frame = room;
    auto card = plat::LoadImageFile(Cards().PicturePath(Cards().targets[2]));
    plat::ar::DrawOnCard(frame, *card, {{{300, 190}, {366, 198}, {370, 290}, {298, 286}}});
    return frame;
}

plat::ar::ImageTracker& Tracker() {
    static plat::ar::ImageTracker t;
    static bool loaded = t.Load(Cards(), "");
    (void)loaded;
    return t;
}

void BM_ARRecogniseFrameWithCard(benchmark::State& state) {
    const plat::Image frame = WithCard(Room(), 200);
    auto& tracker = Tracker();
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.Detect(frame));
    state.counters["found"] = double(tracker.Detect(frame).size());
}
BENCHMARK(BM_ARRecogniseFrameWithCard)->Unit(benchmark::kMillisecond);

void BM_ARRecogniseFrameWithSmallCard(benchmark::State& state) {
    const plat::Image frame = WithSmallCard(Room());
    auto& tracker = Tracker();
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.Detect(frame));
    state.counters["found"] = double(tracker.Detect(frame).size());
}
BENCHMARK(BM_ARRecogniseFrameWithSmallCard)->Unit(benchmark::kMillisecond);

void BM_ARRecogniseFrameWithoutCard(benchmark::State& state) {
    const plat::Image frame = Room();
    auto& tracker = Tracker();
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.Detect(frame));
}
BENCHMARK(BM_ARRecogniseFrameWithoutCard)->Unit(benchmark::kMillisecond);

// Frames of a card moving 2 px a frame: optical flow most frames, a full match every tenth.
void BM_ARTrackMovingCard(benchmark::State& state) {
    const plat::Image room = Room();
    std::vector<plat::Image> frames;
    for (int i = 0; i < 40; ++i)
        frames.push_back(WithCard(room, 150 + 2.0f * float(i)));
    auto& tracker = Tracker();
    tracker.Reset();
    size_t i = 0, followed = 0;
    for (auto _ : state) {
        tracker.ProcessFrame(frames[i++ % frames.size()]);
        followed += !tracker.LastFrameDetected();
    }
    state.counters["followed"] = double(followed) / double(state.iterations());
    state.counters["recognised"] = double(tracker.Recognised().size());
}
BENCHMARK(BM_ARTrackMovingCard)->Unit(benchmark::kMillisecond);

} // namespace
