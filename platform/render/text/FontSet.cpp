/*
 * Chooses the font file, opens it once through SDL_ttf, and answers metrics, advances, kerning and
 * glyph bitmaps from that one handle. The search goes from the environment setting to the
 * override, the remembered file and then fontconfig, whose answer is remembered for later starts.
 * Size and style are state of the shared handle, so a query first gets its Face from FaceFor and
 * then has Select switch the handle before SDL_ttf measures or renders. Where no Face can be had,
 * metrics and advances come from fixed proportions and bitmaps stay empty.
 */
#include "platform/render/text/FontSet.h"

#include "platform/core/Log.h"
#include "platform/render/text/FontMemo.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>

namespace plat {

namespace {

constexpr const char* kDefaultFamily = "Noto Sans CJK TC";

FontSource& FontOverride() {
    static FontSource source;
    return source;
}

bool EnsureTtf() {
    // The initialiser runs once, so a failed TTF_Init is remembered too and not tried again.
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0)
            return true;
        Log::Error(std::string("text: TTF_Init failed: ") + TTF_GetError());
        return false;
    }();
    return ok;
}

// fontconfig's best file for a family; empty when its match is another family (fontconfig
// always answers something).
std::optional<FontSource> MatchFamily(const std::string& family) {
    if (!FcInit())
        return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern)
        return std::nullopt;
    // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    std::optional<FontSource> found;
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    int index = 0;
    // Both strings belong to match, so they are copied into the FontSource before the pattern is
    // destroyed. A match without an index keeps face 0.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // A family may be listed under several names (one per language); any one will do.
        bool same = false;
        for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &matchedFamily) == FcResultMatch;
             ++n)
            same = same || family == reinterpret_cast<const char*>(matchedFamily);
        if (same)
            found = FontSource{reinterpret_cast<const char*>(file), index, family};
    }
    FcPatternDestroy(match);
    return found;
}

// "file", "file#index", or a family name.
std::optional<FontSource> FromSetting(const std::string& value) {
    std::string path = value;
    int index = -1;
    // Splits at the last '#' when a whole non-negative number follows: "a.ttc#2" becomes path
    // "a.ttc" and index 2, while "a#b" stays one path. If the path is no file, the unsplit value
    // is tried as a family name.
    if (auto hash = value.rfind('#'); hash != std::string::npos && hash + 1 < value.size()) {
        char* end = nullptr;
        long n = std::strtol(value.c_str() + hash + 1, &end, 10);
        if (end && *end == 0 && n >= 0) {
            path = value.substr(0, hash);
            index = int(n);
        }
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        // Without an explicit index, the face of the default family is looked for; a file that
        // lacks it gives -1, which becomes face 0.
        if (index < 0)
            index = std::max(0, FindFaceIndex(path, kDefaultFamily));
        return FontSource{path, index, {}};
    }
    if (auto match = MatchFamily(value))
        return match;
    Log::Warning("text: font setting \"" + value + "\" is neither a file nor a known family");
    return std::nullopt;
}

} // namespace

void SetDefaultFontOverride(const FontSource& source) {
    FontOverride() = source;
}

int FindFaceIndex(const std::string& path, const std::string& family) {
    if (!EnsureTtf())
        return -1;
    // An index past the last face fails to open and ends the search; 64 bounds it in any case. The
    // size of 12 has no effect on the result, as only the family name is read.
    for (long i = 0; i < 64; ++i) {
        TTF_Font* font = TTF_OpenFontIndex(path.c_str(), 12, i);
        if (!font)
            return -1;
        const char* name = TTF_FontFaceFamilyName(font);
        // The name belongs to the font, so it is compared before the font is closed.
        bool same = name && family == name;
        TTF_CloseFont(font);
        if (same)
            return int(i);
    }
    return -1;
}

// The warm-up begun by WarmUpFontLookupInBackground, if any.
std::future<void>& FontLookupWarmUp() {
    static std::future<void> warmUp;
    return warmUp;
}

// The file fontconfig found at an earlier start, while it is unchanged (read once).
const std::optional<FontSource>& RecalledDefaultFont() {
    // The memo has no family field. FindDefaultFont stores only matches for the default family, so
    // that name can be put back here.
    static const std::optional<FontSource> recalled = [] {
        auto font = RecallFont(FontMemoPath());
        if (font)
            font->family = kDefaultFamily;
        return font;
    }();
    return recalled;
}

