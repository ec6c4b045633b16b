// The story functions: what conversations make happen in the world and on the phone. Other
// parts reach them by operation name (as a sequence's SendToManager does); each feature plugs
// its operations in here. An operation nobody handles does nothing.
#pragma once

#include "foundation/SceneSingleton.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ghostline {

class FunctionsManager : public SceneSingleton<FunctionsManager> {
public:
    using Operation = std::function<void(const std::vector<std::string>& args)>;

    void RegisterOperation(const std::string& name, Operation operation);
    void UnregisterOperation(const std::string& name);
    bool HasOperation(const std::string& name) const;
    // Runs the named operation; false when none is registered under that name.
    bool SendToManager(const std::string& name, const std::vector<std::string>& args = {});

private:
    std::map<std::string, Operation, std::less<>> operations;
};

} // namespace ghostline
