/*
 * Exercises pooled and copied nodes, paged scrolling, easing curves, tweens and the show and hide
 * animations of UI elements. Time moves by explicit steps: the expected counts treat a frame as
 * 1/60 s, so a 0.5 s animation is checked just before frame 30 and on it. The two fixtures build
 * small trees under Root() and record events through listeners, so a test can compare what was
 * reported with the state it reads back. Pointer positions are in canvas units, with y running up.
 */
#include "UiFixture.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UIAnimation.h"

#include <set>

namespace plat::ui::test {

TEST_F(UiTest, PoolHandsBackTheSameNodesAfterReset) {
    Node& list = Root().CreateChild("list");
    Node& templ = Root().CreateChild("bubble template");
    templ.SetSizeDelta({300, 80});
    templ.AddWidget<Image>(Colour(1, 0, 0));
    templ.CreateChild("label").AddWidget<Text>("template");
    templ.SetActive(false);

    ObjectPool pool;
    std::set<Node*> first;
    for (int i = 0; i < 3; ++i) {
        Node& n = pool.Spawn(templ, list);
        EXPECT_TRUE(n.ActiveSelf());
        EXPECT_EQ(n.SizeDelta(), (Vec2{300, 80})); // the template's local layout values
        n.Find("label")->GetWidget<Text>()->SetText("bubble " + std::to_string(i));
        first.insert(&n);
    }
    EXPECT_EQ(list.ChildCount(), 3u);
    // The owner resets each entry, then gives it back; the list is rebuilt from the pool.
    while (list.ChildCount() > 0) {
        // Child 0 is fetched afresh on each pass because Despawn takes the node out of the list;
        // the loop ends through that removal, and a rising index would skip entries.
        Node* n = list.Child(0);
        n->Find("label")->GetWidget<Text>()->SetText("");
        EXPECT_TRUE(pool.Despawn(*n));
    }
    EXPECT_EQ(pool.AvailableFor(templ), 3u);
    std::set<Node*> second;
    for (int i = 0; i < 3; ++i)
        second.insert(&pool.Spawn(templ, list));
    EXPECT_EQ(first, second);
    EXPECT_EQ(pool.CreatedCount(), 3u);
    // A fourth needs a new copy; a node from elsewhere is refused.
    pool.Spawn(templ, list);
    EXPECT_EQ(pool.CreatedCount(), 4u);
    // The capture has to exist before the refused Despawn, or the warning it logs would be missed.
    LogCapture log;
    EXPECT_FALSE(pool.Despawn(templ));
    EXPECT_TRUE(log.Contains("was not taken from this pool", LogLevel::Warning));
}

// References inside the copied tree are redirected: targetGraphic pointed at the template's Image
// and must point at the copy's own after Clone. Listeners are left behind, since a lambda like
// this one captures state of the code that added it.
TEST_F(UiTest, CopiesPointAtTheirOwnParts) {
    Node& templ = Root().CreateChild("button");
    auto& img = templ.AddWidget<Image>();
    auto& button = templ.AddWidget<Button>();
    button.targetGraphic = &img;
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    auto copy = templ.Clone();
    auto* cb = copy->GetWidget<Button>();
    EXPECT_EQ(cb->targetGraphic, copy->GetWidget<Image>());
    EXPECT_EQ(cb->onClick.ListenerCount(), 0u); // handlers belong to whoever added them
}

// Three 600-wide pages in a 600-wide viewport.
class PagedTest : public UiTest {
protected:
    Node& view = Root().CreateChild("carousel");
    PagedScrollView* paged = nullptr;
    std::vector<int> reported;

