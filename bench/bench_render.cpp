// Window and text costs, each as a ratio against a baseline measured in the same run:
//   - the first frame of a Ghostline window (context, shaders, atlas, glyphs) against a bare
//     SDL window with a GL context plus opening the font;
//   - laying out 200 chat-bubble texts with an empty layout cache against the same texts
//     answered from the cache.
// The window benchmark needs a display (run under xvfb-run -a); it is skipped without one.
#include "platform/render/Window.h"
#include "platform/render/text/TextEngine.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The texts are the same in every run, because the generator starts from a fixed seed and its
// unsigned arithmetic wraps.
std::vector<std::string> BubbleTexts() {
    static const char32_t pool[] =
        U"我你他她們今天明放學後圖書館門口見面記得帶上那本舊日記裡有線索"
        U"為什麼不回訊息呢好可怕剛才看到一個影子走過去老師說三樓封起來了";
    // The subtracted one is the terminating zero of the literal, which must not be picked as a
    // character.
    const size_t poolSize = sizeof(pool) / sizeof(pool[0]) - 1;
    std::vector<std::string> out;
    uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        std::u32string s;
        // Lengths run from 10 to 69: i = 0 gives 10, i = 9 gives 10 + 63 % 60 = 13. The full stop
        // added later makes each text one longer.
        size_t length = 10 + (i * 7) % 60;
        for (size_t k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Every thirteenth character is a comma. The others use the high half of the seed,
            // since the low bits of such a generator repeat after short periods.
            s.push_back(k % 13 == 12 ? U'，' : pool[(seed >> 16) % poolSize]);
        }
        s.push_back(U'。');
        std::string utf8;
        // This writes the three-byte form of UTF-8, which is right only from U+0800 to U+FFFF;
        // pool and punctuation all lie there. The full stop U+3002 becomes E3 80 82. A character
        // outside that range, such as an ASCII letter, would need another branch.
        for (char32_t c : s) {
            utf8.push_back(char(0xE0 | (c >> 12)));
            utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(char(0x80 | (c & 0x3F)));
        }
        out.push_back(utf8);
    }
    return out;
}

void BM_BubbleLayout_ColdVsCached(benchmark::State& state) {
    auto fonts = plat::TextEngine::Shared().Fonts();
    plat::TextEngine engine(fonts);
    const auto texts = BubbleTexts();
    plat::TextStyle style;
    style.fontSize = 28;
    for (const auto& t : texts) // glyph metrics of the font warm, as in a running game
        engine.Layout(t, style, 500);
    double cold = 0, cached = 0;
    for (auto _ : state) {
        // Clearing happens before t0, so its cost is not counted. The first pass then starts with
        // no stored layouts and fills the cache that the second pass reads; style and width must
        // match in both.
        engine.ClearCache();
        auto t0 = Clock::now();
        for (const auto& t : texts)
            benchmark::DoNotOptimize(engine.Layout(t, style, 500));
        auto t1 = Clock::now();
        for (const auto& t : texts)
            benchmark::DoNotOptimize(engine.Layout(t, style, 500));
        auto t2 = Clock::now();
        cold += Seconds(t0, t1);
        cached += Seconds(t1, t2);
        // Only the cold pass becomes the reported time; the cached pass shows up in the counters
        // alone.
        state.SetIterationTime(Seconds(t0, t1));
    }
    double n = double(state.iterations());
    state.counters["cold_us"] = cold / n * 1e6;
    state.counters["cached_us"] = cached / n * 1e6;
    state.counters["cold_over_cached"] = cached > 0 ? cold / cached : 0;
}
BENCHMARK(BM_BubbleLayout_ColdVsCached)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An empty DISPLAY counts as no display, just like an unset one.
bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// The clock stops before the cleanup, so only creation, font opening and one swap are measured.
double BareWindowAndFont(const plat::FontSource& font) {
    auto t0 = Clock::now();
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 405,
                                     720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    // TTF is not shut down here, so later calls find it initialised and skip this cost.
    if (!TTF_WasInit())
        TTF_Init();
    TTF_Font* f = TTF_OpenFontIndex(font.path.c_str(), 28, font.index);
    if (ctx)
        SDL_GL_SwapWindow(w);
    auto t1 = Clock::now();
    if (f)
        TTF_CloseFont(f);
    // The context goes before its window, and the window before the video subsystem it depends on.
    if (ctx)
        SDL_GL_DeleteContext(ctx);
    if (w)
        SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Seconds(t0, t1);
}

// The window and engine are destroyed after the result is computed, so their teardown is not in
// the returned time.
double GhostlineFirstFrame(const plat::FontSource& font) {
    auto t0 = Clock::now();
    // With vsync off, Present does not wait for a screen refresh, which would otherwise add to the
    // time.
    auto window = plat::Window::Create(plat::WindowOptions{.vsync = false, .hidden = true});
    if (!window)
        return 0;
    // A fresh font set, so glyphs are rasterised as in the game's first frame.
    plat::TextEngine engine(plat::FontSet::Open(font));
    plat::TextStyle style;
    style.fontSize = 28;
    auto layout = engine.Layout("今天放學後，我們在圖書館門口見面吧。", style, 380);
    window->PollEvents();
    plat::Renderer& r = window->GetRenderer();
    r.BeginFrame(plat::Colour{1, 1, 1, 1});
    r.DrawRect(plat::Rect{10, 10, 385, 100}, plat::Colour{0.9f, 0.9f, 0.9f, 1});
    r.DrawText(*layout, plat::Vec2{12, 12});
    window->Present();
    auto t1 = Clock::now();
    return Seconds(t0, t1);
}

void BM_FirstFrame_VsBareSdlWindowAndFont(benchmark::State& state) {
    if (!HasDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    auto font = plat::FindDefaultFont();
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    double bare = 0, ours = 0;
    for (auto _ : state) {
        // Both measurements are taken in each turn, so a change in machine load affects the two
        // sums alike.
        double b = BareWindowAndFont(*font);
        double o = GhostlineFirstFrame(*font);
        bare += b;
        ours += o;
        state.SetIterationTime(o);
    }
    double n = double(state.iterations());
    state.counters["bare_ms"] = bare / n * 1e3;
    state.counters["first_frame_ms"] = ours / n * 1e3;
    // This is a ratio of sums, not a mean of ratios: 0.3 s against 0.2 s over ten turns gives 30
    // ms, 20 ms and 1.5.
    state.counters["first_frame_over_bare"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(BM_FirstFrame_VsBareSdlWindowAndFont)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
