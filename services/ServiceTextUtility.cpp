/*
 * Builds and reads the small texts used for requests and saves. Format makes one pass over its
 * pattern, while the position functions are built on FloatText and ParseFloat. Numbers go through
 * to_chars and from_chars, which ignore the locale, so the decimal separator stays "." on every
 * system and cannot be confused with the comma between two floats.
 */
#include "services/ServiceTextUtility.h"

#include "platform/core/Log.h"

#include <charconv>
#include <cmath>

namespace ghostline {

std::string ServiceTextUtility::Format(std::string_view format,
                                       const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 32);
    bool faulty = false;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are taken before placeholders, so "{{0}}" gives the text "{0}" and not an
        // argument.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = format.find('}', i);
            size_t index = 0;
            // At least one digit is needed between the braces, so "{}" is no placeholder.
            bool number = close != std::string_view::npos && close > i + 1;
            for (size_t k = i + 1; number && k < close; ++k) {
                // The limit on index stops a long run of digits before it can overflow: the
                // largest value reached is 10009.
                if (format[k] < '0' || format[k] > '9' || index > 1000)
                    number = false;
                else
                    index = index * 10 + size_t(format[k] - '0');
            }
            if (number && index < args.size()) {
                // The argument is appended as it is and the scan goes on after the closing brace,
                // so braces inside an argument are not expanded.
                out += args[index];
                i = close;
                continue;
            }
            faulty = true;
        } else if (c == '}') {
            faulty = true;
        }
        out += c;
    }
    if (faulty)
        plat::Log::Error("format text \"" + std::string(format) + "\" does not fit its " +
                         std::to_string(args.size()) + " arguments");
    return out;
}

std::string ServiceTextUtility::FloatText(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return "0"; // also for -0
    char buffer[32];
    // Seven digits hide the binary rounding of a float: 25.06f is stored as about 25.0599995 and
    // still gives "25.06". Larger values switch to an exponent, so 12345678 becomes
    // "1.234568E+07".
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    if (ec != std::errc())
        return "0";
    std::string text(buffer, end);
    for (char& ch : text)
        if (ch == 'e')
            ch = 'E';
    return text;
}

std::optional<float> ServiceTextUtility::ParseFloat(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end test refuses trailing characters, so "12abc" is no number; a value beyond the range
    // of a float fails through ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::string ServiceTextUtility::PositionText(float latitude, float longitude) {
    return FloatText(latitude) + "," + FloatText(longitude);
}

std::optional<std::pair<float, float>>
ServiceTextUtility::ParsePositionText(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto lat = ParseFloat(text.substr(0, comma));
    // Only the first comma splits the text. In "1,2,3" the second part is "2,3", which ParseFloat
    // refuses, so the whole text is refused.
    auto lng = ParseFloat(text.substr(comma + 1));
    if (!lat || !lng)
        return std::nullopt;
    return std::pair{*lat, *lng};
}

} // namespace ghostline
