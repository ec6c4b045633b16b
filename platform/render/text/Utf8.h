// UTF-8 decoding for the text layout: code points with the byte offset each starts at.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

struct DecodedChar {
    char32_t codepoint;
    uint32_t byteOffset;
    uint32_t byteLength;
};

// Malformed bytes each become U+FFFD, so every byte belongs to exactly one character.
std::vector<DecodedChar> DecodeUtf8(std::string_view text);

} // namespace plat
