// Finds texts the player would miss in a language: a term of the term tables with no text in
// one of the languages of languages.json (the game shows another language's text instead), a
// translation whose {0} placeholders differ from the other languages' (a name or a number
// would go missing), and a term the conversations name that no table holds (a meeting's
// reminder).
#pragma once

#include "tools/story/lint/StoryLint.h"

namespace ghostline::story {

void CheckLocalizationTerms(const LintContent& content, std::vector<LintFinding>& findings);

} // namespace ghostline::story
