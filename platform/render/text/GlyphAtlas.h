// Glyph bitmaps packed into texture pages, rasterised once per face and character. The atlas
// does not know the GPU: it asks its owner for pages and for uploads of regions, so it works
// (and is tested) with any renderer. When every page is full the atlas starts again empty;
// its owner must then draw what it has batched before new glyphs land (Generation changes).
#pragma once

#include "platform/render/RenderTypes.h"
#include "platform/render/text/FontSet.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace plat {

struct AtlasGlyph {
    TextureId page;
    Rect uv;       // in the page, 0..1
    int width = 0; // bitmap pixels
    int height = 0;
    int left = 0; // from the pen to the bitmap's left edge, pixels
    int top = 0;  // from the baseline up to the bitmap's top edge, pixels
};

class GlyphAtlas {
public:
    struct Backend {
        std::function<TextureId(int size)> createPage; // a size x size page, transparent
        // White RGBA pixels whose alpha is the glyph's coverage.
        std::function<void(TextureId page, int x, int y, const Image& pixels)> upload;
        std::function<void(TextureId page)> destroyPage;
    };

    // The first page may be smaller than the rest (firstPageSize, 0 for pageSize): a page's
    // storage is all taken when it is made, and a phone page's text needs a few hundred
    // glyphs where a long chat needs thousands.
    explicit GlyphAtlas(Backend backend, int pageSize = 1024, int maxPages = 8,
                        int firstPageSize = 0);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph's place in the atlas, rasterising it on first use; none for blanks and glyphs
    // without pixels.
    std::optional<AtlasGlyph> Find(const std::shared_ptr<FontSet>& fonts, const FontKey& key,
                                   char32_t codepoint);

    // A point of a fully covered white block on a page that exists (none while there is no
    // page, or no room): plain rectangles drawn from it share the text's texture, so a run of
    // rectangles and text is one draw and one texture state (software GL stores every change of
    // texture with the frame). Reserved once per generation; sampling the point gives white.
    std::optional<AtlasGlyph> Solid();

    // Room on a page that exists for a small picture of one colour: its alpha goes to the page
    // and the colour is drawn as the quad's, so icons and dots share the text's texture. None
    // when no page has the room: a shape never opens a page nor empties the atlas.
    std::optional<AtlasGlyph> PlaceShape(const Image& pixels);

    size_t PageCount() const { return pages.size(); }
    size_t GlyphCount() const { return glyphs.size(); }
    uint64_t Rasterised() const { return rasterised; }
    // Goes up each time the atlas is emptied.
    uint64_t Generation() const { return generation; }
    // Unique in the process to this atlas in its present generation (never 0).
    uint64_t Epoch() const { return epoch; }
    void Clear();

private:
    struct Page {
        TextureId texture;
        int size = 0;
        int shelfY = 0; // top of the open shelf
        int shelfHeight = 0;
        int cursorX = 0;
    };
    bool Place(int w, int h, size_t& page, int& x, int& y, bool mayOpenPage = true);

    Backend backend;
    int pageSize;
    int maxPages;
    int firstPageSize;
    std::vector<Page> pages;
    using GlyphKey = std::tuple<const FontSet*, FontKey, char32_t>;
    std::map<GlyphKey, std::optional<AtlasGlyph>> glyphs;
    std::vector<std::shared_ptr<FontSet>> fontSets; // kept alive while their glyphs are here
    std::optional<AtlasGlyph> solid;
    bool solidTried = false;
    uint64_t rasterised = 0;
    uint64_t generation = 0;
    uint64_t epoch = 0;
};

} // namespace plat
