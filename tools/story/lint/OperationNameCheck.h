// Finds SendToManager commands in entry sequences that name, literally, an operation the game
// does not connect: in play they would only log an error and do nothing.
#pragma once

#include "tools/story/lint/StoryLint.h"

namespace ghostline::story {

void CheckSendToManagerOperations(const LintContent& content, std::vector<LintFinding>& findings);

} // namespace ghostline::story