    // The viewport and content are assigned before the first AddPage. The listener comes after the
    // pages, so reported holds nothing from filling the view, and the immediate jump to page 0
    // gives each test a settled start.
    void SetUp() override {
        view.Place({0, 0}, {60, 100}, {600, 300});
        paged = &view.AddWidget<PagedScrollView>();
        Node& viewport = view.CreateChild("viewport");
        viewport.StretchToParent();
        viewport.AddWidget<RectMask>();
        Node& content = viewport.CreateChild("content");
        paged->viewport = &viewport;
        paged->content = &content;
        for (int i = 0; i < 3; ++i) {
            auto page = Node::Create("page" + std::to_string(i));
            page->AddWidget<Image>(Colour(0.2f * float(i), 0.5f, 0.5f));
            paged->AddPage(std::move(page));
        }
        paged->onPageChanged.AddListener([this](int p) { reported.push_back(p); });
        paged->GoToPage(0, true);
        canvas->EnsureLayout();
    }
    // One frame runs per move, so steps sets the speed: 200 units in 100 steps is 2 units a frame,
    // 70 units in 2 steps is 35. The last move lands on toX before the release, and the 60 frames
    // after it leave time for the snap. With steps at 0 there would be no move at all.
    void Drag(float fromX, float toX, int steps) {
        canvas->PointerDownAt({fromX, 250});
        for (int i = 1; i <= steps; ++i) {
            canvas->PointerMoveAt({fromX + (toX - fromX) * float(i) / float(steps), 250});
            Frames(1);
        }
        canvas->PointerUpAt({toX, 250});
        Frames(60);
    }
};

TEST_F(PagedTest, PagesAreViewportWideAndADragSnapsToTheNearestPage) {
    EXPECT_EQ(paged->PageCount(), 3);
    EXPECT_FLOAT_EQ(paged->Page(1)->WorldRect().x, 660);
    EXPECT_FLOAT_EQ(paged->Page(1)->WorldRect().width, 600);

    Drag(500, 300, 100); // slowly, a third of a page: back to page 0
    EXPECT_EQ(paged->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(paged->content->AnchoredPosition().x, 0);

    Drag(600, 200, 100); // two thirds of a page: page 1, exactly aligned
    EXPECT_EQ(paged->CurrentPage(), 1);
    EXPECT_FLOAT_EQ(paged->content->AnchoredPosition().x, -600);
    EXPECT_FLOAT_EQ(paged->Page(1)->WorldRect().x, 60);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 1);

    // 70 units is under an eighth of a page, so distance alone would fall back to page 1; the
    // speed of 35 units a frame decides for page 2.
    Drag(400, 330, 2); // a short quick swipe still turns the page
    EXPECT_EQ(paged->CurrentPage(), 2);

    // The content starts at -1200 and is dragged 400 to the right, to -800, which is nearer to
    // -600 than to -1200.
    Drag(100, 500, 100); // past the first page from the last: stops at page 1
    EXPECT_EQ(paged->CurrentPage(), 1);
}

TEST_F(PagedTest, GoToPageClampsAndRemovingAllPagesReportsNone) {
    paged->GoToPage(7);
    Frames(30);
    EXPECT_EQ(paged->CurrentPage(), 2);
    paged->RemoveAllPages();
    EXPECT_EQ(paged->PageCount(), 0);
    EXPECT_EQ(paged->CurrentPage(), -1);
    EXPECT_EQ(reported.back(), -1);
}

// Walks the enum by number, which relies on values without gaps and on InOutBack being the last; a
// curve added after it would go untested.
TEST(Easing, EndsAreExactAndShapesAreRight) {
    for (int e = 0; e <= int(Ease::InOutBack); ++e) {
        EXPECT_EQ(Evaluate(Ease(e), 0), 0) << e;
        EXPECT_EQ(Evaluate(Ease(e), 1), 1) << e;
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InCubic, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.5f), 0.5f);
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);  // pulls back first
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1); // overshoots
}

// Advance returns false while time is left and true on the step that reaches the duration, by
// which point the setter has the end value and onComplete has run. The end is compared exactly,
// though from + (to - from) in float can miss a value such as 0.1 by a rounding step.
TEST(TweenTest, ReachesTheEndValueExactlyAtItsDuration) {
    Colour got;
    Colour from(1, 0, 0, 0), to(0.1f, 0.7f, 0.3f, 1);
    Tween t = Tweens::ColorTo(from, to, 0.5, Ease::InOutQuad, [&](const Colour& c) { got = c; });
    bool completed = false;
    t.onComplete = [&] { completed = true; };
    for (int i = 0; i < 29; ++i)
        EXPECT_FALSE(t.Advance(1 / 60.0));
    EXPECT_NE(got, to);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(t.Advance(1 / 60.0)); // 30 frames of 1/60 s = 0.5 s
    EXPECT_EQ(got, to);
    EXPECT_TRUE(completed);
}

class AnimationTest : public UiTest {
protected:
    Node& page = Root().CreateChild("page");
    UIElement* element = nullptr;
    Node& buttonNode = Root().CreateChild("nav");
    UIButton* button = nullptr;
    int clicks = 0;

    void SetUp() override {
        page.StretchToParent();
        page.AddWidget<Image>(Colour(1, 1, 1));
        element = &page.AddWidget<UIElement>("Pages", "Forum");
        element->showAnimation = {UIAnimKind::Fade, 0.5f, Ease::Linear};
        element->hideAnimation = {UIAnimKind::Fade, 0.5f, Ease::Linear};
        element->Hide(true);
        buttonNode.Place({0, 0}, {0, 0}, {100, 100});
        buttonNode.AddWidget<Image>();
        button = &buttonNode.AddWidget<UIButton>();
        button->onClick.AddListener([this] { ++clicks; });
    }
};

TEST_F(AnimationTest, FadeReachesFullAlphaExactlyAtItsDuration) {
    EXPECT_FALSE(page.ActiveSelf());
    EXPECT_TRUE(UIElement::ShowElement("Pages", "Forum"));
    EXPECT_TRUE(page.ActiveSelf());
    // The fixture adds no CanvasGroup, so the fade must have supplied one. Its alpha is already 0
    // before the first frame, so the page can't flash up at full strength.
    auto* group = page.GetWidget<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 0);
    Frames(15);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4);
    Frames(14);
    EXPECT_LT(group->alpha, 1);
    EXPECT_TRUE(element->IsAnimating());
    Frames(1);
    EXPECT_EQ(group->alpha, 1);
    EXPECT_FALSE(element->IsAnimating());
    EXPECT_TRUE(element->IsVisible());

    int hidden = 0;
    element->onHideFinished.AddListener([&] { ++hidden; });
    element->Hide();
    // IsVisible turns false as soon as Hide is called, while the node stays active until the fade
    // ends on frame 30; that same frame switches it off and fires onHideFinished.
    EXPECT_FALSE(element->IsVisible());
    Frames(29);
    EXPECT_TRUE(page.ActiveSelf());
    EXPECT_EQ(hidden, 0);
    Frames(1);
    EXPECT_FALSE(page.ActiveSelf());
    EXPECT_EQ(hidden, 1);
}

