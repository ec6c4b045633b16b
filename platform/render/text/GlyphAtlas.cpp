/*
 * Rasterises a character on its first request, packs the bitmap into a texture page and answers
 * later requests from a map. Find, Solid and PlaceShape share one packer, Place, which works in
 * shelves: rows filled from left to right and stacked downwards. Find may open pages, and empties
 * the atlas when it gets no room; the other two use pages that already exist. Results handed out
 * earlier stop being valid at Clear, so a holder must compare Generation or Epoch before reusing
 * one.
 */
#include "platform/render/text/GlyphAtlas.h"

#include <atomic>

#include "platform/core/Log.h"

#include <algorithm>

namespace plat {

namespace {
constexpr int kPadding = 1; // transparent border so linear filtering never bleeds
}

namespace {
// The atomic increment returns the new value, so the first epoch is 1 and two atlases made on
// different threads still get different numbers.
uint64_t NextEpoch() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}
} // namespace

// Sizes are forced into range: a pageSize of 32 becomes 64, and a firstPageSize of 2000 with pages
// of 1024 becomes 1024. The clamp reads this->pageSize, the corrected member and not the
// parameter, so pageSize must stay declared before firstPageSize.
GlyphAtlas::GlyphAtlas(Backend backend, int pageSize, int maxPages, int firstPageSize)
    : backend(std::move(backend)), pageSize(std::max(64, pageSize)),
      maxPages(std::max(1, maxPages)),
      firstPageSize(firstPageSize > 0 ? std::clamp(firstPageSize, 64, this->pageSize)
                                      : this->pageSize),
      epoch(NextEpoch()) {}

GlyphAtlas::~GlyphAtlas() {
    for (Page& p : pages)
        if (backend.destroyPage)
            backend.destroyPage(p.texture);
}

void GlyphAtlas::Clear() {
    for (Page& p : pages)
        if (backend.destroyPage)
            backend.destroyPage(p.texture);
    pages.clear();
    glyphs.clear();
    solid.reset();
    solidTried = false;
    fontSets.clear();
    ++generation;
    epoch = NextEpoch();
}

// Padding is added to the right and bottom, so a 1023 pixel glyph fits a page of 1024 and a 1024
// pixel one does not. With cursorX 50 on a page of 64, a glyph 20 wide needs 21, passes the edge
// and starts the next shelf at x 0.
bool GlyphAtlas::Place(int w, int h, size_t& pageIndex, int& x, int& y, bool mayOpenPage) {
    w += kPadding;
    h += kPadding;
    if (w > pageSize || h > pageSize)
        return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        Page& p = pages[i];
        if (w > p.size || h > p.size)
            continue;
        if (p.cursorX + w > p.size) { // next shelf
            p.shelfY += p.shelfHeight;
            p.shelfHeight = 0;
            p.cursorX = 0;
        }
        if (p.shelfY + std::max(p.shelfHeight, h) > p.size)
            continue;
        x = p.cursorX;
        y = p.shelfY;
        p.cursorX += w;
        p.shelfHeight = std::max(p.shelfHeight, h);
        pageIndex = i;
        return true;
    }
    if (!mayOpenPage || int(pages.size()) >= maxPages)
        return false;
    // A glyph too big for the small first page opens it at full size.
    const int size =
        pages.empty() && w <= firstPageSize && h <= firstPageSize ? firstPageSize : pageSize;
    TextureId texture = backend.createPage(size);
    if (texture.IsWhite())
        return false;
    // The new page starts as if its first glyph were already placed: shelf at 0, shelf height h,
    // cursor at w.
    pages.push_back(Page{texture, size, 0, h, w});
    pageIndex = pages.size() - 1;
    x = 0;
    y = 0;
    return true;
}

std::optional<AtlasGlyph> GlyphAtlas::Solid() {
    if (solidTried || pages.empty())
        return solid;
    // Bilinear filtering at the block's centre reads only its own texels: 4x4 with the centre
    // between the middle four is exactly white.
    constexpr int kSide = 4;
    // Set after the check for pages, so calls made before the first page exists do not use up the
    // one attempt.
    solidTried = true; // when the pages are full, tried again once the atlas starts again
    size_t page = 0;
    int x = 0, y = 0;
    if (!Place(kSide, kSide, page, x, y, false))
        return std::nullopt;
    Image white;
    white.width = white.height = kSide;
    white.rgba.assign(size_t(kSide) * kSide * 4, 255);
    backend.upload(pages[page].texture, x, y, white);
    const float s = float(pages[page].size);
    const float cx = (x + kSide / 2.f) / s, cy = (y + kSide / 2.f) / s;
    solid = AtlasGlyph{pages[page].texture, Rect{cx, cy, 0, 0}, kSide, kSide, 0, 0};
    return solid;
}

// Nothing is remembered here: placing the same picture twice takes room twice, so the caller keeps
// the result.
std::optional<AtlasGlyph> GlyphAtlas::PlaceShape(const Image& pixels) {
    if (pixels.Empty())
        return std::nullopt;
    size_t page = 0;
    int x = 0, y = 0;
    if (!Place(pixels.width, pixels.height, page, x, y, false))
        return std::nullopt;
    backend.upload(pages[page].texture, x, y, pixels);
    const float s = float(pages[page].size);
    return AtlasGlyph{pages[page].texture,
                      Rect{x / s, y / s, pixels.width / s, pixels.height / s},
                      pixels.width,
                      pixels.height,
                      0,
                      0};
}

std::optional<AtlasGlyph> GlyphAtlas::Find(const std::shared_ptr<FontSet>& fonts,
                                           const FontKey& key, char32_t codepoint) {
    if (!fonts)
        return std::nullopt;
    GlyphKey glyphKey{fonts.get(), key, codepoint};
    if (auto it = glyphs.find(glyphKey); it != glyphs.end())
        return it->second;

    GlyphBitmap bitmap = fonts->Rasterise(key, codepoint);
    ++rasterised;
    std::optional<AtlasGlyph> found;
    if (!bitmap.image.Empty()) {
        size_t page = 0;
        int x = 0, y = 0;
        if (!Place(bitmap.image.width, bitmap.image.height, page, x, y)) {
            if (bitmap.image.width + kPadding > pageSize ||
                bitmap.image.height + kPadding > pageSize) {
                Log::Warning("text: glyph larger than an atlas page is not drawn");
                glyphs[glyphKey] = std::nullopt;
                return std::nullopt;
            }
            Clear(); // every page full: start again with what is drawn from now on
            // The glyph's size was checked above and the atlas is now empty, so this fails only if
            // createPage gives no texture. Nothing is stored then, and a later call tries again.
            if (!Place(bitmap.image.width, bitmap.image.height, page, x, y))
                return std::nullopt;
        }
        backend.upload(pages[page].texture, x, y, bitmap.image);
        const float s = float(pages[page].size);
        found = AtlasGlyph{pages[page].texture,
                           Rect{x / s, y / s, bitmap.image.width / s, bitmap.image.height / s},
                           bitmap.image.width,
                           bitmap.image.height,
                           bitmap.left,
                           bitmap.top};
    }
    // The map key holds a raw pointer. Were the set freed, a new one at the same address would
    // match the old glyphs.
    if (std::find(fontSets.begin(), fontSets.end(), fonts) == fontSets.end())
        fontSets.push_back(fonts);
    // Blanks are stored too, as an empty result, so they are not rasterised again.
    glyphs[glyphKey] = found;
    return found;
}

} // namespace plat
