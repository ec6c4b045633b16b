// The chat window's cost: opening a conversation of 19 CJK bubbles (the replay into bubbles
// from the pool, their layout and the first draw), against one empty frame; and the steady
// frame of the open chat (bubble sync, tick, draw with nothing changed). The open should stay
// under half a 16.7 ms frame.
#include "app/scene/MainUIScene.h"
#include "phone/DialogUICtrler.h"
#include "phone/MainUIView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIAnimation.h"

#include "tests/support/HeapCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace ghostline;

struct OpenChat {
    plat::Engine engine;
    MainUI ui;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;
    plat::HeadlessRenderer renderer{plat::Vec2{405, 720}};
    int opened = 0;

    OpenChat() {
        plat::GameObject& phone = engine.CreateObject("Phone");
        ui.messager = &phone.AddComponent<DialogUICtrler>();
        ui.messagerNPCPanel = std::make_unique<MessagerUISubtitlePanel>();
        ui.messagerPCPanel = std::make_unique<MessagerUISubtitlePanel>();
        ui.messagerNPCPanel->DialogUiCtrler = ui.messager;
        ui.messagerPCPanel->DialogUiCtrler = ui.messager;
        canvas = &engine.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
        canvas->SetScreenSize(plat::Vec2{405, 720});
        view = BuildMainUIView(*canvas, ui);
        view->messager.element->Show(true);
        engine.Step(1 / 60.0);
    }

    // What the store does when the player opens a chat: an empty list, then every history
    // line replayed as a bubble, oldest first. The texts differ on every open, as they do
    // between conversations, so nothing is measured from before.
    void Open() {
        static const char* lines[] = {"嗨，你是今天轉來的新同學吧？",
                                      "老師把你排在窗邊第三個位子。",
                                      "那是小薇的位子。",
                                      "她上個月放學後留在舊校舍，就再也沒有回家。",
                                      "警察說她是離家出走。我不信。",
                                      "晚上如果聽到鐘聲，別回頭看。"};
        DialogUICtrler& w = *ui.messager;
        w.DespawnAll();
        w.SetTitle("雨晴");
        ++opened;
        for (int i = 0; i < 19; ++i) {
            plat::Subtitle s;
            s.speaker.isPlayer = i % 4 == 3;
            s.speaker.actorId = s.speaker.isPlayer ? 1 : 2;
            s.speaker.name = s.speaker.isPlayer ? "你" : "雨晴";
            s.formattedText.text = std::string(lines[i % 6]) + " (" + std::to_string(opened) + ")";
            (s.speaker.isPlayer ? ui.messagerPCPanel : ui.messagerNPCPanel)->ShowSubtitle(s);
        }
    }
    void Frame() {
        renderer.BeginFrame(plat::Colour{0, 0, 0, 1});
        canvas->Draw(renderer);
        renderer.EndFrame();
    }
};

void BM_PhoneEmptyFrame(benchmark::State& state) {
    plat::ui::Canvas canvas;
    canvas.SetScreenSize(plat::Vec2{405, 720});
    plat::HeadlessRenderer renderer{plat::Vec2{405, 720}};
    for (auto _ : state) {
        renderer.BeginFrame(plat::Colour{0, 0, 0, 1});
        benchmark::DoNotOptimize(canvas.Draw(renderer));
        renderer.EndFrame();
    }
}
BENCHMARK(BM_PhoneEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_PhoneOpenChat19Bubbles(benchmark::State& state) {
    OpenChat chat;
    for (auto _ : state) {
        chat.Open();
        chat.Frame(); // layout of the new list and its first draw
    }
    state.counters["bubbles"] = double(chat.ui.messager->Bubbles().size());
}
BENCHMARK(BM_PhoneOpenChat19Bubbles)->Unit(benchmark::kMicrosecond);

void BM_PhoneOpenChatSteadyFrame(benchmark::State& state) {
    OpenChat chat;
    chat.Open();
    chat.Frame();
    long heapCalls = 0;
    for (auto _ : state) {
        HeapCountStart();
        chat.ui.messager->SyncView();
        chat.canvas->Tick(1 / 60.f);
        chat.Frame();
        heapCalls += HeapCountStop();
    }
    state.counters["heap_calls_per_frame"] =
        benchmark::Counter(double(heapCalls) / double(state.iterations()));
}
BENCHMARK(BM_PhoneOpenChatSteadyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
