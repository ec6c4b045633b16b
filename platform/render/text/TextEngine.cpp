/*
 * Measures styled text and breaks it into positioned lines and glyphs, keeping the results in a
 * least recently used cache. Layout looks the request up and calls Compute on a miss;
 * PreferredSize goes through Layout, so measuring and then drawing with the same arguments costs
 * one computation. Compute works in stages that depend on each other: attributes, advances, line
 * ranges, glyphs, then alignment and link boxes. Glyphs are measured in whole pixel sizes and
 * divided by the pixel scale to give logical units. The cache and its counters change without a
 * lock, so an engine must not be used from two threads at once.
 */
#include "platform/render/text/TextEngine.h"

#include "platform/core/Log.h"
#include "platform/render/text/LineBreak.h"
#include "platform/render/text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace plat {

namespace {

// Absorbs float rounding in the summed advances, so text laid out again at its own measured width
// does not wrap: with a limit of 100, a sum of 100.005 still fits.
constexpr float kWidthEpsilon = 0.01f;

struct CharAttr {
    Colour colour;
    bool bold = false;
    bool italic = false;
    int link = -1; // index into the layout's links
};

void HashCombine(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

size_t HashFloat(float f) {
    return std::hash<float>{}(f);
}

size_t HashColour(const Colour& c) {
    size_t h = HashFloat(c.r);
    HashCombine(h, HashFloat(c.g));
    HashCombine(h, HashFloat(c.b));
    HashCombine(h, HashFloat(c.a));
    return h;
}

// Sizes beyond this are drawn at this size: a glyph must fit an atlas page.
constexpr float kMaxPixelSize = 512;

// Rounds to a whole pixel size from 1 to 512: 16 at scale 1.5 gives 24, and 10 at scale 1.25 gives
// 12.5 and so 13. A scale of zero or less counts as 1.
int PixelSize(const TextStyle& style) {
    float px = style.fontSize * (style.pixelScale > 0 ? style.pixelScale : 1);
    if (!(px >= 1)) // also NaN
        return 1;
    return int(std::lround(std::min(px, kMaxPixelSize)));
}

} // namespace

// Keys that compare equal must hash equally, whether stored or only referenced, so Key is hashed
// through KeyRef. A field hashed here must also take part in the comparison.
size_t TextEngine::KeyHash::operator()(const KeyRef& k) const {
    size_t h = std::hash<std::string_view>{}(k.text.text);
    for (const TextSpan& s : k.text.spans) {
        HashCombine(h, s.begin);
        HashCombine(h, s.end);
        HashCombine(h, s.colour ? HashColour(*s.colour) : 1);
        HashCombine(h, size_t(s.bold) << 1 | size_t(s.italic));
        HashCombine(h, std::hash<std::string_view>{}(s.link));
    }
    const TextStyle& st = k.style;
    HashCombine(h, HashFloat(st.fontSize));
    HashCombine(h, HashColour(st.colour));
    HashCombine(h, size_t(st.bold) | size_t(st.italic) << 1 | size_t(st.wrap) << 2 |
                       size_t(st.align) << 3);
    HashCombine(h, HashFloat(st.lineSpacing));
    HashCombine(h, HashFloat(st.pixelScale));
    HashCombine(h, HashFloat(k.maxWidth));
    return h;
}

TextEngine::TextEngine(std::shared_ptr<FontSet> fonts)
    : fonts(fonts ? std::move(fonts) : FontSet::Fallback()) {}

// The static is initialised once, so the font search and its warning also happen once. A null set
// is passed on as it is, and the constructor replaces it with the fallback.
TextEngine& TextEngine::Shared() {
    static TextEngine engine = [] {
        std::shared_ptr<FontSet> set;
        if (auto source = FindDefaultFont())
            set = FontSet::Open(*source);
        if (!set)
            Log::Warning("text: no font found (Noto Sans CJK TC, or GHOSTLINE_FONT); "
                         "laying out with fixed metrics");
        return TextEngine(set);
    }();
    return engine;
}

std::shared_ptr<const TextLayout> TextEngine::Layout(const RichText& text, const TextStyle& style,
                                                     float maxWidth) {
    // NaN is not equal to itself, so a key holding it would never be found again and each call
    // would add an entry.
    if (std::isnan(maxWidth))
        maxWidth = kUnboundedWidth;
    if (auto it = index.find(KeyRef{text, style, maxWidth}); it != index.end()) {
        // Splicing moves the list node without invalidating iterators, so the one held by the
        // index stays good.
        lru.splice(lru.begin(), lru, it->second);
        ++stats.cacheHits;
        return it->second->second;
    }
    auto layout = Compute(text, style, maxWidth);
    ++stats.layoutsComputed;
    lru.emplace_front(Key{text, style, maxWidth}, layout);
    index.emplace(lru.front().first, lru.begin());
    // The new entry is at the front and the capacity is at least 1, so it survives this trim.
    Trim();
    return layout;
}

Vec2 TextEngine::PreferredSize(const RichText& text, const TextStyle& style, float maxWidth) {
    return Layout(text, style, maxWidth)->PreferredSize();
}

// Compute uses the same formula for the distance between lines, so change both together.
float TextEngine::LineHeight(const TextStyle& style) {
    float scale = style.pixelScale > 0 ? style.pixelScale : 1;
    FontKey key{PixelSize(style), style.bold, style.italic};
    return fonts->Metrics(key).lineSkip * style.lineSpacing / scale;
}

TextEngine::CacheStats TextEngine::Stats() const {
    CacheStats s = stats;
    s.entries = lru.size();
    return s;
}

// Layouts already handed out live on with their holders, and the hit and miss counters keep
// running.
void TextEngine::ClearCache() {
    index.clear();
    lru.clear();
}

void TextEngine::SetCacheCapacity(size_t newCapacity) {
    capacity = std::max<size_t>(1, newCapacity);
    Trim();
}

void TextEngine::Trim() {
    while (lru.size() > capacity) {
        // The index goes first, because its key is read from the list entry that the next line
        // destroys.
        index.erase(lru.back().first);
        lru.pop_back();
    }
}

std::shared_ptr<const TextLayout> TextEngine::Compute(const RichText& rich, const TextStyle& style,
                                                      float maxWidth) {
    auto layout = std::make_shared<TextLayout>();
    const float scale = style.pixelScale > 0 ? style.pixelScale : 1;
    layout->pixelScale = scale;
    layout->fonts = fonts->IsFallback() ? nullptr : fonts;

    const std::vector<DecodedChar> chars = DecodeUtf8(rich.text);
    const size_t n = chars.size();

    // Attributes per character: the style, then every span in order (later spans win).
    std::vector<CharAttr> attrs(n, CharAttr{style.colour, style.bold, style.italic, -1});
    for (const TextSpan& span : rich.spans) {
        // The search relies on characters being in byte order. A span that begins inside a
        // multi-byte character takes effect from the next one, while a character that starts
        // before the span's end is covered whole.
        auto first =
            std::lower_bound(chars.begin(), chars.end(), span.begin,
                             [](const DecodedChar& c, size_t b) { return c.byteOffset < b; });
        int linkIndex = -1;
        if (!span.link.empty()) {
            // Each linked span gets its own area, even when two share an ID. The boxes are added
            // in the last stage, when glyph positions are final.
            linkIndex = int(layout->links.size());
            layout->links.push_back(LinkArea{span.link, {}});
        }
        for (auto it = first; it != chars.end() && it->byteOffset < span.end; ++it) {
            CharAttr& a = attrs[size_t(it - chars.begin())];
            if (span.colour)
                a.colour = *span.colour;
            a.bold = a.bold || span.bold;
            a.italic = a.italic || span.italic;
            if (linkIndex >= 0)
                a.link = linkIndex;
        }
    }

    // Advances, kerning included, in logical units.
    const int px = PixelSize(style);
    std::vector<FontKey> keys(n);
    std::vector<float> advance(n, 0.f);
    std::vector<bool> missing(n, false);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = chars[i].codepoint;
        keys[i] = FontKey{px, attrs[i].bold, attrs[i].italic};
        if (c == '\n')
            continue;
        // A tab is measured as four spaces.
        GlyphInfo g = fonts->Glyph(keys[i], c == '\t' ? U' ' : c);
        float a = g.advance * (c == '\t' ? 4.f : 1.f);
        if (i > 0 && c < 0x2000 && chars[i - 1].codepoint < 0x2000 && keys[i] == keys[i - 1])
            a += fonts->Kerning(keys[i], chars[i - 1].codepoint, c);
        advance[i] = a / scale;
        missing[i] = !g.provided && !IsBlank(c);
    }

