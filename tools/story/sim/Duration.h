// Lengths of story time as writers type them: "3d", "90m", "1h30m", "45s", "2d12h".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ghostline::story {

// Seconds of a duration made of whole numbers each followed by d, h, m or s; empty when the
// text is not one (no unit, unknown unit, negative or empty).
std::optional<double> ParseDuration(std::string_view text);

// The shortest such text for a whole number of seconds ("3d", "1h30m", "0s").
std::string FormatDuration(double seconds);

} // namespace ghostline::story
