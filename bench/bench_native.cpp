// The native pages' pixel work: the crop view's result (a 1024x768 picture framed as a 512x512
// oval portrait), a camera picture fitted to the longest side 1024, and opening the gallery on
// a folder of twelve 1600x1200 JPEGs, the first time (decoding every thumbnail) and again
// (the thumbnails kept).
#include "phone/native/CropFrame.h"
#include "phone/native/GalleryPageCtrler.h"
#include "phone/native/PictureFiles.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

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

void BM_CropPortrait(benchmark::State& state) {
    const plat::Image photo = Photo(1024, 768);
    ghostline::CropSettings s;
    s.oval = true;
    s.aspectRatio = 1;
    s.transparentBackground = true;
    s.resultWidth = s.resultHeight = 512;
    ghostline::CropFrame frame(photo.width, photo.height, {640, 900}, s);
    frame.ZoomBy(1.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(frame.Result(photo));
}
BENCHMARK(BM_CropPortrait)->Unit(benchmark::kMillisecond);

void BM_FitCameraPicture(benchmark::State& state) {
    const plat::Image photo = Photo(1600, 1200);
    for (auto _ : state)
        benchmark::DoNotOptimize(ghostline::PictureFiles::FitLongestSide(photo));
}
BENCHMARK(BM_FitCameraPicture)->Unit(benchmark::kMillisecond);

// Twelve 1600x1200 JPEGs in a folder of their own, gone with the object.
struct PictureFolder {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_gallery_" + std::to_string(::getpid()));
    PictureFolder() {
        std::filesystem::create_directories(dir);
        const plat::Image photo = Photo(1600, 1200);
        for (int i = 0; i < 12; ++i)
            plat::SaveImageFile(photo, (dir / ("p" + std::to_string(i) + ".jpg")).string());
    }
    ~PictureFolder() { std::filesystem::remove_all(dir); }
};

ghostline::GalleryPageCtrler& NewGallery(plat::Engine& engine, const PictureFolder& folder) {
    plat::GameObject& object = engine.CreateObject("Gallery");
    plat::ui::Canvas& canvas = object.AddComponent<plat::ui::Canvas>();
    auto& gallery = object.AddComponent<ghostline::GalleryPageCtrler>();
    gallery.Build(canvas.Root());
    gallery.folders = {folder.dir.string()};
    return gallery;
}

// Every thumbnail decoded: a new page each time (its set-up is not timed).
void BM_GalleryFirstOpen(benchmark::State& state) {
    PictureFolder folder;
    plat::Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        auto& gallery = NewGallery(engine, folder);
        state.ResumeTiming();
        gallery.Open("image/*", nullptr);
        state.PauseTiming();
        engine.Destroy(gallery.Owner());
        engine.FlushDestroyed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GalleryFirstOpen)->Iterations(4)->Unit(benchmark::kMillisecond);

// The same folder opened again on the same page: the thumbnails are kept.
void BM_GalleryReopen(benchmark::State& state) {
    PictureFolder folder;
    plat::Engine engine;
    auto& gallery = NewGallery(engine, folder);
    gallery.Open("image/*", nullptr);
    for (auto _ : state) {
        gallery.Cancel();
        gallery.Open("image/*", nullptr);
    }
}
BENCHMARK(BM_GalleryReopen)->Unit(benchmark::kMillisecond);

} // namespace
