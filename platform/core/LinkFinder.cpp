#include "platform/core/LinkFinder.h"

#include <algorithm>
#include <cstddef>

namespace plat {

namespace {

constexpr size_t kHostMin = 2;
constexpr size_t kHostMax = 256;
constexpr size_t kTldMin = 2;
constexpr size_t kTldMax = 6;

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHostChar(char c) {
    return IsAlnum(c) || c == '-' || c == '@' || c == ':' || c == '%' || c == '.' || c == '_' ||
           c == '+' || c == '~' || c == '#' || c == '=';
}

bool IsPathChar(char c) {
    return IsAlnum(c) || c == '-' || c == '@' || c == ':' || c == '%' || c == '_' || c == '+' ||
           c == '.' || c == '~' || c == '#' || c == '?' || c == '&' || c == '/' || c == '=';
}

bool IsWordChar(char c) {
    return IsAlnum(c) || c == '_';
}

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

// The end of the host and top-level domain that start at `p`, as the expression's first
// choice would take them: the longest host, then the longest domain ending at a word boundary.
// npos when none fits.
size_t HostEnd(std::string_view text, size_t p) {
    // Host, dot and domain are all host characters, so they lie within this run.
    const size_t limit = std::min(text.size(), p + kHostMax + 1 + kTldMax);
    size_t run = p;
    while (run < limit && IsHostChar(text[run]))
        ++run;
    const size_t longest = std::min(kHostMax, run - p);
    for (size_t host = longest; host >= kHostMin; --host) {
        const size_t dot = p + host;
        if (dot >= text.size() || text[dot] != '.')
            continue;
        size_t lower = 0; // lower-case letters after the dot
        while (lower < kTldMax && dot + 1 + lower < text.size() && IsLower(text[dot + 1 + lower]))
            ++lower;
        for (size_t tld = lower; tld >= kTldMin; --tld) {
            const size_t end = dot + 1 + tld;
            // The domain ends in a letter, so the boundary needs a non-word character (or the end).
            if (end == text.size() || !IsWordChar(text[end]))
                return end;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string_view FindWebLink(std::string_view text) {
    for (size_t at = text.find("http"); at != std::string_view::npos;
         at = text.find("http", at + 1)) {
        size_t p = at + 4;
        if (p < text.size() && text[p] == 's')
            ++p;
        if (text.substr(p, 3) != "://")
            continue;
        size_t end = HostEnd(text, p + 3);
        if (end == std::string_view::npos)
            continue;
        while (end < text.size() && IsPathChar(text[end]))
            ++end;
        return text.substr(at, end - at);
    }
    return {};
}

} // namespace plat
