// A route text of the backend settings ("/api/places/check?type={0}&lat={1}&lng={2}") turned
// round: it tells whether a request target is that route and, if so, the texts that stood in
// for its placeholders. The server reads the same settings as the game's client, so whatever
// routes the client speaks, the server answers.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace ghostline::places {

class RouteTemplate {
public:
    struct Match {
        std::vector<std::string> args; // by placeholder number, percent-decoded
        std::string extraQuery;        // members after the route's own ("language=en")
    };

    // Empty for a route text that is empty or whose braces do not pair.
    static std::optional<RouteTemplate> Parse(const std::string& route);

    std::optional<Match> Matches(const std::string& target) const;

private:
    std::regex pattern;
    std::vector<int> order; // the placeholder number of each capture
    int count = 0;
    bool hasQuery = false;
};

// %XX and '+' of a query value.
std::string PercentDecode(const std::string& text);

} // namespace ghostline::places
