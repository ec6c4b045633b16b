/*
 * Turns a route text with numbered placeholders into a regular expression once, then tests request
 * targets against it. Parse gathers plain text and flushes it, escaped, before each capture,
 * noting which placeholder the capture stands for; Matches follows these notes to put the decoded
 * texts in placeholder order.
 */
#include "tools/places/lib/RouteTemplate.h"

#include <algorithm>
#include <cctype>

namespace ghostline::places {

namespace {

// Without this the '?' before a route's query would act as a regex operator: "/a?b" must become
// "/a\?b".
std::string EscapeForRegex(const std::string& literal) {
    std::string out;
    for (char c : literal) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   std::isxdigit((unsigned char)text[i + 1]) &&
                   std::isxdigit((unsigned char)text[i + 2])) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<RouteTemplate> RouteTemplate::Parse(const std::string& route) {
    if (route.empty())
        return std::nullopt;
    RouteTemplate t;
    std::string regex, literal;
    for (size_t i = 0; i < route.size(); ++i) {
        char c = route[i];
        // A doubled brace is one literal brace, so it must be tested before the placeholder case.
        if ((c == '{' || c == '}') && i + 1 < route.size() && route[i + 1] == c) {
            literal += c;
            ++i;
        } else if (c == '{') {
            size_t close = route.find('}', i);
            if (close == std::string::npos)
                return std::nullopt;
            std::string number = route.substr(i + 1, close - i - 1);
            if (number.empty() || !std::all_of(number.begin(), number.end(), ::isdigit))
                return std::nullopt;
            // The capture stops at '&', '/', '?' and '#', so a value cannot swallow the next
            // member; it may be empty.
            regex += EscapeForRegex(literal) + "([^&/?#]*)";
            literal.clear();
            int n = std::stoi(number);
            t.order.push_back(n);
            // The highest number plus one, not the number of captures: "{0}" and "{2}" give 3, and
            // args[1] stays empty.
            t.count = std::max(t.count, n + 1);
            i = close;
        } else if (c == '}') {
            return std::nullopt;
        } else {
            literal += c;
        }
    }
    regex += EscapeForRegex(literal);
    t.hasQuery = route.find('?') != std::string::npos;
    // Members the client appends after the route's own ("&language=en"), or a query part for
    // a route without one.
    regex += t.hasQuery ? "(?:&(.*))?" : "(?:\\?(.*))?";
    t.pattern = std::regex(regex);
    return t;
}

std::optional<RouteTemplate::Match> RouteTemplate::Matches(const std::string& target) const {
    std::smatch m;
    if (!std::regex_match(target, m, pattern))
        return std::nullopt;
    Match out;
    out.args.resize(count);
    // Capture 0 is the whole match, so placeholder i is at i + 1 and the extra query follows the
    // last one.
    for (size_t i = 0; i < order.size(); ++i)
        out.args[order[i]] = PercentDecode(m[i + 1].str());
    out.extraQuery = m[order.size() + 1].str();
    return out;
}

} // namespace ghostline::places
