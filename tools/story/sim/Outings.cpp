/*
 * Turns the text of one "when" line into a variable name and an ordered list of steps. ParseOuting
 * splits at the first colon, then at commas, then at whitespace, and checks each step against a
 * table of known names. The first fault ends the parse with a message in `error` and no partial
 * result.
 */
#include "tools/story/sim/Outings.h"

#include <sstream>

namespace ghostline::story {

namespace {

// Carriage returns count as blank too. The early return for all-blank text matters because substr
// would throw if given npos as its start.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

std::optional<Outing> ParseOuting(const std::string& text, std::string& error) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        error = "expected 'when VARIABLE: step, step, ...'";
        return std::nullopt;
    }
    Outing outing;
    outing.variable = Trim(text.substr(0, colon));
    if (outing.variable.empty() || outing.variable.find(' ') != std::string::npos) {
        error = "'when' needs one dialogue variable before ':'";
        return std::nullopt;
    }
    std::istringstream steps(text.substr(colon + 1));
    std::string part;
    while (std::getline(steps, part, ',')) {
        std::istringstream words(part);
        std::string name, argument, extra;
        // An extraction that finds no word leaves its string empty, so `extra` is filled only when
        // a step has more than two words.
        words >> name >> argument >> extra;
        if (name.empty()) {
            error = "an empty step";
            return std::nullopt;
        }
        struct Known {
            const char* name;
            OutingStep::Kind kind;
            bool takesArgument;
        };
        static const Known known[] = {{"eye", OutingStep::Kind::Eye, false},
                                      {"lock", OutingStep::Kind::Lock, true},
                                      {"leave", OutingStep::Kind::Leave, false},
                                      {"card", OutingStep::Kind::Card, true},
                                      {"memory", OutingStep::Kind::Memory, true}};
        const Known* step = nullptr;
        for (const Known& k : known)
            if (name == k.name)
                step = &k;
        if (!step) {
            error = "'" + name + "' is no step (eye, lock CODE, leave, card NAME, memory N)";
            return std::nullopt;
        }
        // The two sides are equal exactly when the argument disagrees with the table: "lock" gives
        // true == true and "eye now" gives false == false, while "lock 1130" gives true == false
        // and passes.
        if (step->takesArgument == argument.empty() || !extra.empty()) {
            error = "'" + name + "' takes " +
                    (step->takesArgument ? "one word after it" : "nothing after it");
            return std::nullopt;
        }
        if (step->kind == OutingStep::Kind::Memory &&
            argument.find_first_not_of("0123456789") != std::string::npos) {
            error = "'memory' takes the cover's number (1, 2, ...), not '" + argument + "'";
            return std::nullopt;
        }
        outing.steps.push_back({step->kind, argument});
    }
    if (outing.steps.empty()) {
        error = "no steps after ':'";
        return std::nullopt;
    }
    return outing;
}

} // namespace ghostline::story
