/*
 * Writes one log line per update and never calls End.
 */
#include "narrative/sequencer/LogCommand.h"

#include "platform/core/Log.h"

namespace ghostline {

void LogCommand::Update(double /*deltaTime*/) {
    plat::Log::Info(Line);
}

} // namespace ghostline
