/*
 * Answers questions about a finished layout: a line's text, the link under a point, and the
 * mapping between byte offsets and caret positions in both directions. The functions only read the
 * layout, and lines refer to their glyphs by index range. CaretAt and ByteOffsetAt first pick a
 * line, then walk its glyphs.
 */
#include "platform/render/text/TextLayout.h"

namespace plat {

std::string TextLayout::LineText(const std::string& source, size_t i) const {
    // substr throws when its start lies past the end, so a source shorter than the laid-out one
    // gives an empty string.
    if (i >= lines.size() || lines[i].byteBegin > source.size())
        return {};
    const LaidLine& line = lines[i];
    return source.substr(line.byteBegin, std::min(line.byteEnd, source.size()) - line.byteBegin);
}

std::optional<std::string> HitTestLink(const TextLayout& layout, Vec2 point) {
    for (const LinkArea& link : layout.links)
        for (const Rect& box : link.boxes)
            if (box.Contains(point))
                return link.id;
    return std::nullopt;
}

Caret CaretAt(const TextLayout& layout, size_t byteOffset) {
    if (layout.lines.empty())
        return Caret{};
    size_t li = 0;
    while (li + 1 < layout.lines.size() && layout.lines[li + 1].byteBegin <= byteOffset)
        ++li;
    const LaidLine& line = layout.lines[li];
    Caret caret{line.x, line.top, line.height, li};
    for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        const LaidGlyph& glyph = layout.glyphs[g];
        // Glyphs before the offset push the caret to their right edge; a line without glyphs keeps
        // line.x.
        if (glyph.byteOffset >= byteOffset) {
            caret.x = glyph.x;
            return caret;
        }
        caret.x = glyph.x + glyph.advance;
    }
    return caret;
}

size_t ByteOffsetAt(const TextLayout& layout, Vec2 point) {
    if (layout.lines.empty())
        return 0;
    size_t li = 0;
    while (li + 1 < layout.lines.size() && point.y >= layout.lines[li + 1].top)
        ++li;
    const LaidLine& line = layout.lines[li];
    for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        const LaidGlyph& glyph = layout.glyphs[g];
        // With x 10 and advance 8, a point left of 14 gives this glyph's offset; from 14 on the
        // next glyph is tried.
        if (point.x < glyph.x + glyph.advance / 2)
            return glyph.byteOffset;
    }
    return line.byteEnd;
}

} // namespace plat
