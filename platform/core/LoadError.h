// What a loader of the game's files (the conversation database, the term tables, settings)
// reports about one fault: which file, where in it, and what is wrong. Loaders collect every
// fault of a file before giving up, so an author fixes them in one pass.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct LoadError {
    std::string file;
    std::string place; // a JSON path, "line:column", or empty for the whole file
    std::string message;

    // "file:place: message" ("file: message" without a place).
    std::string ToString() const;
    bool operator==(const LoadError&) const = default;
};

// Each error as ToString gives it, in order.
std::vector<std::string> ErrorLines(const std::vector<LoadError>& errors);

} // namespace plat
