/*
 * Runs the content lint: parses its options, loads the content as the game does and passes it
 * through the table of checks. The checks share one LintContent and append to one list, so
 * findings come in table order. Load errors are kept apart from findings, and file names are
 * shortened only after the last check has run.
 */
#include "tools/story/lint/StoryLint.h"

#include "app/scene/GameContent.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "tools/story/lint/LocalizationCheck.h"
#include "tools/story/lint/LuaNameCheck.h"
#include "tools/story/lint/MediaCheck.h"
#include "tools/story/lint/OperationNameCheck.h"
#include "tools/story/lint/ReachabilityCheck.h"

#include <algorithm>
#include <filesystem>

namespace ghostline::story {

namespace {

struct NamedCheck {
    const char* name;
    LintCheck run;
};

// Every check, in the order their findings are reported.
constexpr NamedCheck kChecks[] = {
    {"operations", CheckSendToManagerOperations},
    {"lua names", CheckLuaNames},
    {"pictures", CheckPictures},
    {"videos", CheckVideos},
    {"subtitles", CheckSubtitles},
    {"reachability", CheckReachability},
    {"localization", CheckLocalizationTerms},
};

} // namespace

// Negative ids are left out. A warning for conversation 3, entry 7 reads "a.json: conversation 3
// entry 7: warning: ...", a table finding just "a.csv: ...".
std::string LintFinding::ToString() const {
    std::string out = file;
    if (conversationId >= 0)
        out += ": conversation " + std::to_string(conversationId);
    if (entryId >= 0)
        out += " entry " + std::to_string(entryId);
    return out + ": " + (warning ? "warning: " : "") + message;
}

// Counts neither warnings nor loadErrors; a caller that wants to know whether the content is sound
// has to look at loadErrors too.
size_t LintResult::ErrorCount() const {
    return std::count_if(findings.begin(), findings.end(),
                         [](const LintFinding& f) { return !f.warning; });
}

const char* LintUsage() {
    return "usage: ghostline-story lint [options]\n"
           "  --content DIR        the content folder to check (default: the built-in content/)\n"
           "  --help               show this text\n";
}

// Gives nothing and sets error at the first bad argument. Help does not end the parsing, so an
// unknown option after --help still fails. If --content is repeated, the last one counts.
std::optional<LintOptions> ParseLintArgs(const std::vector<std::string>& args, std::string& error) {
    LintOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--content") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            o.contentDir = args[++i];
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

LintResult Lint(const LintOptions& options) {
    LintResult result;
    const std::string contentDir =
        options.contentDir.empty() ? plat::Paths::ContentDir() : options.contentDir;
    // The game's own load and its checks (links, rules, Lua syntax, sequencer commands,
    // characters) report first; the lint's checks then run on whatever did load.
    GameContent loaded = GameContent::Load(contentDir);
    result.loadErrors = std::move(loaded.errors);
    // With no conversations loaded the checks are skipped, and the result holds the load errors
    // alone.
    if (loaded.database.Conversations().empty())
        return result;
    // The characters are passed as a bare pointer that loaded still owns, so loaded has to outlive
    // the checks.
    LintContent content{contentDir, loaded.database, loaded.characters.get(), {}};
    // Read after the load. The subtitle and table checks go by this list and find nothing to
    // compare if it is empty.
    for (const plat::Language& language : plat::Localization::Shared().Languages())
        content.languageCodes.push_back(language.code);
    for (const NamedCheck& check : kChecks)
        check.run(content, result.findings);
    // Named as the writer sees them, from the content folder.
    for (LintFinding& finding : result.findings) {
        // If no relative path can be formed, the finding keeps the name it had. Otherwise
        // content/dialogue/a.json becomes dialogue/a.json, with forward slashes on any platform.
        std::error_code ec;
        std::filesystem::path relative = std::filesystem::relative(finding.file, contentDir, ec);
        if (!ec && !relative.empty())
            finding.file = relative.generic_string();
    }
    return result;
}

} // namespace ghostline::story
