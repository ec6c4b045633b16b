// Something that takes operations by name, as a conversation's SendToManager delivers them to
// the story functions' object (and, when broadcast, to the objects below it).
#pragma once

#include <string>
#include <vector>

namespace ghostline {

class OperationReceiver {
public:
    virtual ~OperationReceiver() = default;
    // True when this receiver has an operation of that name (and ran it).
    virtual bool ReceiveOperation(const std::string& name,
                                  const std::vector<std::string>& args) = 0;
};

} // namespace ghostline
