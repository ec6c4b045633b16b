// The crop view: a known picture framed by a known drag and zoom gives known pixels at the
// requested size. The picture is 200x100, red on its left half and blue on its right half.
#include "NativeFixture.h"

#include "phone/native/CropFrame.h"
#include "phone/native/CropViewCtrler.h"
#include "platform/ui/UIAnimation.h"

#include <cmath>
#include <optional>

namespace ghostline::nativetest {
namespace {

plat::Image Halves() {
    plat::Image img = plat::Image::Filled(200, 100, 255, 0, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) {
            uint8_t* p = img.Pixel(x, y);
            p[0] = 0;
            p[2] = 255;
        }
    return img;
}

bool IsRed(const uint8_t* p) {
    return p[0] > 200 && p[2] < 50 && p[3] == 255;
}
bool IsBlue(const uint8_t* p) {
    return p[2] > 200 && p[0] < 50 && p[3] == 255;
}

class CropViewTest : public NativeTest {
protected:
    CropViewCtrler& crop() { return *host->crop; }
    plat::ui::Vec2 FrameCentre() {
        Layout();
        return crop().framed->WorldRect().Center();
    }
    void Drag(plat::ui::Vec2 by) {
        plat::ui::Vec2 from = FrameCentre();
        plat::ui::Canvas& c = *host->canvas;
        c.PointerDownAt(from);
        // Past the drag threshold first, then the rest: the whole move is the drag.
        c.PointerMoveAt(from + by * 0.5f);
        c.PointerMoveAt(from + by);
        c.PointerUpAt(from + by);
    }
    void Wheel(float steps) {
        plat::Vec2 screen = host->canvas->CanvasToScreen(FrameCentre());
        host->canvas->Wheel(screen, {0, steps});
    }
    std::optional<plat::Image> Finish() {
        Tap(crop().doneButton->GetNode());
        EXPECT_TRUE(answered);
        return result;
    }
    void Open(const CropSettings& settings) {
        answered = false;
        Services().CropImage(Halves(), settings, [this](std::optional<plat::Image> image) {
            answered = true;
            result = std::move(image);
        });
        ASSERT_TRUE(crop().IsOpen());
    }
    CropSettings Square() {
        CropSettings s;
        s.aspectRatio = 1;
        s.resultWidth = s.resultHeight = 100;
        return s;
    }
    bool answered = false;
    std::optional<plat::Image> result;
};

TEST_F(CropViewTest, UntouchedTheSquareFrameTakesTheMiddleOfThePicture) {
    Open(Square());
    std::optional<plat::Image> out = Finish();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 100);
    EXPECT_EQ(out->height, 100);
    EXPECT_TRUE(IsRed(out->Pixel(10, 50)));
    EXPECT_TRUE(IsRed(out->Pixel(48, 10)));
    EXPECT_TRUE(IsBlue(out->Pixel(52, 90)));
    EXPECT_TRUE(IsBlue(out->Pixel(90, 50)));
    EXPECT_FALSE(crop().IsOpen());
}

TEST_F(CropViewTest, DraggingMovesThePictureUnderTheFrameAndStopsAtItsEdge) {
    Open(Square());
    float frame = crop().Frame()->FrameSize().x; // 100 picture pixels across
    // Half a frame to the right: the frame now sees the picture's left 100 pixels, all red.
    Drag({frame / 2, 0});
    plat::Rect src = crop().Frame()->SourceRect();
    EXPECT_NEAR(src.x, 0, 0.5);
    std::optional<plat::Image> out = Finish();
    ASSERT_TRUE(out);
    for (int x : {0, 50, 99})
        EXPECT_TRUE(IsRed(out->Pixel(x, 50))) << x;

    // Far to the left: the frame stops at the picture's right edge, all blue, no gap.
    Open(Square());
    Drag({-10 * frame, 0});
    Drag({0, 3 * frame}); // no room up or down: the picture is as high as the frame
    EXPECT_NEAR(crop().Frame()->SourceRect().x, 100, 0.5);
    EXPECT_NEAR(crop().Frame()->SourceRect().y, 0, 0.01);
    out = Finish();
    ASSERT_TRUE(out);
    for (int x : {0, 50, 99})
        EXPECT_TRUE(IsBlue(out->Pixel(x, 50))) << x;
}

TEST_F(CropViewTest, TheWheelZoomsAboutTheFrameAndTheResultKeepsItsSize) {
    Open(Square());
    Wheel(8); // 1.1^8 = 2.14 times: the frame sees 46.7 pixels around the middle
    plat::Rect src = crop().Frame()->SourceRect();
    EXPECT_NEAR(src.w, 100 / std::pow(1.1, 8), 0.1);
    EXPECT_NEAR(src.x + src.w / 2, 100, 0.1);
    // Then a whole frame to the right: the frame sees pixels 30..77, all red.
    Drag({crop().Frame()->FrameSize().x, 0});
    EXPECT_NEAR(crop().Frame()->SourceRect().x, 100 - 1.5 * src.w, 0.1);
    std::optional<plat::Image> out = Finish();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 100);
    EXPECT_EQ(out->height, 100);
    for (int x : {0, 50, 99})
        EXPECT_TRUE(IsRed(out->Pixel(x, 50))) << x;

