// The services' pixel and answer work, each beside the plain work it cannot avoid, measured in
// the same loop: the counters *_over_* are the ratios to watch.
//
// ApplyPatch composites a phone photo (1024x768) into the portrait template's size; its
// baseline is one copy of the template plus one bilinear resize of the photo. Answer parsing
// reads a nearby search of 20 places; its baseline is the JSON parse alone.
#include "platform/net/JsonValue.h"
#include "services/BackendRecords.h"
#include "services/ImageUtility.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

plat::Image Photo(int w, int h) {
    plat::Image img = plat::Image::Filled(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.Pixel(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
        }
    return img;
}

void BM_ApplyPatch(benchmark::State& state) {
    const plat::Image photo = Photo(1024, 768);
    // A template whose lower part (the rectangle the story uses) is window.
    plat::Image patch = plat::Image::Filled(460, 720, 230, 230, 230);
    for (int y = 720 - 1 - 196 - 316; y < 720 - 196; ++y)
        for (int x = 0; x < 460; ++x) {
            uint8_t* p = patch.Pixel(x, y);
            p[0] = p[1] = p[2] = 5;
        }
    const ghostline::PatchRect rect{0, 196, 460, 316};
    double work = 0, base = 0;
    for (auto _ : state) {
        plat::Image p = photo;
        auto t0 = Clock::now();
        plat::Image out = ghostline::ImageUtility::ApplyPatch(p, patch, rect);
        auto t1 = Clock::now();
        plat::Image copy = patch;
        plat::Image scaled = ghostline::ImageUtility::ResizeBilinear(photo, 460, 345);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.rgba.data());
        benchmark::DoNotOptimize(copy.rgba.data());
        benchmark::DoNotOptimize(scaled.rgba.data());
        work += Seconds(t0, t1);
        base += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["patch_over_copy_and_resize"] = base > 0 ? work / base : 0;
}
BENCHMARK(BM_ApplyPatch)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NearBySearchAnswer(benchmark::State& state) {
    std::string body = "{\"results\":[";
    for (int i = 0; i < 20; ++i) {
        if (i)
            body += ',';
        body += "{\"lat\":25.0" + std::to_string(i) + ",\"lng\":121.5" + std::to_string(i) +
                ",\"name\":\"臺北市立第" + std::to_string(i) + "國民小學\",\"place_id\":\"x" +
                std::to_string(i) + "\"}";
    }
    body += "]}";
    double work = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto parsed = ghostline::NearBySearchResponse::FromJson(body);
        auto t1 = Clock::now();
        auto raw = plat::JsonValue::Parse(body);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(parsed);
        benchmark::DoNotOptimize(raw);
        work += Seconds(t0, t1);
        base += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["records_over_parse"] = base > 0 ? work / base : 0;
}
BENCHMARK(BM_NearBySearchAnswer)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
