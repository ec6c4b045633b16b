// A JSON syntax error in the game's words. The JSON library's message leads with its own
// prefix and the place ("[json.exception.parse_error.101] parse error at line 1, column 5: ");
// loaders name the place themselves, so only the cause is kept.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// "syntax error: " and what follows "column N: " in the library's message (all of it when
// there is no such part).
inline std::string JsonSyntaxError(std::string_view what) {
    size_t col = what.find("column ");
    size_t colon = col == std::string_view::npos ? std::string_view::npos : what.find(": ", col);
    return "syntax error: " +
           std::string(colon == std::string_view::npos ? what : what.substr(colon + 2));
}

} // namespace plat
