#include "UiFixture.h"

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"

namespace plat::ui::test {

// A bubble list: a vertical group that sizes itself to its children, each child a text that
// sizes its height to its wrapped lines.
class LayoutGroupTest : public UiTest {
protected:
    Node& list = Root().CreateChild("list");
    VerticalLayoutGroup* group = nullptr;

    void SetUp() override {
        list.SetAnchors({0, 1}, {1, 1});
        list.SetPivot({.5f, 1});
        list.SetSizeDelta({0, 0});
        group = &list.AddWidget<VerticalLayoutGroup>();
        group->padding = {10, 10, 20, 20};
        group->spacing = 8;
        group->childForceExpandHeight = false;
        list.AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
    }
    Text& AddText(const std::string& s) {
        Node& n = list.CreateChild("t");
        return n.AddWidget<Text>(s, 40);
    }
};

TEST_F(LayoutGroupTest, AGrowingTextPushesItsSiblingsDownAndGrowsTheList) {
    Text& first = AddText("你好");
    Text& middle = AddText("Hello");
    Text& last = AddText("世界");
    canvas->EnsureLayout();
    float lineH = middle.GetNode().Size().y;
    ASSERT_GT(lineH, 0);
    float lastTop = last.GetNode().WorldRect().YMax();
    float listH = list.Size().y;
    EXPECT_FLOAT_EQ(listH, 20 + 3 * lineH + 2 * 8 + 20);
    // Children stack from the top padding down, spaced, full inner width.
    EXPECT_FLOAT_EQ(first.GetNode().WorldRect().YMax(), 1280 - 20);
    EXPECT_FLOAT_EQ(middle.GetNode().WorldRect().YMax(), 1280 - 20 - lineH - 8);
    EXPECT_FLOAT_EQ(first.GetNode().WorldRect().width, 700);

    // Enough text to wrap onto several lines of the 700-wide column.
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "你好，世界 Hello ";
    middle.SetText(longText);
    canvas->EnsureLayout();
    float grown = middle.GetNode().Size().y - lineH;
    EXPECT_GT(grown, 2 * lineH);
    EXPECT_FLOAT_EQ(last.GetNode().WorldRect().YMax(), lastTop - grown);
    EXPECT_FLOAT_EQ(list.Size().y, listH + grown);
}

TEST_F(LayoutGroupTest, InactiveAndIgnoredChildrenTakeNoSpace) {
    Text& a = AddText("a");
    Text& hidden = AddText("hidden");
    Text& ignored = AddText("ignored");
    Text& b = AddText("b");
    hidden.GetNode().SetActive(false);
    ignored.GetNode().AddWidget<LayoutElement>().SetIgnoreLayout(true);
    canvas->EnsureLayout();
    float h = a.GetNode().Size().y;
    EXPECT_FLOAT_EQ(b.GetNode().WorldRect().YMax(), a.GetNode().WorldRect().y - 8);
    EXPECT_FLOAT_EQ(list.Size().y, 20 + 2 * h + 8 + 20);
}

TEST_F(UiTest, HorizontalGroupAlignsAndSharesSurplusByFlexibleSize) {
    Node& row = Root().CreateChild("row");
    row.Place({0, 0}, {0, 0}, {600, 100});
    auto& g = row.AddWidget<HorizontalLayoutGroup>();
    g.childForceExpandWidth = false;
    g.childControlHeight = false;
    g.childForceExpandHeight = false;
    g.childAlignment = TextAnchor::MiddleRight;
    Node& fixed = row.CreateChild("fixed");
    fixed.AddWidget<LayoutElement>().SetPreferredWidth(100);
    fixed.SetSizeDelta({0, 40});
    canvas->EnsureLayout();
    // No flexible child: the block sits at the right, vertically centred.
    EXPECT_EQ(fixed.WorldRect(), (Rect{500, 30, 100, 40}));

    Node& flex = row.CreateChild("flex");
    auto& le = flex.AddWidget<LayoutElement>();
    le.SetPreferredWidth(50);
    le.SetFlexibleWidth(1);
    canvas->EnsureLayout();
    // The flexible child takes the 450 left over besides its preferred 50.
    EXPECT_FLOAT_EQ(fixed.WorldRect().x, 0);
    EXPECT_FLOAT_EQ(flex.WorldRect().x, 100);
    EXPECT_FLOAT_EQ(flex.WorldRect().width, 500);
}

} // namespace plat::ui::test
