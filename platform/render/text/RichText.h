// A text with styled ranges: colour, bold, italic and link spans over UTF-8 byte ranges.
//
// Spans may nest and overlap; a later span wins for the colour and the link, bold and italic
// add up. Parse() reads the small markup the game's texts use:
//   <color=#RRGGBB> or <color=#RRGGBBAA> or <color=red> ... </color>
//   <b> ... </b>   <i> ... </i>   <link=ID> ... </link>  (also <link="ID">)
// A tag it does not know, or a closing tag without its opening one, stays in the text as it is.
#pragma once

#include "platform/render/RenderTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct TextSpan {
    size_t begin = 0; // byte offsets into RichText::text, end exclusive
    size_t end = 0;
    std::optional<Colour> colour;
    bool bold = false;
    bool italic = false;
    std::string link; // empty: not a link

    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct RichText {
    std::string text;
    std::vector<TextSpan> spans;

    RichText() = default;
    RichText(std::string plain) : text(std::move(plain)) {}
    RichText(const char* plain) : text(plain) {}

    static RichText Parse(std::string_view markup);
    // The colour of the first span that sets one (the first emphasis), if any.
    std::optional<Colour> FirstColour() const;

    friend bool operator==(const RichText&, const RichText&) = default;
};

// Colours by name as the markup accepts them (lower case): black, white, red, green, blue,
// yellow, cyan, magenta, grey/gray, orange. Also "#RRGGBB" and "#RRGGBBAA".
std::optional<Colour> ParseColour(std::string_view text);

} // namespace plat
