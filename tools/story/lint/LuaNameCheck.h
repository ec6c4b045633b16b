// Finds names in conditions and scripts that nothing defines: functions called bare that are
// neither Lua's own nor registered by the game, and Variable["x"] that variables.json does not
// declare. A misspelt name compiles and only fails (or reads nil) when the line plays.
#pragma once

#include "tools/story/lint/StoryLint.h"

namespace ghostline::story {

// Unknown functions are warnings (a script may define a global for another). An undeclared
// variable is an error unless some script assigns it or some sequence names it (a command such
// as IsAtPlace sets the variable it is given); then it is a warning.
void CheckLuaNames(const LintContent& content, std::vector<LintFinding>& findings);

} // namespace ghostline::story
