// The icons drawn in code: each colour of an icon has the same shape at its size, in that
// colour, and sizes are drawn apart.
#include "phone/theme/Icons.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ghostline::theme::Icon;
using ghostline::theme::IconTexture;

std::vector<uint8_t> Alpha(const plat::Image& image) {
    std::vector<uint8_t> alpha;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        alpha.push_back(image.rgba[i]);
    return alpha;
}

TEST(IconsTest, ColoursOfAnIconShareItsShapeAtEachSize) {
    const plat::Colour red{1, 0, 0, 1}, blue{0, 0, 1, 1}, faintBlue{0, 0, 1, 0.5f};
    for (Icon icon : {Icon::Messenger, Icon::Forum, Icon::Memories, Icon::Map, Icon::Settings,
                      Icon::Eye, Icon::Comment}) {
        SCOPED_TRACE(int(icon));
        // Held while read: the icons' cache keeps none alive.
        auto red96 = IconTexture(icon, red, 96), blue96 = IconTexture(icon, blue, 96),
             faint96 = IconTexture(icon, faintBlue, 96), blue64 = IconTexture(icon, blue, 64);
        const plat::Image &r96 = red96->PixelsForUpload(), &b96 = blue96->PixelsForUpload(),
                          &f96 = faint96->PixelsForUpload(), &b64 = blue64->PixelsForUpload();
        ASSERT_EQ(b64.width, 64);
        ASSERT_EQ(b96.width, 96);
        const std::vector<uint8_t> shape = Alpha(r96);
        EXPECT_EQ(Alpha(b96), shape);
        size_t inked = 0;
        for (size_t i = 0; i < shape.size(); ++i) {
            inked += shape[i] > 0;
            EXPECT_NEAR(f96.rgba[i * 4 + 3], shape[i] / 2.0, 1.0) << i;
        }
        EXPECT_GT(inked, shape.size() / 20);
        EXPECT_LT(inked, shape.size());
        const uint8_t* mid = b96.Pixel(48, 48);
        EXPECT_EQ(mid[2], 255);
        EXPECT_EQ(mid[0], 0);
        // The smaller size is drawn at its own size, not cut from the larger one.
        size_t inkedSmall = 0;
        for (uint8_t a : Alpha(b64))
            inkedSmall += a > 0;
        EXPECT_NEAR(double(inkedSmall) / (64 * 64), double(inked) / (96 * 96), 0.05);
    }
}

} // namespace
