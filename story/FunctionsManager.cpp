/*
 * Keeps one table of named handlers and runs a handler when its name is sent; the result tells a
 * caller whether the name was known, not whether the handler succeeded.
 */
#include "story/FunctionsManager.h"

namespace ghostline {

void FunctionsManager::RegisterOperation(const std::string& name, Operation operation) {
    // A second registration under a name replaces the first handler.
    operations[name] = std::move(operation);
}

void FunctionsManager::UnregisterOperation(const std::string& name) {
    operations.erase(name);
}

bool FunctionsManager::HasOperation(const std::string& name) const {
    return operations.count(name) != 0;
}

// Sorted by name, because the table is a std::map.
std::vector<std::string> FunctionsManager::OperationNames() const {
    std::vector<std::string> names;
    for (const auto& [name, operation] : operations)
        names.push_back(name);
    return names;
}

bool FunctionsManager::SendToManager(const std::string& name,
                                     const std::vector<std::string>& args) {
    auto it = operations.find(name);
    if (it == operations.end())
        return false;
    Operation op = it->second; // the operation may unregister itself
    op(args);
    return true;
}

} // namespace ghostline
