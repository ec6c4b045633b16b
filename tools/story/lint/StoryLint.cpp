#include "tools/story/lint/StoryLint.h"

#include "platform/fs/Paths.h"
#include "tools/story/lint/OperationNameCheck.h"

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
};

} // namespace

std::string LintFinding::ToString() const {
    std::string out = file + ":";
    if (conversationId >= 0)
        out += " conversation " + std::to_string(conversationId);
    if (entryId >= 0)
        out += " entry " + std::to_string(entryId);
    return out + ": " + message;
}

const char* LintUsage() {
    return "usage: ghostline-story lint [options]\n"
           "  --content DIR        the content folder to check (default: the built-in content/)\n"
           "  --help               show this text\n";
}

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
    plat::DatabaseLoad load = plat::ConversationDatabase::LoadFolder(contentDir + "/dialogue");
    if (!load.Ok()) {
        result.loadErrors = load.ErrorLines();
        return result;
    }
    for (const NamedCheck& check : kChecks)
        check.run(load.database, result.findings);
    // Named as the writer sees them, from the content folder.
    for (LintFinding& finding : result.findings) {
        std::error_code ec;
        std::filesystem::path relative = std::filesystem::relative(finding.file, contentDir, ec);
        if (!ec && !relative.empty())
            finding.file = relative.generic_string();
    }
    return result;
}

} // namespace ghostline::story