    // Taken from the base style, so bold or italic spans do not change the line height.
    const FontMetrics metrics = fonts->Metrics(FontKey{px, style.bold, style.italic});
    const float ascent = metrics.ascent / scale;
    const float naturalHeight = metrics.lineSkip / scale;
    const float lineStep = naturalHeight * style.lineSpacing;
    const bool wrap = style.wrap && std::isfinite(maxWidth);

    // Greedy line breaking: [begin, end) ranges of characters, line feeds excluded.
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> ranges;
    size_t paragraphBegin = 0;
    // Runs one step past the last character to close the final paragraph. For "a\n" the ranges are
    // [0,1) and [2,2), the second being the empty last line.
    for (size_t i = 0; i <= n; ++i) {
        if (i < n && chars[i].codepoint != '\n')
            continue;
        size_t lineBegin = paragraphBegin;
        float width = 0;      // advance sum from lineBegin to the current character
        size_t lastBreak = 0; // a break before this character is allowed (0: none yet)
        for (size_t k = paragraphBegin; wrap && k < i; ++k) {
            char32_t c = chars[k].codepoint;
            if (k > lineBegin && CanBreakBetween(chars[k - 1].codepoint, c))
                lastBreak = k;
            // Blanks do not trigger a break, so they may hang past the edge. Requiring k >
            // lineBegin puts at least one character on a line, even when maxWidth is 0.
            if (!IsBlank(c) && k > lineBegin && width + advance[k] > maxWidth + kWidthEpsilon) {
                // With advances of 10 and a limit of 35, "ab cd" reaches 40 at 'c'. The last
                // allowed break is 3, so the line is [0,3) and the next starts at 'c'. Without
                // such a break the word is cut at k.
                size_t cut = lastBreak > lineBegin ? lastBreak : k;
                ranges.push_back(Range{lineBegin, cut});
                lineBegin = cut;
                lastBreak = 0;
                width = 0;
                // Characters between the cut and k have already been passed, so their advances are
                // counted again for the new line.
                for (size_t j = lineBegin; j < k; ++j)
                    width += advance[j];
            }
            width += advance[k];
        }
        ranges.push_back(Range{lineBegin, i});
        paragraphBegin = i + 1;
    }
    if (n == 0)
        ranges.clear(); // an empty text has no lines at all