// The first click is counted and also starts the fade, which locks buttons until frame 30. The
// click in between is lost, not queued, so the final count is 2 and not 3.
TEST_F(AnimationTest, ButtonsAreLockedWhileAnAnimationRuns) {
    button->showTargets = {{"Pages", "Forum"}};
    canvas->ClickAt({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(UIAnimation::ButtonsLocked());
    canvas->ClickAt({50, 50}); // dropped: the page is still fading in
    EXPECT_EQ(clicks, 1);
    Frames(30);
    EXPECT_FALSE(UIAnimation::ButtonsLocked());
    canvas->ClickAt({50, 50});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(UIElement::ShowElement("Pages", "Nothing"), false);
}

// An element off screen never ticks: its animation must not wait for frames that never come,
// nor hold the button lock (a menu shown on a hidden page once locked every button).
TEST_F(AnimationTest, AnimationOffScreenCompletesAndNeverHoldsTheLock) {
    Node& holder = Root().CreateChild("holder");
    holder.StretchToParent();
    Node& panel = holder.CreateChild("panel");
    panel.StretchToParent();
    auto& menu = panel.AddWidget<UIElement>("Menus", "Replies");
    menu.showAnimation = {UIAnimKind::SlideFromBottom, 0.5f, Ease::Linear};
    menu.hideAnimation = {UIAnimKind::SlideFromBottom, 0.5f, Ease::Linear};
    int shown = 0, hidden = 0;
    menu.onShowFinished.AddListener([&] { ++shown; });
    menu.onHideFinished.AddListener([&] { ++hidden; });
    menu.Hide(true);
    hidden = 0;

    struct Case {
        const char* name;
        bool show;
        bool hideHolderFirst; // off screen before the animation starts, else half-way
    } cases[] = {
        {"show under a hidden parent", true, true},
        {"hide under a hidden parent", false, true},
        {"parent hidden while showing", true, false},
        {"parent hidden while hiding", false, false},
    };
    for (const Case& c : cases) {
        holder.SetActive(true);
        // Puts the menu in the opposite state first, at once and with holder active, so the call
        // under test has a real change to make. The counters are cleared afterwards to drop
        // anything this step reported.
        c.show ? menu.Hide(true) : menu.Show(true);
        shown = hidden = 0;
        if (c.hideHolderFirst)
            holder.SetActive(false);
        c.show ? menu.Show() : menu.Hide();
        if (!c.hideHolderFirst) {
            // 5 of the 30 frames leave the slide part-way with the lock held. Hiding holder must
            // then finish the animation within that call, as no frame runs before the checks.
            Frames(5);
            EXPECT_TRUE(UIAnimation::ButtonsLocked()) << c.name;
            holder.SetActive(false);
        }
        EXPECT_FALSE(UIAnimation::ButtonsLocked()) << c.name;
        EXPECT_FALSE(menu.IsAnimating()) << c.name;
        EXPECT_EQ(shown, c.show ? 1 : 0) << c.name;
        EXPECT_EQ(hidden, c.show ? 0 : 1) << c.name;
        EXPECT_EQ(panel.ActiveSelf(), c.show) << c.name;
        canvas->ClickAt({50, 50});
        EXPECT_EQ(clicks, 1) << c.name << ": the button responds";
        clicks = 0;
    }
    holder.SetActive(true);
    menu.Show(true);
    EXPECT_FLOAT_EQ(panel.WorldRect().y, 0) << "back at rest after the jump to the end";
}

// 0.2 s is 12 frames, and the page starts one canvas width, 720, to the right. After the slide
// out, the immediate Show must bring x back to 0, not leave the page where the slide ended.
TEST_F(AnimationTest, SlideComesInFromTheEdgeAndReturnsToRest) {
    element->showAnimation = {UIAnimKind::SlideFromRight, 0.2f, Ease::OutCubic};
    element->hideAnimation = {UIAnimKind::SlideFromRight, 0.2f, Ease::InCubic};
    element->Show();
    EXPECT_FLOAT_EQ(page.WorldRect().x, 720);
    Frames(12);
    EXPECT_FLOAT_EQ(page.WorldRect().x, 0);
    element->Hide();
    Frames(12);
    EXPECT_FALSE(page.ActiveSelf());
    element->Show(true);
    EXPECT_FLOAT_EQ(page.WorldRect().x, 0);
}

} // namespace plat::ui::test
