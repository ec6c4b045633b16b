/*
 * Checks the layout cache of the text engine: what counts as the same request, which entry goes
 * when the cache is full, and that a layout in use survives its entry. Each test builds its own
 * engine, so the counters in Stats() reflect just the calls made there.
 */
#include "platform/render/text/TextEngine.h"

#include <gtest/gtest.h>

namespace {

using plat::FontSet;
using plat::TextEngine;
using plat::TextStyle;

TEST(TextCache, SameTextStyleAndWidthAnswerTheSameLayoutWithoutLayingOutAgain) {
    TextEngine engine(FontSet::Fallback());
    TextStyle style;
    auto first = engine.Layout("同一段文字", style, 200);
    auto second = engine.Layout("同一段文字", style, 200);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(engine.Stats().layoutsComputed, 1u);
    EXPECT_EQ(engine.Stats().cacheHits, 1u);
}

TEST(TextCache, AnyChangeLaysOutAgain) {
    TextEngine engine(FontSet::Fallback());
    TextStyle base;
    auto original = engine.Layout("文字", base, 200);
    TextStyle italic = base;
    italic.italic = true;
    TextStyle coloured = base;
    coloured.colour = plat::Colour{1, 0, 0, 1};
    // Each call differs from the original in one respect; the last has the same characters and
    // differs by its bold span alone.
    std::shared_ptr<const plat::TextLayout> others[] = {
        engine.Layout("文字!", base, 200),
        engine.Layout("文字", base, 201),
        engine.Layout("文字", italic, 200),
        engine.Layout("文字", coloured, 200),
        engine.Layout(plat::RichText::Parse("<b>文字</b>"), base, 200),
    };
    for (const auto& other : others)
        EXPECT_NE(other.get(), original.get());
    // The original and the five variants.
    EXPECT_EQ(engine.Stats().layoutsComputed, 6u);
    EXPECT_EQ(engine.Stats().cacheHits, 0u);
}

TEST(TextCache, DropsTheLeastRecentlyUsedBeyondItsCapacity) {
    TextEngine engine(FontSet::Fallback());
    engine.SetCacheCapacity(2);
    TextStyle style;
    engine.Layout("a", style);
    engine.Layout("b", style);
    // Without this hit a would be the oldest entry, and c would push it out instead of b.
    engine.Layout("a", style); // a is now the most recent
    engine.Layout("c", style); // drops b
    EXPECT_EQ(engine.Stats().entries, 2u);
    uint64_t computed = engine.Stats().layoutsComputed;
    // Asked before b, because laying out b again pushes out one of the two entries.
    engine.Layout("a", style);
    EXPECT_EQ(engine.Stats().layoutsComputed, computed);
    engine.Layout("b", style);
    EXPECT_EQ(engine.Stats().layoutsComputed, computed + 1);
}

TEST(TextCache, ALayoutOutlivesItsCacheEntry) {
    TextEngine engine(FontSet::Fallback());
    // The returned shared pointer keeps the layout alive once the cache has let go of its own.
    auto kept = engine.Layout("保留", TextStyle{});
    engine.ClearCache();
    EXPECT_EQ(kept->glyphs.size(), 2u);
}

} // namespace
