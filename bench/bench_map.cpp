// The map page's frame cost: a panning map with 50 pins (on the schematic and on tiles read
// from the disk cache) against an empty frame of the same canvas; and a tile from the disk
// cache against one fetched from a loopback tile server.
#include "phone/MapPageCtrler.h"
#include "phone/MapPageView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/save/AtomicFile.h"
#include "platform/ui/Canvas.h"
#include "services/HttpUtility.h"
#include "services/map/GoogleMapViewCtrler.h"
#include "services/map/MapTileCache.h"

#include "tests/net/LoopbackServer.h"
#include "tests/support/HeapCounter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace ghostline;

// Two fixtures carry these benchmarks. MapPageBench opens the page, fills the disk cache when
// tiles are asked for, places the pins and runs warm-up frames in its constructor; RunFrames()
// then times its Frame() and counts heap calls. TileBench holds a local server and a scratch
// folder, on which the two tile benchmarks build a fresh MapTileCache per iteration, so no tile is
// in its memory beforehand. Both fixtures change settings through static calls and set them again
// in their destructors, so they are meant to live one at a time.
std::string TilePng(int x, int y) {
    // The shade follows the tile's position, so neighbours differ: tile 1, 2 gets 201, 202, 220.
    // The remainders keep the sums at 249 or below, inside a byte.
    std::vector<uint8_t> png = plat::EncodePng(
        plat::Image::Filled(256, 256, uint8_t(200 + x % 50), uint8_t(200 + y % 50), 220));
    return std::string(png.begin(), png.end());
}

// The process id keeps concurrent runs apart, and clearing first drops leftovers. Within one
// process the same name gives the same folder, so a second call empties what an earlier caller
// still has there.
std::string BenchDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("ghostline_bench_map_") + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

struct Host : plat::Component {};

// The map page open on a 720 x 1280 canvas, drawn by the headless renderer.
struct MapPageBench {
    std::string dir;
    plat::Engine engine;
    plat::ui::Canvas& canvas = engine.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
    plat::HeadlessRenderer renderer{plat::Vec2{720, 1280}};
    GoogleMapViewCtrler* map = nullptr;
    MapPageCtrler* page = nullptr;
    const LatLng centre{25.0339, 121.5645};

