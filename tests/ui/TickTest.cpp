#include "UiFixture.h"

#include <functional>
#include <utility>

namespace plat::ui::test {

namespace {

struct Counter : Widget {
    Counter() { RegisterTick(); }
    Counter(const Counter& other) : Widget(other) {}
    std::unique_ptr<Widget> Clone() const override { return CloneAs<Counter>(); }
    void Tick(float) override { ++ticks; }
    int ticks = 0;
};

} // namespace

// Every canvas walks the one list of ticking widgets: a widget ticks on the canvas at the top
// of its own tree, once a frame, while it is enabled and every node up to that top is active.
TEST_F(UiTest, AWidgetTicksOnItsOwnCanvasWhileItAndItsAncestorsAreActive) {
    Canvas other;
    Node& outer = Root().CreateChild("outer");
    Node& inner = outer.CreateChild("inner");
    Counter& counter = inner.AddWidget<Counter>();
    auto frame = [&] {
        canvas->Tick(1 / 60.f);
        other.Tick(1 / 60.f);
        return std::exchange(counter.ticks, 0);
    };
    EXPECT_EQ(frame(), 1);

    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"widget disabled", [&](bool off) { counter.SetEnabled(!off); }},
        {"its node inactive", [&](bool off) { inner.SetActive(!off); }},
        {"a parent inactive", [&](bool off) { outer.SetActive(!off); }},
        {"the canvas's root inactive", [&](bool off) { Root().SetActive(!off); }},
    };
    for (const Case& c : cases) {
        c.set(true);
        EXPECT_EQ(frame(), 0) << c.what;
        c.set(false);
        EXPECT_EQ(frame(), 1) << c.what;
    }

    outer.SetParent(&other.Root());
    EXPECT_EQ(frame(), 1); // now on the other canvas, still once a frame
    other.Tick(1 / 60.f);
    EXPECT_EQ(counter.ticks, 1);
    std::unique_ptr<Node> loose = outer.Detach();
    counter.ticks = 0;
    EXPECT_EQ(frame(), 0); // under no canvas
}

} // namespace plat::ui::test
