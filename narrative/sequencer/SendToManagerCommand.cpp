#include "narrative/sequencer/SendToManagerCommand.h"

#include "story/FunctionsManager.h"

namespace ghostline {

void SendToManagerCommand::Start(const plat::SequencerParams& params) {
    std::string operation = params.GetString(0);
    if (!operation.empty()) {
        std::vector<std::string> args;
        if (params.Count() > 1)
            args.push_back(params.GetString(1));
        // A misspelt or unbuilt operation would otherwise stall a story without a trace; the
        // log line names the conversation entry (see ghostline-story lint for a check ahead).
        if (!FunctionsManager::DeliverOperation(operation, args, params.GetBool(3, false)))
            LogError(FunctionsManager::GetInstanceDirectly()
                         ? "no one handles the operation \"" + operation + "\""
                         : "no story functions to receive the operation \"" + operation + "\"");
    }
    End();
}

} // namespace ghostline
