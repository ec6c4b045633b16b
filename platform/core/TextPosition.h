// Where a byte offset falls in a text, as a writer sees it: line and column, both from 1,
// columns counted in UTF-8 characters. Loaders use it to point at a fault.
#pragma once

#include <algorithm>
#include <string_view>

namespace plat {

struct TextPosition {
    int line = 1;
    int column = 1;
};

inline TextPosition PositionAt(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    TextPosition p;
    for (size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++p.column;
        }
    }
    return p;
}

} // namespace plat
