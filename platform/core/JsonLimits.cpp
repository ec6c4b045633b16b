/*
 * Scans raw text for bracket depth and compares a byte count with a limit, without building a
 * tree. An empty answer means the input passes; any other text is the fault to report.
 */
#include "platform/core/JsonLimits.h"

namespace plat {

std::string JsonLimits::CheckDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return "nested deeper than " + std::to_string(maxDepth) + " levels";
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Brackets need not match here: a closer at depth 0 is ignored, so the count cannot go
            // negative and let later openers past the limit.
            --depth;
        }
    }
    return {};
}

namespace {

// Whole-number division rounds down: 1536 bytes reads as "1 KB".
std::string Amount(size_t bytes) {
    if (bytes >= 1024u * 1024u)
        return std::to_string(bytes / (1024u * 1024u)) + " MB";
    if (bytes >= 1024u)
        return std::to_string(bytes / 1024u) + " KB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::string JsonLimits::CheckSize(size_t bytes, size_t limit) {
    if (bytes <= limit)
        return {};
    return "the file is " + Amount(bytes) + ", more than the " + Amount(limit) + " it may hold";
}

} // namespace plat
