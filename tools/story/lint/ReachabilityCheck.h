// Finds entries of a conversation that no link leads to from its START entry (0): a writer's
// line that would never be shown. A warning, since an entry may be kept on purpose for later.
#pragma once

#include "tools/story/lint/StoryLint.h"

namespace ghostline::story {

void CheckReachability(const LintContent& content, std::vector<LintFinding>& findings);

} // namespace ghostline::story
