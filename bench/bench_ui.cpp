// The UI's frame cost: layout and draw of a scrolling chat list of CJK bubbles, against an
// empty canvas. A list culled by its viewport should cost the same at 200 and 2000 bubbles;
// a full relayout (every bubble's text changed) is the linear cost for comparison.
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/text/TextEngine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace plat::ui;
using plat::Colour;

struct ChatList {
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
    ScrollRect* scroll = nullptr;
    Node* content = nullptr;
    plat::HeadlessRenderer renderer{plat::Vec2{405, 720}};

    explicit ChatList(int bubbles) {
        canvas->SetScreenSize(plat::Vec2{405, 720});
        if (bubbles < 0)
            return; // the empty frame
        Node& view = canvas->Root().CreateChild("scroll");
        view.StretchToParent(0, 0, 110, 0);
        scroll = &view.AddWidget<ScrollRect>();
        Node& viewport = view.CreateChild("viewport");
        viewport.StretchToParent();
        viewport.AddWidget<RectMask>();
        content = &viewport.CreateChild("content");
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({.5f, 1});
        content->SetSizeDelta({0, 0});
        auto& list = content->AddWidget<VerticalLayoutGroup>();
        list.spacing = 16;
        list.childForceExpandHeight = false;
        content->AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
        scroll->content = content;
        scroll->viewport = &viewport;
        const char* lines[] = {"你好！今天放學後要不要一起去圖書館？", "好啊 OK, see you at 4.",
                               "記得帶上那張舊照片，我想確認一下背景裡的那扇門是不是學校的後門。"};
        for (int i = 0; i < bubbles; ++i) {
            Node& bubble = content->CreateChild("bubble");
            bubble.AddWidget<Image>(Colour(1, 1, 1));
            auto& inner = bubble.AddWidget<VerticalLayoutGroup>();
            inner.padding = {20, 20, 14, 14};
            inner.childForceExpandHeight = false;
            Node& msg = bubble.CreateChild("msg");
            msg.AddWidget<Text>(std::string(lines[i % 3]) + " #" + std::to_string(i), 28);
        }
        canvas->ForceLayout();
        scroll->SetVerticalNormalizedPosition(0.5f);
    }

    void Frame(int i) {
        if (content) // keep scrolling back and forth over the middle of the list
            content->SetAnchoredPosition(1, content->AnchoredPosition().y + (i % 2 ? 3.f : -3.f));
        canvas->Tick(1 / 60.f);
        renderer.BeginFrame(plat::Colour{});
        benchmark::DoNotOptimize(canvas->Draw(renderer));
        renderer.EndFrame();
    }
};

void BM_UiEmptyFrame(benchmark::State& state) {
    ChatList list(-1);
    int i = 0;
    for (auto _ : state)
        list.Frame(i++);
}
BENCHMARK(BM_UiEmptyFrame);

void BM_UiScrollingChatFrame(benchmark::State& state) {
    ChatList list(int(state.range(0)));
    int i = 0;
    for (auto _ : state)
        list.Frame(i++);
    plat::HeadlessRenderer probe{plat::Vec2{405, 720}};
    probe.BeginFrame(plat::Colour{});
    state.counters["visited"] = double(list.canvas->Draw(probe).nodesVisited);
}
BENCHMARK(BM_UiScrollingChatFrame)->Arg(20)->Arg(200)->Arg(2000);

void BM_UiRelayoutChatFrame(benchmark::State& state) {
    ChatList list(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        list.canvas->ForceLayout(); // what a change of every bubble's size would cost
        list.Frame(i++);
    }
}
BENCHMARK(BM_UiRelayoutChatFrame)->Arg(200)->Arg(2000);

} // namespace
