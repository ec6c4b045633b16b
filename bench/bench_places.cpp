// Nearest-place search of ghostline-places over a million places: the R*Tree against a scan
// of the same table, and the photo-analysis service end to end on the fixture pictures.
#include "tools/places/lib/PlaceStore.h"
#include "tools/vision/lib/VisionService.h"

#include "platform/net/WireText.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

using namespace ghostline;

namespace {

// A million places of three types over Taiwan and its seas, built once.
places::PlaceStore& MillionPlaces() {
    static places::PlaceStore store = [] {
        std::string error;
        auto s = places::PlaceStore::Create(":memory:", error);
        // The fixed seed gives every run of this program the same table, so timings from separate
        // runs stay comparable.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> lat(21.5, 25.5), lng(119.5, 122.5);
        const char* types[] = {"School", "Library", "Store"};
        s->Begin();
        // The types take turns: i = 0 is a School, 1 a Library, 2 a Store, 3 a School again, so
        // 333,333 rows are libraries. Braces evaluate left to right, so the latitude is drawn
        // before the longitude.
        for (int i = 0; i < 1000000; ++i)
            s->AddPlace({types[i % 3], "p", lat(random), lng(random)}, error);
        s->Commit();
        return std::move(*s);
    }();
    return store;
}

// The store is fetched before the loop, which keeps the cost of building it out of the timing.
// Both variants reseed with the same number and therefore ask for the same points in the same
// order.
void NearestLibrary(benchmark::State& state, bool indexed) {
    places::PlaceStore& store = MillionPlaces();
    std::mt19937 random(11);
    // These ranges lie half a degree inside those of the table on every side, so no query point
    // falls at the edge of the data.
    std::uniform_real_distribution<double> lat(22, 25), lng(120, 122);
    for (auto _ : state) {
        double a = lat(random), b = lng(random);
        auto found = indexed ? store.Nearest("Library", a, b, 1, 50000)
                             : store.NearestByScan("Library", a, b, 1, 50000);
        benchmark::DoNotOptimize(found);
    }
}

void BM_NearestPlaceRTree(benchmark::State& state) {
    NearestLibrary(state, true);
}
void BM_NearestPlaceLinearScan(benchmark::State& state) {
    NearestLibrary(state, false);
}
BENCHMARK(BM_NearestPlaceRTree)->Unit(benchmark::kMicrosecond);
// The iteration count is fixed at five, so the scan answers just the first five points of the
// sequence.
BENCHMARK(BM_NearestPlaceLinearScan)->Unit(benchmark::kMillisecond)->Iterations(5);

vision::VisionService& Vision() {
    static vision::VisionService service = [] {
        std::string error;
        return vision::VisionService(
            std::move(*vision::FaceDetector::Load(vision::FaceDetector::DefaultCascade, error)),
            std::move(*vision::TextReader::Load("", vision::TextReader::DefaultLanguages, error)),
            {});
    }();
    return service;
}

std::string RequestFor(const char* file, const char* feature) {
    std::ifstream in(std::string(GHOSTLINE_BENCH_SOURCE_DIR) + "/tests/vision/fixtures/" + file,
                     std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // Base64 text holds no quotes or backslashes, so it can go into the JSON unescaped; feature is
    // inserted as it stands and must need no escaping either.
    return std::string(R"({"requests":[{"image":{"content":")") + plat::Base64Encode(bytes) +
           R"("},"features":[{"type":")" + feature + R"(","maxResults":5}]}]})";
}

// The body is built once before the loop, so reading and encoding the picture are not timed.
void Annotate(benchmark::State& state, const char* file, const char* feature) {
    std::string body = RequestFor(file, feature);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vision().Handle("POST", "/v1/images:annotate?key=k", body));
}

void BM_VisionFaceRequest(benchmark::State& state) {
    Annotate(state, "face.jpg", "FACE_DETECTION");
}
void BM_VisionTextRequest(benchmark::State& state) {
    Annotate(state, "shelf_label_813.jpg", "TEXT_DETECTION");
}
BENCHMARK(BM_VisionFaceRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisionTextRequest)->Unit(benchmark::kMillisecond);

} // namespace
