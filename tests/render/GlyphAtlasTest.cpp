/*
 * Runs GlyphAtlas with real glyphs against pages kept in ordinary memory, so that placement, page
 * growth and restarting can be inspected without a GPU. FakePages supplies the callbacks through
 * which the atlas creates, fills and destroys pages, and the tests compare the pictures with what
 * Find returned and with the atlas's counters. The callbacks hold a pointer to their FakePages, so
 * it must be declared before the atlas and outlive it.
 */
#include "platform/render/text/GlyphAtlas.h"
#include "platform/render/text/TextEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

using plat::GlyphAtlas;
using plat::TextureId;

// Pages as plain pictures, so the test can see what was uploaded where.
struct FakePages {
    // Ids rise from 1 and are not reused, so the map's order is the order of creation: begin() is
    // the oldest page still alive and rbegin() the newest.
    std::map<uint32_t, plat::Image> pages;
    uint32_t next = 1;
    int destroyed = 0;

    GlyphAtlas::Backend Backend() {
        GlyphAtlas::Backend b;
        b.createPage = [this](int size) {
            plat::Image img;
            img.width = img.height = size;
            // Alpha 0 in a new page stands for a free pixel, which the overlap check in upload
            // relies on.
            img.rgba.assign(size_t(size) * size * 4, 0);
            pages[next] = img;
            return TextureId{next++};
        };
        b.upload = [this](TextureId page, int x, int y, const plat::Image& px) {
            plat::Image& dst = pages.at(page.value);
            for (int j = 0; j < px.height; ++j)
                for (int i = 0; i < px.width; ++i) {
                    uint8_t* d = dst.Pixel(x + i, y + j);
                    ASSERT_EQ(d[3], 0) << "glyphs overlap in the atlas";
                    std::copy(px.Pixel(i, j), px.Pixel(i, j) + 4, d);
                    // Without this, the transparent pixels inside a glyph's box would still look
                    // free and an overlap there would go unnoticed. An alpha of 0 becomes 1, while
                    // 200 stays 200.
                    d[3] = std::max<uint8_t>(d[3], 1); // mark the cell as taken
                }
        };
        b.destroyPage = [this](TextureId page) {
            pages.erase(page.value);
            ++destroyed;
        };
        return b;
    }
};

std::shared_ptr<plat::FontSet> RealFont() {
    return plat::TextEngine::Shared().Fonts();
}

TEST(GlyphAtlas, RasterisesEachGlyphOnceAndPacksWithoutOverlap) {
    auto fonts = RealFont();
    // A fallback set yields no bitmaps, so without a real font the lookups below would fail for a
    // reason that has nothing to do with packing.
    ASSERT_FALSE(fonts->IsFallback());
    FakePages fake;
    GlyphAtlas atlas(fake.Backend(), 256, 4);
    plat::FontKey key{32, false, false};
    const std::u32string text = U"線索在圖書館三樓的架上ABCxyz"; // all distinct;
    for (char32_t c : text)
        ASSERT_TRUE(atlas.Find(fonts, key, c)) << uint32_t(c);
    EXPECT_EQ(atlas.Rasterised(), text.size());
    auto again = atlas.Find(fonts, key, U'線');
    // The count has not moved, so the second lookup was answered from the atlas without
    // rasterising again.
    EXPECT_EQ(atlas.Rasterised(), text.size());
    ASSERT_TRUE(again);
    EXPECT_GT(again->width, 10);
    EXPECT_GT(again->top, 10); // above the baseline
    EXPECT_FALSE(atlas.Find(fonts, key, U' ')) << "blanks have no pixels";
}

TEST(GlyphAtlas, StartsAgainWhenEveryPageIsFull) {
    auto fonts = RealFont();
    FakePages fake;
    GlyphAtlas atlas(fake.Backend(), 64, 1); // room for a handful of 24 px glyphs
    plat::FontKey key{24, false, false};
    char32_t c = U'一';
    // Stops at the first restart, so the last glyph looked up is the one that caused it, and the
    // count of 1 below depends on that. The limit of 40 ends the loop if no restart ever comes.
    for (int i = 0; i < 40 && atlas.Generation() == 0; ++i)
        atlas.Find(fonts, key, c++);
    EXPECT_EQ(atlas.Generation(), 1u);
    EXPECT_EQ(fake.destroyed, 1);
    EXPECT_EQ(atlas.PageCount(), 1u);
    EXPECT_EQ(atlas.GlyphCount(), 1u); // only the glyph that did not fit
}

TEST(GlyphAtlas, ASmallFirstPageIsFollowedByFullSizeOnes) {
    auto fonts = RealFont();
    plat::FontKey key{24, false, false};
    // Each glyph's texture coordinates land on the pixels uploaded for it, on either size.
    auto expectUvOnItsPixels = [](FakePages& fake, const plat::AtlasGlyph& g) {
        // Texture coordinates are fractions of the glyph's own page, so they are scaled by that
        // page's size and not by the atlas's full size. A glyph at x = 16 has uv.x 0.25 on a 64
        // pixel page but 0.0625 on one of 256. Rounding removes the float error.
        const plat::Image& page = fake.pages.at(g.page.value);
        const int x = int(std::lround(g.uv.x * page.width));
        const int y = int(std::lround(g.uv.y * page.height));
        EXPECT_EQ(int(std::lround(g.uv.w * page.width)), g.width);
        EXPECT_EQ(int(std::lround(g.uv.h * page.height)), g.height);
        ASSERT_LE(x + g.width, page.width);
        ASSERT_LE(y + g.height, page.height);
        // Upload raises alpha to at least 1 over the whole box, so even a corner without ink
        // passes if the coordinates are right.
        EXPECT_GT(page.Pixel(x, y)[3], 0) << "the glyph's first pixel is where its uv starts";
        EXPECT_GT(page.Pixel(x + g.width - 1, y + g.height - 1)[3], 0);
    };
    {
        FakePages fake;
        GlyphAtlas atlas(fake.Backend(), 256, 4, 64);
        std::vector<plat::AtlasGlyph> placed;
        // Ends as soon as a second page exists. The glyph that opened it is the last one
        // collected, so the checks below cover both page sizes.
        for (char32_t c = U'一'; atlas.PageCount() < 2; ++c)
            if (auto g = atlas.Find(fonts, key, c))
                placed.push_back(*g);
        ASSERT_EQ(fake.pages.size(), 2u);
        EXPECT_EQ(fake.pages.begin()->second.width, 64);
        EXPECT_EQ(fake.pages.rbegin()->second.width, 256);
        EXPECT_EQ(atlas.Generation(), 0u);
        // Run only after the second page is open, which shows that coordinates handed out for the
        // small page still hold.
        for (const plat::AtlasGlyph& g : placed)
            expectUvOnItsPixels(fake, g);
    }
    {
        // A first glyph larger than the small page opens the first page at full size.
        FakePages fake;
        GlyphAtlas atlas(fake.Backend(), 256, 4, 64);
        auto big = atlas.Find(fonts, plat::FontKey{96, false, false}, U'圖');
        ASSERT_TRUE(big);
        EXPECT_EQ(fake.pages.at(big->page.value).width, 256);
        expectUvOnItsPixels(fake, *big);
    }
}

TEST(GlyphAtlas, FallbackFontsHaveNoBitmaps) {
    FakePages fake;
    GlyphAtlas atlas(fake.Backend());
    EXPECT_FALSE(atlas.Find(plat::FontSet::Fallback(), plat::FontKey{20}, U'一'));
    // The refusal comes before any page is created, so a fallback font costs no texture.
    EXPECT_EQ(atlas.PageCount(), 0u);
}

} // namespace