    // Lines and glyphs.
    for (size_t li = 0; li < ranges.size(); ++li) {
        const Range r = ranges[li];
        LaidLine line;
        line.top = float(li) * lineStep;
        line.baseline = line.top + ascent;
        line.height = naturalHeight;
        line.firstGlyph = layout->glyphs.size();
        // The empty line after a final line feed begins past the last character, hence the fall
        // back to the text's size.
        line.byteBegin = r.begin < n ? chars[r.begin].byteOffset : rich.text.size();
        line.byteEnd = r.end < n ? chars[r.end].byteOffset : rich.text.size();
        float x = 0, visibleWidth = 0;
        for (size_t k = r.begin; k < r.end; ++k) {
            LaidGlyph g;
            g.codepoint = chars[k].codepoint;
            g.font = keys[k];
            g.x = x;
            g.baseline = line.baseline;
            g.advance = advance[k];
            g.colour = attrs[k].colour;
            g.link = attrs[k].link;
            g.byteOffset = chars[k].byteOffset;
            g.missing = missing[k];
            g.visible = !IsBlank(g.codepoint);
            x += advance[k];
            // Updated at visible glyphs only, so trailing blanks keep their glyphs but do not
            // count in the width used for alignment.
            if (g.visible)
                visibleWidth = x;
            layout->glyphs.push_back(g);
        }
        line.glyphCount = layout->glyphs.size() - line.firstGlyph;
        line.width = visibleWidth;
        layout->contentWidth = std::max(layout->contentWidth, line.width);
        layout->lines.push_back(line);
    }
    // Line spacing affects the steps but not the last line: three lines of height 20 at spacing
    // 1.5 have tops 0, 30 and 60 and a total height of 80.
    if (!layout->lines.empty())
        layout->height = layout->lines.back().top + naturalHeight;

    // Alignment inside the box, then the glyphs and link boxes follow their line.
    layout->boxWidth = std::isfinite(maxWidth) ? maxWidth : layout->contentWidth;
    for (LaidLine& line : layout->lines) {
        float slack = layout->boxWidth - line.width;
        line.x = style.align == TextAlign::Left     ? 0
                 : style.align == TextAlign::Center ? slack / 2
                                                    : slack;
        // Points into the boxes of the current link and is replaced right after each push, so
        // growth of that vector cannot leave it dangling. Starting from null on every line gives a
        // link that wraps one box per line.
        Rect* open = nullptr;
        int openLink = -1;
        for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            LaidGlyph& glyph = layout->glyphs[g];
            glyph.x += line.x;
            if (glyph.link != openLink || !open) {
                open = nullptr;
                openLink = glyph.link;
                if (glyph.link >= 0) {
                    auto& boxes = layout->links[size_t(glyph.link)].boxes;
                    boxes.push_back(Rect{glyph.x, line.top, 0, line.height});
                    open = &boxes.back();
                }
            }
            if (open)
                open->w = glyph.x + glyph.advance - open->x;
        }
    }
    return layout;
}

} // namespace plat
