/*
 * Checks where nodes end up on the canvas: rects worked out from anchors, pivot, position and
 * size, the canvas scale, sibling order, and cached rects. The parameterised test runs one body
 * over a table of rects worked out by hand. The caching tests read a rect, change something it
 * depends on and read it again, so the first read matters: it puts the old values in the cache.
 * The numbers rest on a 720x1280 canvas with y running up.
 */
#include "UiFixture.h"

#include <functional>

namespace plat::ui::test {

// On each axis the size is the parent's size times the anchor span, plus sizeDelta. The pivot
// point lies at the pivot's fraction between the two anchors, moved by position. For the
// half-width span in x: 400 * 0.5 + 0 = 200 wide, pivot at 100 + 200 * 0.5 + 5 = 205, so the left
// edge is 205 - 0.5 * 200 = 105.
struct RectCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expected; // canvas space, parent at (100,200) size 400x200
};

class RectLayout : public UiTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectLayout, ChildRectFollowsAnchorsPivotAndOffsets) {
    const RectCase& c = GetParam();
    Node& parent = Root().CreateChild("parent");
    parent.Place({0, 0}, {100, 200}, {400, 200});
    Node& child = parent.CreateChild("child");
    child.SetAnchors(c.anchorMin, c.anchorMax);
    child.SetPivot(c.pivot);
    child.SetAnchoredPosition(c.position);
    child.SetSizeDelta(c.sizeDelta);
    Rect r = child.WorldRect();
    EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.what;
    EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.what;
    EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.what;
}

