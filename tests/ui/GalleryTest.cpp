#include "UiFixture.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "platform/ui/gallery/Gallery.h"

namespace plat::ui::test {

// The gallery headless: it lays out, its parts are where they belong, and it responds.
TEST_F(UiTest, GalleryLaysOutAndItsControlsRespond) {
    canvas->SetScreenSize(plat::Vec2{405, 720});
    Gallery g = BuildGallery(*canvas);
    Frames(2);
    Rect view = g.scroll->ViewBounds();
    Rect ok = g.okButton->WorldRect();
    EXPECT_TRUE(view.Contains(ok.Min()) && view.Contains(ok.Max()));
    EXPECT_FLOAT_EQ(ok.width, 300);
    EXPECT_GT(g.scroll->content->Size().y, 2 * view.height); // a page that scrolls
    EXPECT_EQ(g.carousel->PageCount(), 3);
    EXPECT_FLOAT_EQ(g.carousel->Page(0)->Size().x, g.carousel->ViewNode().Size().x);

    HeadlessRenderer r(plat::Vec2{405, 720});
    r.BeginFrame(plat::Colour{});
    canvas->Draw(r);
    bool greeted = false;
    for (const auto& c : *r.RecordedCommands())
        greeted = greeted || (c.kind == DrawCommand::Kind::Text && c.text == "你好，世界 Hello");
    EXPECT_TRUE(greeted);

    // The fade button at the bottom of the page fades the panel out.
    g.scroll->SetVerticalNormalizedPosition(0);
    Node* fade = g.page->FindDeep("Fade Button");
    ASSERT_NE(fade, nullptr);
    canvas->ClickAt(fade->WorldRect().Center());
    EXPECT_FALSE(g.fadePanel->IsVisible());
    Frames(30);
    EXPECT_FALSE(g.fadePanel->GetNode().ActiveSelf());
}

} // namespace plat::ui::test
