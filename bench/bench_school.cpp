// The 3D scenes: raycast cost against the triangle count of one collider (the tree keeps it
// near log n), frames of the school in a window against an empty and an interface-only frame,
// and the switch between the phone and the school.
#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "phone/MainUIView.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/fs/Paths.h"
#include "platform/render/Window.h"
#include "platform/scene3d/Bvh.h"
#include "platform/ui/Canvas.h"
#include "school/PlayerController.h"
#include "school/SceneLoading.h"
#include "school/SchoolEntry.h"
#include "school/SchoolScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

static void BM_SchoolRaycast(benchmark::State& state) {
    const int triangles = int(state.range(0));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-50, 50), s(-0.3f, 0.3f);
    std::vector<plat::Vec3> pos;
    std::vector<uint32_t> idx;
    for (int i = 0; i < triangles; ++i) {
        plat::Vec3 c{u(rng), u(rng), u(rng)};
        for (int k = 0; k < 3; ++k)
            pos.push_back(c + plat::Vec3{s(rng), s(rng), s(rng)});
        idx.insert(idx.end(), {uint32_t(i * 3), uint32_t(i * 3 + 1), uint32_t(i * 3 + 2)});
    }
    plat::Bvh tree(pos, idx);
    std::vector<plat::Ray> rays;
    for (int i = 0; i < 256; ++i)
        rays.push_back({{u(rng), u(rng), u(rng)}, plat::Normalized({u(rng), u(rng), u(rng)})});
    size_t i = 0;
    for (auto _ : state) {
        plat::RayHit hit;
        benchmark::DoNotOptimize(tree.Raycast(rays[i++ % rays.size()], 500, hit));
    }
    state.counters["depth"] = tree.Depth();
}
BENCHMARK(BM_SchoolRaycast)->RangeMultiplier(10)->Range(1000, 1000000);

// --- the school drawn in a window (software OpenGL under xvfb-run) ---------------------------

namespace {

using namespace ghostline;

bool SchoolHasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// The game's scenes on one window: the phone ("MainUI", the demo story's content) and the
// school, switched as the game switches them.
struct SchoolBench {
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("ghostline-bench-school-" + std::to_string(::getpid())))
                          .string();
    std::unique_ptr<plat::Window> window;
    GameContent content;
    plat::Engine engine;
    std::unique_ptr<MainUI> ui;
    std::unique_ptr<MainUIView> view;
    std::string error;

    SchoolBench() {
        plat::Log::SetStderrEnabled(false);
        std::filesystem::remove_all(dir);
        plat::Paths::SetDataDirOverride(dir);
        window = plat::Window::Create(plat::WindowOptions{.vsync = false, .hidden = true});
        if (!window) {
            error = "no window";
            return;
        }
        content = GameContent::Load(GHOSTLINE_SOURCE_DIR "/content");
        if (!content.Ok()) {
            error = "the content did not load: " + content.errors.front();
            return;
        }
        engine.RegisterScene(SceneNames::MainUI, [this](plat::Engine& e, plat::Scene&) {
            ui = BuildMainUI(e, content, {dir, /*startStory=*/false});
            auto& canvas = e.CreateObject("Phone Canvas").AddComponent<plat::ui::Canvas>();
            canvas.SetScreenSize(window->Size(), window->PixelScale());
            view = BuildMainUIView(canvas, *ui);
        });
        SchoolEntry::RegisterScenes(engine, {GHOSTLINE_SOURCE_DIR "/content", window->Size(),
                                             [this](const std::string& m) { error = m; }});
        engine.LoadScene(SceneNames::MainUI);
        engine.Step(0.016);
    }
    ~SchoolBench() {
        engine.Quit();
        plat::Paths::SetDataDirOverride({});
        std::filesystem::remove_all(dir);
    }
    // Switches at once (the loader's overlay delay is the game's choice, not a cost) and
    // steps until the scene has started.
    bool Switch(const char* scene) {
        engine.LoadScene(scene, plat::LoadSceneMode::Single);
        for (int i = 0; i < 3; ++i)
            engine.Step(0.016);
        return engine.ActiveScene()->Name() == scene && error.empty();
    }
    // One frame as the game draws it; `threeD` and `ui` choose the parts.
    void Frame(bool threeD, bool interface) {
        window->PollEvents();
        plat::Renderer& r = window->GetRenderer();
        plat::ui::Canvas::SetScreenSizeAll(window->Size(), window->PixelScale());
        r.BeginFrame(plat::Colour{0.06f, 0.07f, 0.09f, 1});
        if (threeD)
            SchoolScene::Draw(engine, r);
        if (interface)
            plat::ui::Canvas::DrawAll(r);
        window->Present();
    }
};

SchoolBench* Bench(benchmark::State& state) {
    if (!SchoolHasDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return nullptr;
    }
    static SchoolBench* bench = new SchoolBench; // one window for the run
    if (!bench->error.empty()) {
        state.SkipWithError(bench->error.c_str());
        return nullptr;
    }
    return bench;
}

// Frames of the school's view: 0 an empty frame (clear and present), 1 the interface alone
// (the phone's pages), 2 the school (3D view and its interface), 3 the school with a book
// viewed over the blurred room.
void BM_SchoolFrame(benchmark::State& state) {
    SchoolBench* b = Bench(state);
    if (!b)
        return;
    const int mode = int(state.range(0));
    if (!b->Switch(mode == 1 ? SceneNames::MainUI : SceneNames::MainGame)) {
        state.SkipWithError(("the scene did not load: " + b->error).c_str());
        return;
    }
    PlayerController* player = GameManager::Instance().player;
    if (mode == 3) {
        plat::GameObject* book = b->engine.FindObject("Book");
        EnvItemInfo* info = book ? book->GetComponent<EnvItemInfo>() : nullptr;
        if (!info) {
            state.SkipWithError("no book");
            return;
        }
        player->View3DItem(*info);
    }
    b->Frame(mode >= 2, mode >= 1); // resources made outside the timing
    for (auto _ : state)
        b->Frame(mode >= 2, mode >= 1);
    if (mode >= 2) {
        state.counters["meshes_drawn"] = double(SchoolScene::LastDrawn());
        state.counters["meshes_culled"] = double(SchoolScene::LastCulled());
    }
    state.counters["draw_calls"] = double(b->window->GetRenderer().Stats().drawCalls);
}
BENCHMARK(BM_SchoolFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The phone to the school and back, each scene built and its first frame drawn (the school's
// model is read and its meshes sent to the GPU then).
void BM_SchoolSceneSwitch(benchmark::State& state) {
    SchoolBench* b = Bench(state);
    if (!b)
        return;
    using Clock = std::chrono::steady_clock;
    double toSchool = 0, toPhone = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        bool ok = b->Switch(SceneNames::MainGame);
        b->Frame(true, true);
        auto t1 = Clock::now();
        ok = b->Switch(SceneNames::MainUI) && ok;
        b->Frame(true, true);
        auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError(("a scene did not load: " + b->error).c_str());
            return;
        }
        toSchool += std::chrono::duration<double>(t1 - t0).count();
        toPhone += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["to_school_ms"] = toSchool / n * 1e3;
    state.counters["to_phone_ms"] = toPhone / n * 1e3;
}
BENCHMARK(BM_SchoolSceneSwitch)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
