// What a photo task costs on the main thread once the camera or gallery hands over a file:
// reading a phone-sized JPEG and scaling it to the analysis size, against only decoding it
// (the least any reader must do), and the header check that refuses oversized files.
#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/image/ImageSize.h"
#include "story/PhotoFileUtility.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// A 12-megapixel camera photo with some detail, written once.
const std::string& PhonePhoto() {
    static const std::string path = [] {
        plat::Image img = plat::Image::Filled(4032, 3024, 0, 0, 0);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                uint8_t* p = img.Pixel(x, y);
                p[0] = uint8_t(x * 7 + y);
                p[1] = uint8_t(y * 3);
                p[2] = uint8_t((x ^ y) & 0xff);
            }
        std::string p =
            (std::filesystem::temp_directory_path() / "ghostline-bench-photo.jpg").string();
        plat::SaveImageFile(img, p);
        return p;
    }();
    return path;
}

void BM_PhotoDecodeOnlyBaseline(benchmark::State& state) {
    const std::string& path = PhonePhoto();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::LoadImageFile(path));
}
BENCHMARK(BM_PhotoDecodeOnlyBaseline)->Unit(benchmark::kMillisecond);

void BM_PhotoLoadScaledTo1024(benchmark::State& state) {
    plat::Log::SetStderrEnabled(false);
    const std::string& path = PhonePhoto();
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(ghostline::PhotoFileUtility::Load(path, 1024, error));
}
BENCHMARK(BM_PhotoLoadScaledTo1024)->Unit(benchmark::kMillisecond);

void BM_PhotoHeaderCheck(benchmark::State& state) {
    const std::string& path = PhonePhoto();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::ReadImageSize(path));
}
BENCHMARK(BM_PhotoHeaderCheck);

} // namespace