void WarmUpFontLookupInBackground() {
    static std::once_flag begun;
    std::call_once(begun, [] {
        // A remembered file needs no fontconfig at all.
        if (RecalledDefaultFont())
            return;
        // The future must be stored: one from std::async waits in its destructor, so dropping it
        // here would block the caller. The match itself is discarded; what remains is fontconfig's
        // loaded state.
        FontLookupWarmUp() = std::async(std::launch::async, [] { MatchFamily(kDefaultFamily); });
    });
}

// get() leaves the future invalid, so later calls skip the wait. A setting that can't be resolved
// doesn't end the search but falls through to the next source.
std::optional<FontSource> FindDefaultFont() {
    // One search at a time: the first one here waits for the warm-up to be done.
    if (std::future<void>& warmUp = FontLookupWarmUp(); warmUp.valid())
        warmUp.get();
    if (const char* env = std::getenv("GHOSTLINE_FONT"); env && *env)
        if (auto source = FromSetting(env))
            return source;
    if (!FontOverride().path.empty())
        return FontOverride();
    if (const auto& recalled = RecalledDefaultFont())
        return recalled;
    auto match = MatchFamily(kDefaultFamily);
    // Only this last source is remembered, since a setting or an override returns earlier. The
    // result is ignored: a failed write just means searching again at the next start.
    if (match)
        RememberFont(FontMemoPath(), *match);
    return match;
}

// Holds no font of its own, just the size and style to set on the shared handle and the metrics
// measured once under them.
struct FontSet::Face {
    int pixelSize = 0;
    int style = TTF_STYLE_NORMAL;
    FontMetrics metrics;
};

FontSet::FontSet(FontSource source) : source(std::move(source)) {}
FontSet::~FontSet() {
    if (font)
        TTF_CloseFont(font);
}

// currentSize changes only when SDL_ttf accepts the size, which is how FaceFor detects a failure:
// with the handle at 16 and a refused 24, it still reads 16.
TTF_Font* FontSet::Select(const Face& face) {
    // Both calls flush only SDL_ttf's own small glyph cache; the bitmaps live in our atlas.
    if (currentSize != face.pixelSize && TTF_SetFontSize(font, face.pixelSize) == 0)
        currentSize = face.pixelSize;
    if (currentStyle != face.style) {
        TTF_SetFontStyle(font, face.style);
        currentStyle = face.style;
    }
    return font;
}

std::shared_ptr<FontSet> FontSet::Open(const FontSource& source) {
    if (source.path.empty() || !EnsureTtf())
        return nullptr;
    TTF_Font* probe = TTF_OpenFontIndex(source.path.c_str(), 16, source.index);
    if (!probe) {
        Log::Error("text: cannot open font " + source.path + "#" + std::to_string(source.index) +
                   ": " + TTF_GetError());
        return nullptr;
    }
    FontSource opened = source;
    if (const char* family = TTF_FontFaceFamilyName(probe))
        opened.family = family;
    TTF_SetFontHinting(probe, TTF_HINTING_LIGHT);
    auto set = std::shared_ptr<FontSet>(new FontSet(opened));
    set->font = probe;
    // Must equal the size the probe was opened with, or Select would skip a change that is needed.
    set->currentSize = 16;
    set->currentStyle = TTF_STYLE_NORMAL;
    return set;
}

std::shared_ptr<FontSet> FontSet::Fallback() {
    return std::shared_ptr<FontSet>(new FontSet(FontSource{}));
}

// Returns null for the fallback set, a size of zero or less, or a size the font refuses. The
// pointer stays valid while the set lives, because the map owns each Face through a unique_ptr and
// entries are not removed.
FontSet::Face* FontSet::FaceFor(const FontKey& key) {
    if (IsFallback() || key.pixelSize <= 0)
        return nullptr;
    auto it = faces.find(key);
    if (it != faces.end())
        return it->second.get();
    auto face = std::make_unique<Face>();
    face->pixelSize = key.pixelSize;
    face->style = (key.bold ? TTF_STYLE_BOLD : 0) | (key.italic ? TTF_STYLE_ITALIC : 0);
    Select(*face);
    if (currentSize != key.pixelSize) {
        Log::Error("text: cannot set font " + source.path + " to " + std::to_string(key.pixelSize) +
                   " px: " + TTF_GetError());
        // The null entry makes later calls for this key return at the lookup, so the error is
        // logged once per key.
        faces.emplace(key, nullptr);
        return nullptr;
    }
    face->metrics.ascent = float(TTF_FontAscent(font));
    // SDL_ttf gives the descent as a negative offset from the baseline; FontMetrics wants it
    // positive.
    face->metrics.descent = float(-TTF_FontDescent(font));
    face->metrics.lineSkip = float(TTF_FontLineSkip(font));
    Face* raw = face.get();
    faces.emplace(key, std::move(face));
    return raw;
}

