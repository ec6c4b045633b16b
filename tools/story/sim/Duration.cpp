/*
 * Converts between seconds and texts such as "1h30m". Reading adds up number and unit pairs and
 * refuses the whole text at the first thing that does not fit; writing splits rounded seconds from
 * days downwards.
 */
#include "tools/story/sim/Duration.h"

#include <cmath>
#include <cstdint>

namespace ghostline::story {

// "1h30m" gives 3600 + 1800 = 5400. Units may come in any order and repeat: "30m1h" is also 5400.
std::optional<double> ParseDuration(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    double total = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t digits = i;
        int64_t n = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            n = n * 10 + (text[digits] - '0');
            // Checked after every digit, so n stays far below the int64_t limit however many
            // digits follow.
            if (n > 1'000'000'000)
                return std::nullopt; // far beyond any story
            ++digits;
        }
        if (digits == i || digits >= text.size())
            return std::nullopt; // a number needs a unit, a unit needs a number
        double unit = 0;
        switch (text[digits]) {
        case 'd':
            unit = 86400;
            break;
        case 'h':
            unit = 3600;
            break;
        case 'm':
            unit = 60;
            break;
        case 's':
            unit = 1;
            break;
        default:
            return std::nullopt;
        }
        total += double(n) * unit;
        i = digits + 1;
    }
    return total;
}

std::string FormatDuration(double seconds) {
    // Negative input counts as 0, and the rest is rounded to the nearest second: 89.6 becomes 90,
    // written "1m30s".
    int64_t s = int64_t(std::llround(seconds < 0 ? 0 : seconds));
    if (s == 0)
        return "0s";
    std::string out;
    // Must run from largest to smallest, as each unit passes on only its remainder. Units with a
    // count of zero are left out: 86460 gives "1d1m".
    const std::pair<int64_t, char> units[] = {{86400, 'd'}, {3600, 'h'}, {60, 'm'}, {1, 's'}};
    for (auto [size, name] : units) {
        if (s >= size) {
            out += std::to_string(s / size) + name;
            s %= size;
        }
    }
    return out;
}

} // namespace ghostline::story