    // pins < 0: the canvas without the map page (the empty frame).
    MapPageBench(int pins, bool tiles) : dir(BenchDir(tiles ? "page_tiles" : "page")) {
        plat::Paths::SetDataDirOverride(dir);
        canvas.SetScreenSize({720, 1280});
        // map and page stay null from here on, which is why Frame() tests both.
        if (pins < 0)
            return;
        map = &GoogleMapViewCtrler::Instance();
        map->tileSettings = TileServerSettings{};
        if (tiles) {
            // Every tile the panning view can show is on disk already; no server answers.
            TileServerSettings s;
            s.tileUrl = "http://127.0.0.1:9/{z}/{x}/{y}.png";
            map->tileSettings = s;
        }
        page = &engine.CreateObject("Phone").AddComponent<MapPageCtrler>();
        BuildMapPage(canvas.Root(), *page, *map);
        page->Open();
        map->CenterCamera(centre, 16, false);
        if (tiles) {
            // The cache is reached through map->map, so this waits until the page is open; the
            // files must be written before the warm-up frames below ask for them.
            MapTileCache* cache = map->map->Tiles();
            TileKey c = MapProjectionUtility::TileAt(centre, 16);
            std::filesystem::create_directories(cache->Folder() + "/16");
            // Four columns and five rows either side of the centre tile make 9 x 11 = 99 tiles,
            // which leaves room for the drag.
            for (int x = c.x - 4; x <= c.x + 4; ++x) {
                std::filesystem::create_directories(cache->Folder() + "/16/" + std::to_string(x));
                for (int y = c.y - 5; y <= c.y + 5; ++y)
                    plat::WriteFileAtomically(cache->TilePath({16, x, y}), TilePng(x, y));
            }
        }
        std::vector<LatLng> places;
        // The remainder steps the latitude and the quotient the longitude, giving a grid: pin 24
        // lands on the centre, pin 49 at -0.0036 and +0.0044 degrees from it.
        for (int i = 0; i < pins; ++i)
            places.push_back(
                {centre.latitude + (i % 7 - 3) * 0.0012, centre.longitude + (i / 7 - 3) * 0.0011});
        map->SetSchoolMarkers(places);
        for (int i = 0; i < 30; ++i)
            Frame(i); // tiles read from disk a few a frame
    }
    ~MapPageBench() {
        // Quitting comes first, while the folder and the data override are still in place. The
        // error_code form of remove_all keeps a failed delete from throwing out of the destructor.
        engine.Quit();
        plat::Paths::SetDataDirOverride("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    size_t Frame(int i) {
        // Twenty frames of +6, +2 and then twenty of -6, -2 cancel out, so a long run does not
        // drift off the prepared tiles.
        if (map && map->map) // a finger dragging back and forth
            map->map->PanBy(i % 40 < 20 ? 6.f : -6.f, i % 40 < 20 ? 2.f : -2.f);
        engine.Step(1.0 / 60);
        canvas.ForceLayout();
        if (page)
            page->SyncView();
        renderer.BeginFrame(plat::Colour{});
        canvas.Draw(renderer);
        renderer.EndFrame();
        return renderer.Stats().quads;
    }
};

void RunFrames(benchmark::State& state, MapPageBench& bench) {
    int i = 0;
    size_t quads = 0;
    HeapCountStart();
    for (auto _ : state)
        quads = bench.Frame(i++);
    // Stopped before the counters are filled in, since adding them can use the heap too.
    long heap = HeapCountStop();
    state.counters["quads"] = double(quads);
    state.counters["heap_calls_per_frame"] =
        benchmark::Counter(double(heap) / double(state.iterations()));
}

void BM_MapEmptyFrame(benchmark::State& state) {
    MapPageBench bench(-1, false);
    RunFrames(state, bench);
}
BENCHMARK(BM_MapEmptyFrame);

void BM_MapPanningFrame(benchmark::State& state) {
    MapPageBench bench(int(state.range(0)), false);
    if (!bench.map->map || bench.map->map->MarkerCount() != size_t(state.range(0))) {
        state.SkipWithError("the map page did not open with its pins");
        return;
    }
    RunFrames(state, bench);
}
BENCHMARK(BM_MapPanningFrame)->Arg(0)->Arg(50);

void BM_MapPanningFrameOnTiles(benchmark::State& state) {
    MapPageBench bench(50, true);
    // Without this check, a run whose cache stayed empty would time frames without tiles under
    // this name.
    if (!bench.map->map || bench.map->map->Tiles()->TilesInMemory() == 0) {
        state.SkipWithError("no tiles came from the disk cache");
        return;
    }
    RunFrames(state, bench);
    state.counters["tiles_from_disk"] = double(bench.map->map->Tiles()->GetStats().diskHits);
}
BENCHMARK(BM_MapPanningFrameOnTiles);

// One tile into memory: from the disk cache (read and decode) or, on a miss, fetched from a
// loopback server, decoded and written to disk.
struct TileBench {
    std::string dir = BenchDir("tiles");
    plat::Engine engine;
    Host& host = engine.CreateObject("host").AddComponent<Host>();
    LoopbackServer server;
    TileServerSettings settings;
    TileBench() {
        HttpSettings http;
        http.networkReachable = true;
        HttpUtility::SetSettings(http);
        // Encoded once and copied into the handler, so requests get the same picture and no
        // encoding falls in the timed loop.
        std::string body = TilePng(1, 2);
        server.server.Get(R"(/(\d+)/(\d+)/(\d+)\.png)",
                          [body](const httplib::Request&, httplib::Response& res) {
                              res.set_content(body, "image/png");
                          });
        server.Start();
        settings.tileUrl = server.Url("/{z}/{x}/{y}.png");
    }
    ~TileBench() {
        engine.Quit();
        HttpUtility::SetSettings(HttpSettings{});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_TileCacheHit(benchmark::State& state) {
    TileBench bench;
    TileKey key{16, 54898, 28058};
    {
        MapTileCache warm(bench.settings, bench.host, bench.dir);
        // Step() moves the fetch along, and testing failed ends the wait when the tile cannot
        // come; the hit count after the timed loop then exposes it.
        while (!warm.Find(key) && warm.GetStats().failed == 0) {
            warm.Want({key});
            bench.engine.Step(1.0 / 60);
        }
    }
    size_t hits = 0;
    for (auto _ : state) {
        // No engine step follows Want(), so a hit counted here means the tile was taken from disk
        // inside that call.
        MapTileCache cache(bench.settings, bench.host, bench.dir);
        cache.Want({key});
        hits += cache.GetStats().diskHits;
        benchmark::DoNotOptimize(cache.Find(key));
    }
    if (hits != size_t(state.iterations()))
        state.SkipWithError("a tile did not come from the disk cache");
}
BENCHMARK(BM_TileCacheHit)->Unit(benchmark::kMicrosecond);

void BM_TileCacheMiss(benchmark::State& state) {
    TileBench bench;
    // A new column each iteration avoids the tiles that earlier iterations left on disk.
    // Restarting at 0 works because TileBench begins with an emptied folder.
    int x = 0;
    size_t fetched = 0;
    for (auto _ : state) {
        MapTileCache cache(bench.settings, bench.host, bench.dir);
        TileKey key{16, x++, 100};
        cache.Want({key});
        while (!cache.Find(key) && cache.GetStats().failed == 0)
            bench.engine.Step(1.0 / 60);
        fetched += cache.GetStats().fetched;
    }
    if (fetched != size_t(state.iterations()))
        state.SkipWithError("a tile was not fetched");
}
BENCHMARK(BM_TileCacheMiss)->Unit(benchmark::kMicrosecond);

} // namespace
