// Textures painted on first use: their size is known before, they paint once for the first
// draw, and pixels set later replace the painter.
#include "platform/ui/Texture.h"

#include <gtest/gtest.h>

namespace {

TEST(PaintedTexture, PaintsOnceWhenItsPixelsAreFirstAskedForAndSetPixelsWins) {
    int paints = 0;
    auto texture = plat::ui::Texture::Painted(3, 2, [&paints] {
        ++paints;
        return plat::Image::Filled(3, 2, 10, 20, 30, 40);
    });
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(paints, 0);
    EXPECT_TRUE(texture->Pixels().Empty()) << "nothing held before it is first drawn";
    EXPECT_EQ(texture->PixelsForUpload().Pixel(2, 1)[2], 30);
    EXPECT_EQ(texture->PixelsForUpload().width, 3);
    EXPECT_EQ(paints, 1);

    auto replaced = plat::ui::Texture::Painted(3, 2, [&paints] {
        ++paints;
        return plat::Image::Filled(3, 2, 0, 0, 0, 0);
    });
    const uint64_t version = replaced->Version();
    replaced->SetPixels(plat::Image::Filled(5, 5, 1, 2, 3, 4));
    EXPECT_EQ(replaced->Width(), 5);
    EXPECT_EQ(replaced->Pixels().Pixel(4, 4)[3], 4);
    EXPECT_GT(replaced->Version(), version);
    EXPECT_EQ(paints, 1);
}

} // namespace