// Values are matched to RectCase by position, so the field order there must not change alone. With
// stretched anchors a negative sizeDelta acts as an inset: 400 - 20 = 380 wide and 200 - 40 = 160
// high.
INSTANTIATE_TEST_SUITE_P(Cases, RectLayout,
                         ::testing::Values(RectCase{"centred point",
                                                    {.5f, .5f},
                                                    {.5f, .5f},
                                                    {.5f, .5f},
                                                    {0, 0},
                                                    {100, 50},
                                                    {250, 275, 100, 50}},
                                           RectCase{"top-left corner, pivot top-left",
                                                    {0, 1},
                                                    {0, 1},
                                                    {0, 1},
                                                    {10, -20},
                                                    {50, 40},
                                                    {110, 340, 50, 40}},
                                           RectCase{"bottom-right, pivot at its corner",
                                                    {1, 0},
                                                    {1, 0},
                                                    {1, 0},
                                                    {0, 0},
                                                    {80, 30},
                                                    {420, 200, 80, 30}},
                                           RectCase{"stretch with insets",
                                                    {0, 0},
                                                    {1, 1},
                                                    {.5f, .5f},
                                                    {0, 0},
                                                    {-20, -40},
                                                    {110, 220, 380, 160}},
                                           RectCase{"stretch across, fixed height at top",
                                                    {0, 1},
                                                    {1, 1},
                                                    {.5f, 1},
                                                    {0, -10},
                                                    {0, 60},
                                                    {100, 330, 400, 60}},
                                           RectCase{"offset pivot moves the rect",
                                                    {.5f, .5f},
                                                    {.5f, .5f},
                                                    {0, 0},
                                                    {0, 0},
                                                    {100, 50},
                                                    {300, 300, 100, 50}},
                                           RectCase{"half-width anchor span",
                                                    {0, 0},
                                                    {.5f, 1},
                                                    {.5f, .5f},
                                                    {5, 0},
                                                    {0, 0},
                                                    {105, 200, 200, 200}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Insets are passed as left, right, top, bottom. Right and top turn negative in OffsetMax because
// offsets count from the anchors with x to the right and y up.
TEST_F(UiTest, OffsetsAndScaleAgreeWithTheRect) {
    Node& n = Root().CreateChild("n");
    n.StretchToParent(10, 20, 30, 40);
    EXPECT_EQ(n.OffsetMin(), (Vec2{10, 40}));
    EXPECT_EQ(n.OffsetMax(), (Vec2{-20, -30}));
    Rect r = n.WorldRect();
    EXPECT_FLOAT_EQ(r.x, 10);
    EXPECT_FLOAT_EQ(r.YMax(), 1280 - 30);
    // Scale acts around the pivot (the centre here).
    Node& s = Root().CreateChild("s");
    s.Place({0, 0}, {100, 100}, {100, 100});
    s.SetPivot({.5f, .5f});
    s.SetAnchoredPosition({100, 100});
    // Unscaled, the rect spans 50 to 150 around its pivot at (100, 100); doubling the 50 on either
    // side gives 0 to 200.
    s.SetLocalScale({2, 2});
    EXPECT_EQ(s.WorldRect(), (Rect{0, 0, 200, 200}));
}

// The expected values fit a 720x1280 reference. At 405x720 both axes give 0.5625, so the match
// setting has no effect; at 720x640 width gives 1 and height 0.5, which tells the two settings
// apart.
TEST_F(UiTest, CanvasScalerMatchesWidthOrHeight) {
    CanvasScaler scaler;
    EXPECT_FLOAT_EQ(scaler.ScaleFor({405, 720}), 0.5625f);
    scaler.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(scaler.ScaleFor({720, 640}), 0.5f);
    scaler.matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(scaler.ScaleFor({720, 640}), 1.f);
    canvas->SetScreenSize(plat::Vec2{360, 640});
    EXPECT_EQ(canvas->CanvasSize(), (Vec2{720, 1280}));
    // Screen y runs down, canvas y runs up.
    Vec2 p = canvas->ScreenToCanvas(plat::Vec2{36, 64});
    // A 360x640 screen has a scale of 0.5, so screen (36, 64) becomes 72 across and 128 down from
    // the top.
    EXPECT_FLOAT_EQ(p.x, 72);
    EXPECT_FLOAT_EQ(p.y, 1280 - 128);
}

TEST_F(UiTest, SiblingOrderMovesClampAndKeepOthersInOrder) {
    Node& a = Root().CreateChild("a");
    Node& b = Root().CreateChild("b");
    Node& c = Root().CreateChild("c");
    // The order goes from a b c to c a b, then c b a, and ends as c a b once 99 is brought down to
    // index 2.
    c.SetAsFirstSibling();
    EXPECT_EQ(Root().Child(0), &c);
    a.SetAsLastSibling();
    EXPECT_EQ(Root().Child(2), &a);
    b.SetSiblingIndex(99); // clamped to the last place
    EXPECT_EQ(b.SiblingIndex(), 2);
    EXPECT_EQ(Root().Child(0), &c);
    EXPECT_EQ(Root().Child(1), &a);
}

} // namespace plat::ui::test

namespace plat::ui::test {

// Rects are cached; a change anywhere above or at a node must show in its next rect. Each case
// changes a three-level tree after its rects were read, and the deepest rect must equal that of
// a tree built with the change from the start (whose rects were never cached).
TEST_F(UiTest, CachedRectsFollowEveryChangeAboveThem) {
    struct Case {
        const char* what;
        // Takes the nodes as arguments so that one change can be applied to both the cached tree
        // and the fresh one. other serves as the new parent when re-parenting. An ASSERT that
        // fails inside such a lambda leaves the lambda, not the test.
        std::function<void(Node& top, Node& mid, Node& leaf, Node& other)> change;
    };
    const Case cases[] = {
        {"top moved",
         [](Node& t, Node&, Node&, Node&) {
             t.SetAnchoredPosition({30, -40});
         }},
        {"top moved on one axis",
         [](Node& t, Node&, Node&, Node&) { t.SetAnchoredPosition(1, 9); }},
        {"top resized",
         [](Node& t, Node&, Node&, Node&) {
             t.SetSizeDelta({500, 120});
         }},
        {"mid scaled",
         [](Node&, Node& m, Node&, Node&) {
             m.SetLocalScale({2, 0.5f});
         }},
        {"mid pivot",
         [](Node&, Node& m, Node&, Node&) {
             m.SetPivot({0, 1});
         }},
        {"mid stretched", [](Node&, Node& m, Node&, Node&) { m.StretchToParent(5, 10, 15, 20); }},
        {"leaf offsets",
         [](Node&, Node&, Node& l, Node&) {
             l.SetOffsetMin({-7, 3});
         }},
        {"leaf re-parented",
         [](Node&, Node&, Node& l, Node& o) { ASSERT_TRUE(l.SetParent(&o, true)); }},
        {"mid re-parented",
         [](Node&, Node& m, Node&, Node& o) { ASSERT_TRUE(m.SetParent(&o, false)); }},
    };
    // Anchors are laid out so that changes above reach the leaf: mid spans half of top's width and
    // all of its height, so it resizes with top, and leaf hangs on mid's upper right corner. other
    // has its own place and scale, so re-parenting brings in a different transform.
    auto build = [](Node& root, Node*& top, Node*& mid, Node*& leaf, Node*& other) {
        top = &root.CreateChild("top");
        top->Place({0.5f, 0.5f}, {10, 20}, {300, 200});
        mid = &top->CreateChild("mid");
        mid->SetAnchors({0.25f, 0}, {0.75f, 1});
        mid->SetSizeDelta({-10, -10});
        leaf = &mid->CreateChild("leaf");
        leaf->Place({1, 1}, {-5, -5}, {40, 30});
        other = &root.CreateChild("other");
        other->Place({0, 0}, {100, 100}, {50, 50});
        other->SetLocalScale({1.5f, 1.5f});
    };
    for (const Case& c : cases) {
        Node *top, *mid, *leaf, *other;
        build(Root(), top, mid, leaf, other);
        (void)leaf->WorldRect(); // fills the caches down the chain
        (void)mid->WorldPosition();
        c.change(*top, *mid, *leaf, *other);
        const Rect cached = leaf->WorldRect();

        Canvas fresh;
        // Must match the size of the fixture's canvas: top is anchored to the centre of the root
        // and would otherwise land elsewhere.
        fresh.SetScreenSize(plat::Vec2{720, 1280});
        Node *top2, *mid2, *leaf2, *other2;
        build(fresh.Root(), top2, mid2, leaf2, other2);
        c.change(*top2, *mid2, *leaf2, *other2);
        const Rect expected = leaf2->WorldRect();
        EXPECT_EQ(cached, expected) << c.what;
        // Empties Root() for the next case. other has to go as well, since after a re-parenting
        // case it holds mid or leaf.
        top->Detach();
        other->Detach();
    }
}

TEST_F(UiTest, CachedRectsFollowTheCanvasSize) {
    Node& n = Root().CreateChild("n");
    n.StretchToParent(10, 10, 10, 10);
    // Fills the cache; no node is touched after this, so the canvas resize alone has to make the
    // rect stale. The width is checked against CanvasSize(), whatever weight the scaler gives to
    // width and height.
    const Rect before = n.WorldRect();
    canvas->SetScreenSize(plat::Vec2{1440, 1280}); // wider: the canvas grows in width
    EXPECT_NE(n.WorldRect(), before);
    EXPECT_FLOAT_EQ(n.WorldRect().width, canvas->CanvasSize().x - 20);
}

} // namespace plat::ui::test
