#include "narrative/sequencer/SendToManagerCommand.h"

#include "story/FunctionsManager.h"

namespace ghostline {

void SendToManagerCommand::Start(const plat::SequencerParams& params) {
    std::string operation = params.GetString(0);
    if (!operation.empty()) {
        std::vector<std::string> args;
        if (params.Count() > 1)
            args.push_back(params.GetString(1));
        FunctionsManager::DeliverOperation(operation, args, params.GetBool(3, false));
    }
    End();
}

} // namespace ghostline
