// `ghostline-story lint`: checks a content folder without playing it and reports what would go
// wrong in play, one finding per line. Each check is a function over the loaded content (see
// the table in StoryLint.cpp); a new check is a new file and a new row.
#pragma once

#include "narrative/CharacterDataCollection.h"
#include "platform/dialogue/database/ConversationDatabase.h"

#include <optional>
#include <string>
#include <vector>

namespace ghostline::story {

struct LintOptions {
    std::string contentDir; // empty: the built-in content folder
    bool help = false;
};

// One fault, placed where a writer finds it.
struct LintFinding {
    std::string file; // "dialogue/conversations/lin.json", from the content folder
    int conversationId = -1;
    int entryId = -1; // -1 for a fault of the conversation or the file
    std::string message;
    // A warning is what may well be intended (a name set at run time, an entry kept for
    // later); it is printed but does not fail the lint.
    bool warning = false;

    // "dialogue/conversations/lin.json: conversation 3 entry 5: <message>"
    std::string ToString() const;
};

// What the checks look at: the content as the game loads it.
struct LintContent {
    std::string dir; // the content folder
    const plat::ConversationDatabase& database;
    const CharacterDataCollection* characters; // null when characters.json did not load
    std::vector<std::string> languageCodes;    // of localization/languages.json
};

// A check: adds its findings for the loaded content.
using LintCheck = void (*)(const LintContent& content, std::vector<LintFinding>& findings);

struct LintResult {
    // What the game's own load refuses ("file:place: message"), each one an error.
    std::vector<std::string> loadErrors;
    std::vector<LintFinding> findings; // errors and warnings, in check order
    size_t ErrorCount() const;
    // 0: no errors (warnings allowed); 1: an error or a load error.
    int ExitCode() const { return loadErrors.empty() && ErrorCount() == 0 ? 0 : 1; }
};

const char* LintUsage();
std::optional<LintOptions> ParseLintArgs(const std::vector<std::string>& args, std::string& error);
// Loads the content folder as the game does and runs every check on what loaded.
LintResult Lint(const LintOptions& options);

} // namespace ghostline::story
