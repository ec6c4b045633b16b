// Texts the services put on the wire and into the save: numbered-placeholder formatting and
// the general decimal form of 32-bit floats.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ghostline {

class ServiceTextUtility {
public:
    // Replaces {0}, {1}, ... with the arguments; "{{" and "}}" stand for single braces. A
    // placeholder without an argument or a stray brace is left as it stands and logged.
    static std::string Format(std::string_view format, const std::vector<std::string>& args);

    // The shortest general decimal form with up to seven significant digits, "." as the
    // decimal separator, no grouping: 25.06f -> "25.06", 121.5f -> "121.5", 1e-05f -> "1E-05".
    static std::string FloatText(float value);
    // A 32-bit float from decimal text (surrounding blanks allowed); empty when it is none.
    static std::optional<float> ParseFloat(std::string_view text);

    // Latitude and longitude joined by "," with no blank: the position text of the save.
    static std::string PositionText(float latitude, float longitude);
    // The two floats of a position text; empty when it is not one.
    static std::optional<std::pair<float, float>> ParsePositionText(std::string_view text);
};

} // namespace ghostline
