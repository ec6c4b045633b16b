// Opening a chat in a real window (OpenGL; llvmpipe under Xvfb): 19 CJK bubbles replayed and
// drawn up to the presented frame. Cold is the game's first open: no glyph of the chat in the
// atlas and no text laid out yet. Then the same open with the layouts known but the glyphs
// still to rasterise, and with both ready, to show which part costs; and the first open after
// the chat's lines were handed to the canvas's glyph warm-up and idle frames have run it (what
// the game does after the story starts), with the cost of those idle frames. The goal is under
// half a 60 Hz frame (8.3 ms) for the first open too. Needs `xvfb-run -a`.
#include "app/scene/MainUIScene.h"
#include "phone/DialogUICtrler.h"
#include "phone/MainUIView.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/text/TextEngine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace ghostline;

struct WindowChat {
    std::unique_ptr<plat::Window> window;
    plat::GlRenderer* gl = nullptr;
    plat::Engine engine;
    MainUI ui;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;

    WindowChat() {
        plat::Log::SetStderrEnabled(false);
        window = plat::Window::Create(plat::WindowOptions{.vsync = false, .hidden = true});
        if (!window)
            return;
        gl = dynamic_cast<plat::GlRenderer*>(&window->GetRenderer());
        plat::GameObject& phone = engine.CreateObject("Phone");
        ui.messager = &phone.AddComponent<DialogUICtrler>();
        ui.messagerNPCPanel = std::make_unique<MessagerUISubtitlePanel>();
        ui.messagerPCPanel = std::make_unique<MessagerUISubtitlePanel>();
        ui.messagerNPCPanel->DialogUiCtrler = ui.messager;
        ui.messagerPCPanel->DialogUiCtrler = ui.messager;
        canvas = &engine.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
        canvas->SetScreenSize(window->Size(), window->PixelScale());
        view = BuildMainUIView(*canvas, ui);
        view->messager.element->Show(true);
        engine.Step(1 / 60.0);
        Frame();
    }

    static constexpr const char* lines[] = {"嗨，你是今天轉來的新同學吧？",
                                            "老師把你排在窗邊第三個位子。",
                                            "那是小薇的位子。",
                                            "她上個月放學後留在舊校舍，就再也沒有回家。",
                                            "警察說她是離家出走。我不信。",
                                            "晚上如果聽到鐘聲，別回頭看。"};

    // The store's replay of a history: an empty list, then every line as a bubble.
    void Open() {
        DialogUICtrler& w = *ui.messager;
        w.DespawnAll();
        w.SetTitle("雨晴");
        for (int i = 0; i < 19; ++i) {
            plat::Subtitle s;
            s.speaker.isPlayer = i % 4 == 3;
            s.speaker.actorId = s.speaker.isPlayer ? 1 : 2;
            s.speaker.name = s.speaker.isPlayer ? "你" : "雨晴";
            s.formattedText.text = lines[i % 6];
            (s.speaker.isPlayer ? ui.messagerPCPanel : ui.messagerNPCPanel)->ShowSubtitle(s);
        }
    }
    void Frame() {
        window->PollEvents();
        plat::Renderer& r = window->GetRenderer();
        r.BeginFrame(plat::Colour{0, 0, 0, 1});
        canvas->Draw(r);
        window->Present();
    }
    // The chat's lines handed to the warm-up as the game hands them after the start.
    bool QueueWarmUp() {
        for (MessagerUISubtitlePanel* panel :
             {ui.messagerNPCPanel.get(), ui.messagerPCPanel.get()}) {
            const plat::ui::Node* message =
                panel->bubbleTemplate ? panel->bubbleTemplate->FindDeep("Message") : nullptr;
            const plat::ui::Text* like = message ? message->GetWidget<plat::ui::Text>() : nullptr;
            if (!like)
                return false;
            for (const char* line : lines)
                canvas->WarmUpGlyphs(*like, line);
            canvas->WarmUpGlyphs(*like, "雨晴你");
        }
        return true;
    }
    double TimedFrame() {
        auto t0 = std::chrono::steady_clock::now();
        engine.Step(1 / 60.0);
        Frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    }
    // Milliseconds from the open to the presented frame.
    double TimedOpen() {
        auto t0 = std::chrono::steady_clock::now();
        Open();
        engine.Step(1 / 60.0);
        Frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    }
};

