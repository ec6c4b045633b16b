/*
 * Turns markup into plain text plus spans by copying bytes and lifting out the tags it
 * understands. An opening tag adds a span and an entry in a list of open tags; the matching
 * closing tag fills in the span's end. ParseColour decides whether a colour tag counts as
 * understood, and a tag that is refused stays in the text as ordinary characters.
 */
#include "platform/render/text/RichText.h"

#include <cctype>

namespace plat {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strips one pair of equal quotes. The size check keeps a lone quote from being taken as both
// ends.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

enum class TagKind { None, Colour, Bold, Italic, Link };

// Refers to the span by index because the span vector may reallocate while tags are open.
struct OpenTag {
    TagKind kind;
    size_t spanIndex;
};

} // namespace

std::optional<Colour> ParseColour(std::string_view text) {
    text = Unquote(text);
    if (!text.empty() && text.front() == '#') {
        std::string_view hex = text.substr(1);
        // Checked before the digits are read, so at most eight are taken and the value fits 32
        // bits.
        if (hex.size() != 6 && hex.size() != 8)
            return std::nullopt;
        uint32_t value = 0;
        for (char c : hex) {
            int d = HexDigit(c);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + uint32_t(d);
        }
        // Six digits get full alpha: 102030 becomes 0x102030FF, the same RRGGBBAA order as the
        // named colours below.
        if (hex.size() == 6)
            value = value << 8 | 0xFF;
        return Colour::Hex(value);
    }
    struct Named {
        std::string_view name;
        uint32_t rgba;
    };
    static constexpr Named kNames[] = {
        {"black", 0x000000FF}, {"white", 0xFFFFFFFF},   {"red", 0xFF0000FF},
        {"green", 0x008000FF}, {"blue", 0x0000FFFF},    {"yellow", 0xFFFF00FF},
        {"cyan", 0x00FFFFFF},  {"magenta", 0xFF00FFFF}, {"grey", 0x808080FF},
        {"gray", 0x808080FF},  {"orange", 0xFFA500FF},
    };
    for (const auto& n : kNames)
        if (n.name == text)
            return Colour::Hex(n.rgba);
    return std::nullopt;
}

RichText RichText::Parse(std::string_view markup) {
    RichText out;
    std::vector<OpenTag> open;
    size_t i = 0;
    while (i < markup.size()) {
        char c = markup[i];
        if (c == '<') {
            size_t close = markup.find('>', i + 1);
            if (close != std::string_view::npos) {
                // The tag is everything up to the next '>', even across another '<'. In "a < b
                // <b>x</b>" the first candidate is " b <b", which matches no name, so that '<' is
                // kept as text and the real tag is found later.
                std::string_view tag = markup.substr(i + 1, close - i - 1);
                bool closing = !tag.empty() && tag.front() == '/';
                std::string_view body = closing ? tag.substr(1) : tag;
                std::string_view name = body.substr(0, body.find('='));
                std::string_view value;
                if (name.size() < body.size())
                    value = body.substr(name.size() + 1);
                TagKind kind = TagKind::None;
                if (name == "color" || name == "colour")
                    kind = TagKind::Colour;
                else if (name == "b")
                    kind = TagKind::Bold;
                else if (name == "i")
                    kind = TagKind::Italic;
                else if (name == "link")
                    kind = TagKind::Link;
                bool handled = false;
                if (kind != TagKind::None && closing && value.empty()) {
                    // Closes the innermost open tag of its kind.
                    for (size_t k = open.size(); k-- > 0;)
                        if (open[k].kind == kind) {
                            // Tags need not close in nesting order. For "<b><i>x</b>y</i>" bold is
                            // removed from the middle of the list, giving bold 0 to 1 and italic 0
                            // to 2.
                            out.spans[open[k].spanIndex].end = out.text.size();
                            open.erase(open.begin() + long(k));
                            handled = true;
                            break;
                        }
                } else if (kind != TagKind::None && !closing) {
                    TextSpan span;
                    // Offsets count the output without its tags: in "ab<b>cd</b>" the span runs
                    // from 2 to 4.
                    span.begin = span.end = out.text.size();
                    switch (kind) {
                    case TagKind::Colour:
                        if (auto colour = ParseColour(value)) {
                            span.colour = colour;
                            handled = true;
                        }
                        break;
                    case TagKind::Bold:
                        // A value makes the tag unknown, so "<b=1>" stays visible as text.
                        span.bold = handled = value.empty();
                        break;
                    case TagKind::Italic:
                        span.italic = handled = value.empty();
                        break;
                    case TagKind::Link:
                        span.link = std::string(Unquote(value));
                        handled = !span.link.empty();
                        break;
                    case TagKind::None:
                        break;
                    }
                    if (handled) {
                        // The index is taken before the push. It stays right because spans are
                        // erased only after the loop, once the open tags have been closed.
                        open.push_back(OpenTag{kind, out.spans.size()});
                        out.spans.push_back(std::move(span));
                    }
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copying single bytes is fine for UTF-8, since the byte '<' does not occur inside a
        // multi-byte character.
        out.text.push_back(c);
        ++i;
    }
    // Tags left open run to the end of the text.
    for (const OpenTag& t : open)
        out.spans[t.spanIndex].end = out.text.size();
    // Empty spans mean nothing.
    std::erase_if(out.spans, [](const TextSpan& s) { return s.end <= s.begin; });
    return out;
}

// Goes by list order, which after Parse is the order of the opening tags. Parse drops empty spans,
// so a colour around no text is not found here.
std::optional<Colour> RichText::FirstColour() const {
    for (const TextSpan& s : spans)
        if (s.colour)
            return s.colour;
    return std::nullopt;
}

} // namespace plat
