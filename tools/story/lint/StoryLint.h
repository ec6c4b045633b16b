// `ghostline-story lint`: checks a content folder without playing it and reports what would go
// wrong in play, one finding per line. Each check is a function over the loaded content (see
// the table in StoryLint.cpp); a new check is a new file and a new row.
#pragma once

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

    // "dialogue/conversations/lin.json: conversation 3 entry 5: <message>"
    std::string ToString() const;
};

// A check: adds its findings for the loaded conversations.
using LintCheck = void (*)(const plat::ConversationDatabase& database,
                           std::vector<LintFinding>& findings);

struct LintResult {
    std::vector<std::string> loadErrors; // the content could not be loaded
    std::vector<LintFinding> findings;
    // 0: clean; 1: findings or load errors.
    int ExitCode() const { return loadErrors.empty() && findings.empty() ? 0 : 1; }
};

const char* LintUsage();
std::optional<LintOptions> ParseLintArgs(const std::vector<std::string>& args, std::string& error);
// Loads the dialogue of the content folder and runs every check.
LintResult Lint(const LintOptions& options);

} // namespace ghostline::story