void BM_ChatFirstOpen_Window(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    WindowChat chat;
    if (!chat.window || !chat.gl) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    double cold = 0, glyphsOnly = 0, warm = 0, worst = 0;
    uint64_t rasterised = 0;
    for (auto _ : state) {
        // The first open: nothing of the chat rasterised or laid out.
        chat.gl->Atlas().Clear();
        plat::TextEngine::Shared().ClearCache();
        const uint64_t before = chat.gl->Atlas().Rasterised();
        const double c = chat.TimedOpen();
        rasterised = chat.gl->Atlas().Rasterised() - before;
        // The layouts known, the glyphs not.
        chat.gl->Atlas().Clear();
        const double g = chat.TimedOpen();
        const double w = chat.TimedOpen();
        state.SetIterationTime(c / 1e3);
        cold += c;
        glyphsOnly += g;
        warm += w;
        worst = std::max(worst, c);
    }
    if (rasterised == 0) {
        state.SkipWithError("the open rasterised no glyph: nothing was drawn");
        return;
    }
    const double n = double(state.iterations());
    state.counters["cold_ms"] = cold / n;
    state.counters["cold_worst_ms"] = worst;
    state.counters["glyphs_cold_ms"] = glyphsOnly / n;
    state.counters["warm_ms"] = warm / n;
    state.counters["glyphs_rasterised"] = double(rasterised);
    state.counters["cold_over_half_frame"] = cold / n / (1000.0 / 120.0);
}
BENCHMARK(BM_ChatFirstOpen_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The first open after the chat's lines went to the glyph warm-up and idle frames ran it: a
// new window each time, so that nothing of the chat is in its atlas or warm-up before.
void BM_ChatFirstOpenAfterWarmUp_Window(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    double warmed = 0, worst = 0, idle = 0, warmUpWorst = 0;
    int warmUpFrames = 0;
    uint64_t rasterisedAtOpen = 0;
    for (auto _ : state) {
        WindowChat chat;
        if (!chat.window || !chat.gl) {
            state.SkipWithError("no OpenGL window");
            return;
        }
        plat::TextEngine::Shared().ClearCache();
        if (!chat.QueueWarmUp()) {
            state.SkipWithError("no bubble template with a message text");
            return;
        }
        warmUpFrames = 0;
        while (chat.canvas->PendingWarmUpGlyphs() > 0 && warmUpFrames < 1000) {
            warmUpWorst = std::max(warmUpWorst, chat.TimedFrame());
            ++warmUpFrames;
        }
        if (warmUpFrames == 0 || chat.canvas->PendingWarmUpGlyphs() > 0) {
            state.SkipWithError("the warm-up did not run to its end");
            return;
        }
        idle += chat.TimedFrame();
        plat::TextEngine::Shared().ClearCache(); // the layouts are still new at the open
        const uint64_t before = chat.gl->Atlas().Rasterised();
        const double d = chat.TimedOpen();
        rasterisedAtOpen = chat.gl->Atlas().Rasterised() - before;
        state.SetIterationTime(d / 1e3);
        warmed += d;
        worst = std::max(worst, d);
    }
    const double n = double(state.iterations());
    state.counters["warmed_ms"] = warmed / n;
    state.counters["warmed_worst_ms"] = worst;
    state.counters["warmed_over_half_frame"] = warmed / n / (1000.0 / 120.0);
    state.counters["glyphs_rasterised_at_open"] = double(rasterisedAtOpen);
    state.counters["warm_up_frames"] = warmUpFrames;
    state.counters["warm_up_frame_worst_ms"] = warmUpWorst;
    state.counters["idle_frame_ms"] = idle / n;
}
BENCHMARK(BM_ChatFirstOpenAfterWarmUp_Window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
