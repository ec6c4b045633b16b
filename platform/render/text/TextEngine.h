// Text measurement and layout with a cache. Works without a window: only the font file is
// needed (SDL_ttf), so page logic and chat-bubble sizing can be tested headless. Without any
// usable font it falls back to fixed metrics (one em for wide characters, half an em for the
// rest) and says so once in the log.
//
// Line breaking: line feeds always break; with wrapping on, lines break at spaces in Latin
// text and between any two CJK characters (not before closing punctuation such as 。，」 and
// not after opening punctuation such as 「), and a word wider than the line is broken between
// characters. A text that ends in a line feed ends in an empty line.
#pragma once

#include "platform/render/text/FontSet.h"
#include "platform/render/text/RichText.h"
#include "platform/render/text/TextLayout.h"
#include "platform/render/text/TextStyle.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace plat {

class TextEngine {
public:
    // Lays out with the given font set (FontSet::Open, or FontSet::Fallback for fixed metrics).
    explicit TextEngine(std::shared_ptr<FontSet> fonts);
    // The cache's index points into its own list: an engine is not copied.
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;
    // The process-wide engine with the default font (FindDefaultFont); opened on first use.
    static TextEngine& Shared();

    // Cached: the same text, style and width answer the same layout object.
    std::shared_ptr<const TextLayout> Layout(const RichText& text, const TextStyle& style,
                                             float maxWidth = kUnboundedWidth);
    // The size the text needs at most maxWidth wide (chat bubbles size to this).
    Vec2 PreferredSize(const RichText& text, const TextStyle& style,
                       float maxWidth = kUnboundedWidth);
    float PreferredHeight(const RichText& text, const TextStyle& style, float width) {
        return PreferredSize(text, style, width).y;
    }
    // Line distance of one line of this style, in logical units.
    float LineHeight(const TextStyle& style);

    struct CacheStats {
        uint64_t layoutsComputed = 0; // layouts actually laid out (misses)
        uint64_t cacheHits = 0;
        size_t entries = 0;
    };
    CacheStats Stats() const;
    void ClearCache();
    // Least recently used layouts beyond this many are dropped (default 2048).
    void SetCacheCapacity(size_t capacity);

    const std::shared_ptr<FontSet>& Fonts() const { return fonts; }

private:
    struct Key {
        RichText text;
        TextStyle style;
        float maxWidth;
    };
    // A lookup names the caller's text and style without copying them: a hit (every drawn
    // frame asks again) allocates nothing.
    struct KeyRef {
        const RichText& text;
        const TextStyle& style;
        float maxWidth;
    };
    static KeyRef Ref(const Key& k) { return {k.text, k.style, k.maxWidth}; }
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const KeyRef& k) const;
        size_t operator()(const Key& k) const { return (*this)(Ref(k)); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static bool Same(const KeyRef& a, const KeyRef& b) {
            return a.maxWidth == b.maxWidth && a.style == b.style && a.text == b.text;
        }
        bool operator()(const Key& a, const Key& b) const { return Same(Ref(a), Ref(b)); }
        bool operator()(const KeyRef& a, const Key& b) const { return Same(a, Ref(b)); }
        bool operator()(const Key& a, const KeyRef& b) const { return Same(Ref(a), b); }
    };
    using Lru = std::list<std::pair<Key, std::shared_ptr<const TextLayout>>>;

    std::shared_ptr<const TextLayout> Compute(const RichText& text, const TextStyle& style,
                                              float maxWidth);
    void Trim();

    std::shared_ptr<FontSet> fonts;
    Lru lru;
    std::unordered_map<Key, Lru::iterator, KeyHash, KeyEqual> index;
    size_t capacity = 2048;
    CacheStats stats;
};

} // namespace plat
