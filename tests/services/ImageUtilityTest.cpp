#include "services/ImageUtility.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ghostline;

namespace {

using Rgba = std::array<uint8_t, 4>;

// Pixels addressed as the rules count them: x from the left, y from the bottom.
Rgba Get(const plat::Image& img, int x, int y) {
    const uint8_t* p = img.Pixel(x, img.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
}
void Set(plat::Image& img, int x, int y, Rgba c) {
    std::memcpy(img.Pixel(x, img.height - 1 - y), c.data(), 4);
}
// A distinct opaque colour for each source pixel.
Rgba Code(int x, int y) {
    return {uint8_t(100 + x), uint8_t(150 + y), 77, 255};
}
plat::Image Coded(int w, int h) {
    plat::Image img = plat::Image::Filled(w, h, 0, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Set(img, x, y, Code(x, y));
    return img;
}

constexpr Rgba kClear = {0, 0, 0, 0};
constexpr Rgba kWindow = {10, 10, 9, 255}; // opaque, sum 29
constexpr Rgba kBright = {200, 200, 200, 255};

// Expected pixels: a source position, or a colour.
struct Want {
    int x, y;
    bool fromSource;
    int sx, sy;
    Rgba colour;
};

void ExpectPixels(const plat::Image& out, const std::vector<Want>& wants) {
    for (const Want& w : wants) {
        Rgba expected = w.fromSource ? Code(w.sx, w.sy) : w.colour;
        EXPECT_EQ(Get(out, w.x, w.y), expected) << "pixel (" << w.x << "," << w.y << ")";
    }
}

} // namespace

TEST(ImageUtility, RotatingByZeroIsAnIdenticalCopy) {
    plat::Image src = Coded(5, 3);
    plat::Image out = ImageUtility::RotateTexture(src, 0);
    EXPECT_EQ(out.width, 5);
    EXPECT_EQ(out.height, 3);
    EXPECT_EQ(out.rgba, src.rgba);
}

TEST(ImageUtility, RotationFollowsTheSourceRules) {
    // Worked out from: dx = x - w/2, dy = y - h/2, source row = trunc(c*dy - s*dx + h/2),
    // source column = trunc(s*dy + c*dx + w/2).
    struct Case {
        const char* name;
        int w, h;
        float angle;
        std::vector<Want> wants;
    } cases[] = {
        // 4x2 by -90 (s = -1, c = 0): row = x - 1, column = 3 - y.
        {"-90 on 4x2",
         4,
         2,
         -90,
         {{0, 0, false, 0, 0, kClear},
          {1, 0, true, 3, 0, {}},
          {2, 0, true, 3, 1, {}},
          {3, 0, false, 0, 0, kClear},
          {0, 1, false, 0, 0, kClear},
          {1, 1, true, 2, 0, {}},
          {2, 1, true, 2, 1, {}},
          {3, 1, false, 0, 0, kClear}}},
        // 3x3 by 90 (s = 1, c = 0): row = 2 - x, column = y; nothing leaves the canvas.
        {"90 on 3x3",
         3,
         3,
         90,
         {{0, 0, true, 0, 2, {}},
          {1, 0, true, 0, 1, {}},
          {2, 0, true, 0, 0, {}},
          {0, 1, true, 1, 2, {}},
          {1, 1, true, 1, 1, {}},
          {2, 1, true, 1, 0, {}},
          {0, 2, true, 2, 2, {}},
          {1, 2, true, 2, 1, {}},
          {2, 2, true, 2, 0, {}}}},
        // 2x2 by 180 (s = 0, c = -1): row = 2 - y, column = 2 - x; the integer centre leaves
        // only one pixel on the canvas.
        {"180 on 2x2",
         2,
         2,
         180,
         {{0, 0, false, 0, 0, kClear},
          {1, 0, false, 0, 0, kClear},
          {0, 1, false, 0, 0, kClear},
          {1, 1, true, 1, 1, {}}}},
        // 3x3 by 45: s = c = 0.7071; truncation goes towards zero, so -0.414 reads column 0.
        {"45 on 3x3",
         3,
         3,
         45,
         {{0, 0, true, 0, 1, {}},
          {2, 2, true, 2, 1, {}},
          {1, 1, true, 1, 1, {}},
          {2, 0, true, 1, 0, {}},
          {0, 2, true, 1, 2, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Image out = ImageUtility::RotateTexture(Coded(c.w, c.h), c.angle);
        ASSERT_EQ(out.width, c.w);
        ASSERT_EQ(out.height, c.h);
        ExpectPixels(out, c.wants);
    }
}

TEST(ImageUtility, WindowPixelsAreOpaqueAndDark) {
    struct Case {
        Rgba p;
        bool window;
    } cases[] = {{{0, 0, 0, 255}, true},       {{10, 10, 9, 255}, true}, {{10, 10, 10, 255}, false},
                 {{0, 0, 0, 254}, false},      {{29, 0, 0, 255}, true},  {{0, 0, 30, 255}, false},
                 {{255, 255, 255, 255}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ImageUtility::IsWindowPixel(c.p.data()), c.window)
            << int(c.p[0]) << "," << int(c.p[1]) << "," << int(c.p[2]) << "," << int(c.p[3]);
}

TEST(ImageUtility, PatchWithTheRectanglesAspectIsFilledByWidth) {
    // Photo 4x2 and rectangle 4x2 at (0,1): the photo is used as it is, row y - 1.
    plat::Image photo = Coded(4, 2);
    plat::Image patch = plat::Image::Filled(4, 4, 200, 200, 200);
    for (int y = 1; y <= 2; ++y)
        for (int x = 0; x < 4; ++x)
            Set(patch, x, y, kWindow);
    Set(patch, 0, 3, kWindow);           // a window above the photo: keeps its own pixel
    Set(patch, 3, 0, kWindow);           // and one below it
    Set(patch, 2, 2, {10, 10, 10, 255}); // dark but no window: copied unchanged
    plat::Image out = ImageUtility::ApplyPatch(photo, patch, {0, 1, 4, 2});
    ASSERT_EQ(out.width, 4);
    ASSERT_EQ(out.height, 4);
    ExpectPixels(out, {{0, 1, true, 0, 0, {}},
                       {3, 1, true, 3, 0, {}},
                       {1, 2, true, 1, 1, {}},
                       {3, 2, true, 3, 1, {}},
                       {2, 2, false, 0, 0, {10, 10, 10, 255}},
                       {0, 3, false, 0, 0, kWindow},
                       {3, 0, false, 0, 0, kWindow},
                       {1, 3, false, 0, 0, kBright},
                       {0, 0, false, 0, 0, kBright}});
    EXPECT_EQ(Get(patch, 0, 1), kWindow); // the patch is left as it was
}

TEST(ImageUtility, AWiderPhotoIsCentredHorizontally) {
    // Photo 8x2 (q = 4) into a 4x2 rectangle (2): height fits, offset (8 - 4) / 2 = 2.
    plat::Image photo = Coded(8, 2);
    plat::Image patch = plat::Image::Filled(4, 2, 0, 0, 0);
    plat::Image out = ImageUtility::ApplyPatch(photo, patch, {0, 0, 4, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Get(out, x, y), Code(x + 2, y)) << x << "," << y;
}

TEST(ImageUtility, APortraitPhotoIsTurnedInsideItsOwnCanvas) {
    // Photo 2x4 turned by -90: row = x + 1, column = 3 - y; rows 0 and 1 leave the canvas
    // and come out transparent. The aspect (0.5) equals the rectangle's: used by width.
    plat::Image photo = Coded(2, 4);
    plat::Image patch = plat::Image::Filled(2, 4, 0, 0, 0);
    plat::Image out = ImageUtility::ApplyPatch(photo, patch, {0, 0, 2, 4});
    ExpectPixels(out, {{0, 0, false, 0, 0, kClear},
                       {1, 1, false, 0, 0, kClear},
                       {0, 2, true, 1, 1, {}},
                       {1, 2, true, 1, 2, {}},
                       {0, 3, true, 0, 1, {}},
                       {1, 3, true, 0, 2, {}}});
}

TEST(ImageUtility, ThePhotoIsScaledToTheRectangle) {
    plat::Image photo = plat::Image::Filled(2, 1, 250, 0, 0); // q = 2, as the rectangle
    plat::Image patch = plat::Image::Filled(6, 4, 5, 5, 5);   // all window
    plat::Image out = ImageUtility::ApplyPatch(photo, patch, {1, 1, 4, 2});
    EXPECT_EQ(photo.width, 4); // replaced by its scaled form
    EXPECT_EQ(photo.height, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
            Rgba want = inside ? Rgba{250, 0, 0, 255} : Rgba{5, 5, 5, 255};
            EXPECT_EQ(Get(out, x, y), want) << x << "," << y;
        }
}

TEST(ImageUtility, APatchWithoutWindowsComesBackAsACopy) {
    plat::Image photo = Coded(4, 3);
    plat::Image patch = Coded(5, 5); // bright, opaque: no window pixel
    plat::Image out = ImageUtility::ApplyPatch(photo, patch, {0, 0, 5, 5});
    EXPECT_EQ(out.rgba, patch.rgba);
    // Degenerate input leaves the patch as it is too.
    plat::Image empty;
    EXPECT_EQ(ImageUtility::ApplyPatch(empty, patch, {0, 0, 5, 5}).rgba, patch.rgba);
    EXPECT_EQ(ImageUtility::ApplyPatch(photo, patch, {0, 0, 0, 5}).rgba, patch.rgba);
}
