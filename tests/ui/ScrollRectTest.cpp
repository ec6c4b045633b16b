#include "UiFixture.h"

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace plat::ui::test {

// A 1000-high viewport over a list of 100-high rows.
class ScrollTest : public UiTest {
protected:
    Node& view = Root().CreateChild("scroll");
    Node* viewport = nullptr;
    Node* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<Node*> rows;

    void Build(int count) {
        view.Place({0, 0}, {0, 100}, {720, 1000});
        scroll = &view.AddWidget<ScrollRect>();
        viewport = &view.CreateChild("viewport");
        viewport->StretchToParent();
        viewport->AddWidget<RectMask>();
        content = &viewport->CreateChild("content");
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({.5f, 1});
        content->SetSizeDelta({0, 0});
        auto& g = content->AddWidget<VerticalLayoutGroup>();
        g.childForceExpandHeight = false;
        content->AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
        scroll->content = content;
        scroll->viewport = viewport;
        for (int i = 0; i < count; ++i) {
            Node& row = content->CreateChild("row" + std::to_string(i));
            row.AddWidget<LayoutElement>().SetPreferredHeight(100);
            row.AddWidget<Image>(Colour(0.9f, 0.9f, 1));
            Node& label = row.CreateChild("label");
            label.StretchToParent();
            label.AddWidget<Text>("第 " + std::to_string(i) + " 行 row", 30);
            rows.push_back(&row);
        }
        canvas->EnsureLayout();
    }
    std::vector<std::string> DrawnTexts() {
        HeadlessRenderer r(plat::Vec2{720, 1280});
        r.BeginFrame(plat::Colour{});
        canvas->Draw(r);
        r.EndFrame();
        std::vector<std::string> out;
        for (const auto& c : *r.RecordedCommands())
            if (c.kind == DrawCommand::Kind::Text)
                out.push_back(c.text);
        return out;
    }
};

TEST_F(ScrollTest, NormalisedPositionIsOneAtTheTopAndZeroAtTheBottom) {
    Build(30); // 3000 high in a 1000 view
    EXPECT_FLOAT_EQ(content->Size().y, 3000);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-4);
    EXPECT_NEAR(content->WorldRect().YMax(), viewport->WorldRect().YMax(), 1e-3);

    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->WorldRect().y, viewport->WorldRect().y, 1e-3);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-4);

    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->AnchoredPosition().y, 1000, 1e-3);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.5f, 1e-4);
}

TEST_F(ScrollTest, ContentShorterThanTheViewStaysAtTheTopAndReadsAsBottom) {
    Build(3);
    // Nothing is hidden, so there is nowhere to scroll: it reads 0 and setting 0 moves nothing.
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->WorldRect().YMax(), viewport->WorldRect().YMax());
}

TEST_F(ScrollTest, RowsOutOfViewAreNeitherDrawnNorVisited) {
    Build(200);
    auto texts = DrawnTexts();
    // Ten rows fill the view; the walk never reaches the other 190.
    EXPECT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts.front(), "第 0 行 row");
    HeadlessRenderer r(plat::Vec2{720, 1280});
    r.BeginFrame(plat::Colour{});
    DrawStats stats = canvas->Draw(r);
    EXPECT_LT(stats.nodesVisited, 40u);

    scroll->SetVerticalNormalizedPosition(0);
    texts = DrawnTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "第 199 行 row");
    EXPECT_LE(texts.size(), 11u);
}

// A renderer that makes glyphs ready ahead, as the GL one does, recording the order of calls:
// 'p' a text made ready, 'q' a quad, 't' a text drawn.
class PreparingRenderer : public HeadlessRenderer {
public:
    PreparingRenderer() : HeadlessRenderer(plat::Vec2{720, 1280}) {}
    bool PreparesText() const override { return true; }
    void PrepareText(const TextLayout& layout) override {
        calls += 'p';
        prepared.push_back(&layout);
    }
    void SubmitQuad(const ClippedQuad& quad) override {
        calls += 'q';
        HeadlessRenderer::SubmitQuad(quad);
    }
    void SubmitText(const TextLayout& layout, plat::Vec2 origin, const Colour& tint) override {
        calls += 't';
        drawn.push_back(&layout);
        HeadlessRenderer::SubmitText(layout, origin, tint);
    }
    std::string calls;
    std::vector<const TextLayout*> prepared, drawn;
};

TEST_F(ScrollTest, TheTextsOfAFrameAreMadeReadyBeforeAnythingIsDrawn) {
    Build(200);
    rows[1]->SetActive(false); // hidden rows are neither drawn nor made ready
    canvas->EnsureLayout();
    PreparingRenderer r;
    r.BeginFrame(plat::Colour{});
    DrawStats stats = canvas->Draw(r);
    r.EndFrame();
    // Every upload of glyphs comes before the first draw that could read the atlas.
    const size_t lastPrepare = r.calls.rfind('p');
    ASSERT_NE(lastPrepare, std::string::npos);
    EXPECT_LT(lastPrepare, r.calls.find_first_of("qt")) << r.calls;
    // The same texts as drawn, the rows out of view and the hidden one left out.
    EXPECT_EQ(r.prepared, r.drawn);
    EXPECT_EQ(r.prepared.size(), 10u);
    // The walk before drawing is not counted as the frame's.
    HeadlessRenderer plain(plat::Vec2{720, 1280});
    plain.BeginFrame(plat::Colour{});
    DrawStats plainStats = canvas->Draw(plain);
    EXPECT_EQ(stats.nodesVisited, plainStats.nodesVisited);
    EXPECT_EQ(stats.graphicsDrawn, plainStats.graphicsDrawn);
}

TEST_F(ScrollTest, DragPastTheEndSpringsBackAndAFlickCoasts) {
    Build(30);
    // Pull down at the top: the content follows less than the finger, then springs back.
    canvas->PointerDownAt({360, 500});
    canvas->PointerMoveAt({360, 520});
    canvas->PointerMoveAt({360, 300});
    EXPECT_LT(content->AnchoredPosition().y, 0);
    EXPECT_GT(content->AnchoredPosition().y, -200);
    canvas->PointerUpAt({360, 300});
    Frames(120);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.5f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-3);

    // A quick upward flick keeps moving after release and slows down.
    canvas->PointerDownAt({360, 300});
    for (int i = 1; i <= 5; ++i) {
        canvas->PointerMoveAt({360, 300.f + 40 * i});
        Frames(1);
    }
    canvas->PointerUpAt({360, 500});
    float atRelease = content->AnchoredPosition().y;
    Frames(10);
    EXPECT_GT(content->AnchoredPosition().y, atRelease + 20);
    EXPECT_GT(scroll->velocity.y, 0);
}

} // namespace plat::ui::test
