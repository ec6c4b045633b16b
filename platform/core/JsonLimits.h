// Limits every JSON reader applies before it parses: a nesting depth (the parser builds a tree
// level by level, and a document of 100,000 brackets would exhaust the stack of the code that
// walks it) and, for files the game reads whole at start, a size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

struct JsonLimits {
    static constexpr int MaxDepth = 64;
    // The save holds histories of entry ids: a few hundred kilobytes for a whole story.
    static constexpr size_t SaveFileBytes = 16u * 1024u * 1024u;
    // Settings and preferences are a few lines each.
    static constexpr size_t SettingsFileBytes = 1024u * 1024u;

    // Empty when `text` nests arrays and objects at most `maxDepth` deep; otherwise what is
    // wrong ("nested deeper than 64 levels"). Brackets inside strings do not count.
    static std::string CheckDepth(std::string_view text, int maxDepth = MaxDepth);
    // Empty when `bytes` is within `limit`; otherwise what is wrong, in kilobytes or megabytes.
    static std::string CheckSize(size_t bytes, size_t limit);
};

} // namespace plat
