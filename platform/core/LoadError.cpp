/*
 * Formats load faults as printable lines, one per fault, leaving out the place and its colon when
 * the fault concerns the whole file.
 */
#include "platform/core/LoadError.h"

namespace plat {

std::string LoadError::ToString() const {
    if (place.empty())
        return file + ": " + message;
    return file + ":" + place + ": " + message;
}

std::vector<std::string> ErrorLines(const std::vector<LoadError>& errors) {
    std::vector<std::string> lines;
    lines.reserve(errors.size());
    for (const LoadError& e : errors)
        lines.push_back(e.ToString());
    return lines;
}

} // namespace plat