    // Zooming out stops where the picture still covers the frame.
    Open(Square());
    Wheel(-20);
    EXPECT_NEAR(crop().Frame()->SourceRect().h, 100, 0.01);
}

TEST_F(CropViewTest, APinchZoomsAboutTheFingers) {
    Open(Square());
    plat::ui::Canvas& c = *host->canvas;
    plat::ui::Vec2 mid = FrameCentre();
    plat::ui::Vec2 a = mid - plat::ui::Vec2{50, 0}, b = mid + plat::ui::Vec2{50, 0};
    c.PointerDownAt(a, 0);
    c.PointerDownAt(b, 1);
    // The second finger moves out: the fingers end twice as far apart, about their midpoint.
    c.PointerMoveAt(b + plat::ui::Vec2{20, 0}, 1);
    c.PointerMoveAt(b + plat::ui::Vec2{100, 0}, 1);
    c.PointerUpAt(b + plat::ui::Vec2{100, 0}, 1);
    c.PointerUpAt(a, 0);
    const CropFrame& f = *crop().Frame();
    EXPECT_NEAR(f.Zoom() / f.MinZoom(), 2.0, 0.02);
    EXPECT_NEAR(f.SourceRect().w, 50, 0.5);
}

TEST_F(CropViewTest, AnOvalWithATransparentBackgroundClearsTheCorners) {
    CropSettings s = Square();
    s.oval = true;
    s.transparentBackground = true;
    Open(s);
    EXPECT_TRUE(crop().ovalMask->ActiveSelf());
    std::optional<plat::Image> out = Finish();
    ASSERT_TRUE(out);
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {8, 8}})
        EXPECT_EQ(out->Pixel(x, y)[3], 0) << x << "," << y;
    EXPECT_TRUE(IsRed(out->Pixel(2, 50))) << "the ellipse touches the sides";
    EXPECT_TRUE(IsBlue(out->Pixel(75, 75)));
}

TEST_F(CropViewTest, CancelAnswersNothing) {
    Open(Square());
    Tap(crop().parts.cancel->GetNode());
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(crop().IsOpen());
}

TEST(CropFrame, TheFrameFollowsTheSettings) {
    struct Case {
        const char* what;
        double aspect, margin;
        int resultW, resultH;
        plat::Rect source; // picture pixels of the 200x100 picture under the frame at first
        int outW, outH;
    };
    const Case cases[] = {
        {"square", 1, 0, 0, 0, {50, 0, 100, 100}, 100, 100},
        {"free: the picture's own shape", 0, 0, 0, 0, {0, 0, 200, 100}, 200, 100},
        {"wide 4:1", 4, 0, 0, 0, {0, 25, 200, 50}, 200, 50},
        {"square with 10% margins", 1, 0.1, 0, 0, {60, 10, 80, 80}, 80, 80},
        {"free, result size given", 0, 0, 64, 32, {0, 0, 200, 100}, 64, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CropSettings s;
        s.aspectRatio = c.aspect;
        s.initialMargin = c.margin;
        s.resultWidth = c.resultW;
        s.resultHeight = c.resultH;
        CropFrame f(200, 100, {600, 900}, s);
        plat::Rect r = f.SourceRect();
        EXPECT_NEAR(r.x, c.source.x, 0.01);
        EXPECT_NEAR(r.y, c.source.y, 0.01);
        EXPECT_NEAR(r.w, c.source.w, 0.01);
        EXPECT_NEAR(r.h, c.source.h, 0.01);
        plat::Image out = f.Result(Halves());
        EXPECT_EQ(out.width, c.outW);
        EXPECT_EQ(out.height, c.outH);
    }
}

} // namespace
} // namespace ghostline::nativetest
