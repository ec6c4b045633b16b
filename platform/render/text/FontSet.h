// The game's font at every pixel size and style it is used in: metrics for layout and glyph
// bitmaps for the renderer's atlas. One font file (a face of a collection) backs all of them;
// bold and italic are synthesised by the rasteriser.
#pragma once

#include "platform/image/Image.h"
#include "platform/render/text/TextLayout.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace plat {

// A font file and the face index inside it (.ttc collections hold several faces).
struct FontSource {
    std::string path;
    int index = 0;
    std::string family; // as the file names it, filled in when opened
};

// The game's font: $GHOSTLINE_FONT (a file, "file#index", or a family name for fontconfig),
// else the override below, else fontconfig's match for "Noto Sans CJK TC". The face of a
// collection is the one whose family is the one asked for. Empty when nothing is found.
std::optional<FontSource> FindDefaultFont();
// Starts fontconfig (its configuration and caches: milliseconds) and its search for the
// default family on a worker, so that the first FindDefaultFont finds it ready; that call
// waits for the worker. It logs nothing. Once per process; later calls do nothing.
void WarmUpFontLookupInBackground();
// A setting that takes the place of the fontconfig search (empty path clears it).
void SetDefaultFontOverride(const FontSource& source);
// The face of a font file whose family name is `family`, or -1.
int FindFaceIndex(const std::string& path, const std::string& family);

struct FontMetrics {
    float ascent = 0;   // pixels above the baseline
    float descent = 0;  // pixels below the baseline (positive)
    float lineSkip = 0; // baseline to baseline
};

struct GlyphInfo {
    float advance = 0; // pixels
    bool provided = false;
};

// An alpha-coverage bitmap of one glyph, white RGBA, and where it sits relative to the pen:
// its top-left corner is at (pen x + left, baseline - top).
struct GlyphBitmap {
    Image image;
    int left = 0;
    int top = 0;
};

class FontSet {
public:
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Null (and an error line) when the file cannot be opened.
    static std::shared_ptr<FontSet> Open(const FontSource& source);
    // Fixed metrics, no bitmaps: layout still works where no font is installed.
    static std::shared_ptr<FontSet> Fallback();

    bool IsFallback() const { return source.path.empty(); }
    const FontSource& Source() const { return source; }

    FontMetrics Metrics(const FontKey& key);
    GlyphInfo Glyph(const FontKey& key, char32_t codepoint);
    float Kerning(const FontKey& key, char32_t previous, char32_t codepoint);
    // Empty image for blanks and for the fallback set.
    GlyphBitmap Rasterise(const FontKey& key, char32_t codepoint);

private:
    struct Face;
    explicit FontSet(FontSource source);
    Face* FaceFor(const FontKey& key);
    // The one opened font, set to the face's size and style.
    TTF_Font* Select(const Face& face);

    FontSource source;
    // One font for every size and style: opening the file again per size costs a parse of
    // the whole collection each time (about 25 ms for the CJK font).
    TTF_Font* font = nullptr;
    int currentSize = 0;
    int currentStyle = 0;
    std::map<FontKey, std::unique_ptr<Face>> faces;
    std::map<std::pair<FontKey, char32_t>, GlyphInfo> glyphCache;
};

} // namespace plat
