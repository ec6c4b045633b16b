// Glyphs rasterised ahead of need, a few each frame: texts the player is likely to see soon
// (the lines of a chat not yet opened) are handed in, and their characters are made ready in
// the renderer's glyph atlas while frames have time to spare, so that the first draw of those
// texts does not rasterise them all at once.
#pragma once

#include "platform/render/Renderer.h"
#include "platform/render/text/TextEngine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plat::ui {

class GlyphWarmUp {
public:
    // Queues every character of `text` not queued before in this style.
    void Add(const TextStyle& style, std::string_view text);
    // Makes up to `budget` queued characters ready: laid out in small runs with `engine` and
    // handed to the renderer. Answers how many were taken.
    size_t Run(TextEngine& engine, Renderer& renderer, size_t budget);
    size_t Pending() const;

private:
    struct Queue {
        TextStyle style;
        std::unordered_set<char32_t> seen;
        std::string pending;        // the characters not yet made ready, UTF-8
        std::vector<uint32_t> ends; // where each of them ends in `pending`
        size_t next = 0;            // the first in `ends` not yet taken
    };
    std::vector<Queue> queues;
};

} // namespace plat::ui