FontMetrics FontSet::Metrics(const FontKey& key) {
    if (Face* face = FaceFor(key))
        return face->metrics;
    // Fallback proportions close to the CJK font's own.
    float size = float(std::max(1, key.pixelSize));
    // At 20 pixels this gives 23 up, 6 down and 29 between baselines. Sizes below 1 count as 1.
    return FontMetrics{std::round(size * 1.16f), std::round(size * 0.29f),
                       std::round(size * 1.45f)};
}

namespace {
// Code point ranges given a full-width advance when there is no face to measure, mainly CJK,
// Hangul and full-width forms. Half-width forms from 0xFF61 on are left out.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}
} // namespace

GlyphInfo FontSet::Glyph(const FontKey& key, char32_t codepoint) {
    auto cacheKey = std::make_pair(key, codepoint);
    if (auto it = glyphCache.find(cacheKey); it != glyphCache.end())
        return it->second;
    GlyphInfo info;
    if (Face* face = FaceFor(key)) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_Font* f = Select(*face);
        info.provided = TTF_GlyphIsProvided32(f, codepoint) != 0;
        // If the metrics call fails, the advance stays 0 and is cached like any other result.
        if (TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0)
            info.advance = float(advance);
    } else {
        // Also reached with an opened font when its size is refused. At 20 pixels, U+4E2D advances
        // 20 and 'A' 10.
        float size = float(std::max(1, key.pixelSize));
        info.advance = std::round(IsWide(codepoint) ? size : size * 0.5f);
        info.provided = true;
    }
    glyphCache.emplace(cacheKey, info);
    return info;
}

float FontSet::Kerning(const FontKey& key, char32_t previous, char32_t codepoint) {
    Face* face = FaceFor(key);
    if (!face)
        return 0;
    // The kerning is scaled to the handle's current size, so Select has to run first.
    return float(TTF_GetFontKerningSizeGlyphs32(Select(*face), previous, codepoint));
}

GlyphBitmap FontSet::Rasterise(const FontKey& key, char32_t codepoint) {
    GlyphBitmap out;
    Face* face = FaceFor(key);
    if (!face)
        return out;
    TTF_Font* f = Select(*face);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0)
        return out;
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(f, codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered)
        return out;
    // In this format alpha is the top byte of each 32-bit pixel value on either byte order, which
    // the shift by 24 relies on.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface)
        return out;
    SDL_LockSurface(surface);
    auto alphaAt = [&](int x, int y) {
        // Rows are stepped by pitch, in bytes, since a row may be padded beyond its width times
        // four.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                      size_t(y) * surface->pitch);
        return uint8_t(row[x] >> 24);
    };
    // Crop to the covered pixels: the surface spans the whole line height.
    int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            if (alphaAt(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // x1 is still -1 if no pixel had coverage, so a blank such as a space returns an empty image.
    // Otherwise the bounds are inclusive: columns 3 to 9 make a width of 7.
    if (x1 >= 0) {
        out.image.width = x1 - x0 + 1;
        out.image.height = y1 - y0 + 1;
        // Filled with opaque white first, so the loop needs to write only the alpha byte.
        out.image.rgba.assign(size_t(out.image.width) * out.image.height * 4, 255);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                out.image.Pixel(x - x0, y - y0)[3] = alphaAt(x, y);
        // The rendered surface starts at the pen (or at the left bearing when it is negative)
        // and at the ascent line.
        out.left = std::min(0, minx) + x0;
        // With an ascent of 23 and the first covered row at 5, the top edge lies 18 pixels above
        // the baseline.
        out.top = int(face->metrics.ascent) - y0;
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return out;
}

} // namespace plat
