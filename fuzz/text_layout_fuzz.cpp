// Markup and text from conversations reach RichText::Parse and the layout unchecked: any bytes
// must parse and lay out without crashing, with spans inside the text and lines inside the box.
// The bubble's link finder reads the same text: it must find what the link expression finds.
#include "platform/core/LinkFinder.h"
#include "platform/render/text/TextEngine.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <regex>
#include <string>
#include <string_view>

namespace {

void CheckLink(std::string_view text) {
    std::string_view link = plat::FindWebLink(text);
    if (!link.empty() &&
        (link.data() < text.data() || link.data() + link.size() > text.data() + text.size() ||
         link.substr(0, 4) != "http"))
        std::abort();
    // The expression recurses per character, so it is the reference on short texts only.
    if (text.size() > 2048)
        return;
    static const std::regex expression(
        R"(https?:\/\/[-a-zA-Z0-9@:%._\+~#=]{2,256}\.[a-z]{2,6}\b([-a-zA-Z0-9@:%_\+.~#?&\/\/=]*))");
    std::match_results<std::string_view::const_iterator> m;
    std::string_view expected;
    if (std::regex_search(text.begin(), text.end(), m, expression))
        expected = text.substr(size_t(m[0].first - text.begin()), size_t(m[0].length()));
    if (expected != link)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static plat::TextEngine engine(plat::FontSet::Fallback());
    const float width = float(data[0] % 64) * 8; // 0 (a character per line) to 504
    std::string_view markup(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckLink(markup);
    plat::RichText rich = plat::RichText::Parse(markup);
    for (const plat::TextSpan& s : rich.spans)
        if (s.begin > s.end || s.end > rich.text.size())
            std::abort();
    plat::TextStyle style;
    style.fontSize = 20;
    style.align = plat::TextAlign(data[0] % 3);
    auto layout = engine.Layout(rich, style, width > 0 ? width : 1);
    size_t glyphs = 0;
    for (const auto& line : layout->lines) {
        if (line.byteBegin > line.byteEnd || line.byteEnd > rich.text.size())
            std::abort();
        glyphs += line.glyphCount;
    }
    if (glyphs != layout->glyphs.size())
        std::abort();
    for (const auto& link : layout->links)
        for (const auto& box : link.boxes)
            (void)plat::HitTestLink(*layout, plat::Vec2{box.x + box.w / 2, box.y + box.h / 2});
    // Carets and taps stay inside the text, wherever they are asked for.
    for (size_t offset : {size_t(0), rich.text.size() / 2, rich.text.size() + 3})
        (void)plat::CaretAt(*layout, offset);
    for (float y : {-10.f, layout->height / 2, layout->height + 10})
        if (plat::ByteOffsetAt(*layout, plat::Vec2{width / 2, y}) > rich.text.size())
            std::abort();
    if (engine.Stats().entries > 256)
        engine.ClearCache();
    return 0;
}
