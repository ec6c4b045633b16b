/*
 * Scans the Lua text of conditions and scripts for bare calls and Variable["x"] uses, then reports
 * the names that nothing accounts for. ScanLua is a light tokenizer, not a parser: it judges a
 * word by its neighbours and records offsets, which Place later turns into line and column.
 * CheckLuaNames works in two passes. The first scans all texts and gathers what is defined or set
 * in any conversation; the second judges each use against those sets, so the order of the
 * conversations does not matter.
 */
#include "tools/story/lint/LuaNameCheck.h"

#include "narrative/LuaFunctionsManager.h"
#include "platform/dialogue/sequencer/SequenceParser.h"

#include <cctype>
#include <set>
#include <string_view>

namespace ghostline::story {

namespace {

// Lua's keywords and base functions; library tables (os.time, string.format) are called
// through a dot and are not looked at.
const std::set<std::string, std::less<>> kLuaNames = {
    "and",          "break",    "do",       "else",   "elseif", "end",    "false",
    "for",          "function", "goto",     "if",     "in",     "local",  "nil",
    "not",          "or",       "repeat",   "return", "then",   "true",   "until",
    "while",        "assert",   "error",    "ipairs", "next",   "pairs",  "pcall",
    "print",        "rawequal", "rawget",   "rawlen", "rawset", "select", "setmetatable",
    "getmetatable", "tonumber", "tostring", "type",   "unpack", "xpcall", "require"};

// A word followed by an opening parenthesis; offset is where the word starts in the scanned text.
struct Call {
    std::string name;
    size_t offset;
};

// A use of Variable["name"]; offset points at the word Variable, not at the quoted name. assigned
// is true when a single equals sign follows the bracket.
struct VariableUse {
    std::string name;
    size_t offset;
    bool assigned;
};

// What ScanLua gathers from one text. The names are copies, so they do not depend on the text
// staying alive.
struct Scan {
    std::vector<Call> calls;
    std::vector<VariableUse> variables;
    std::set<std::string> defined; // `function f(` and `local f`
};

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for bytes outside ASCII.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads the text once, skipping comments and string literals (their contents are no names).
Scan ScanLua(std::string_view text) {
    Scan scan;
    std::string previous; // the word before, for `function f` and `local f`
    char before = 0;      // the last character that is not a space, before this word
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Neither previous nor before changes here, so a comment between "function" and its name
        // does not part them.
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            size_t eol = text.find('\n', i);
            i = eol == std::string_view::npos ? text.size() : eol;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal. An unclosed literal runs to the end of the text and ends the scan.
            while (j < text.size() && text[j] != c)
                j += text[j] == '\\' ? 2 : 1;
            before = c;
            i = j + 1;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (!IsNameChar(c) || std::isdigit(static_cast<unsigned char>(c))) {
            // Numbers are skipped whole so that 1e5 is no name.
            if (std::isdigit(static_cast<unsigned char>(c)))
                while (i < text.size() && (IsNameChar(text[i]) || text[i] == '.'))
                    ++i;
            else
                ++i;
            // i is already past the number or symbol, so its last character is at i - 1. Clearing
            // previous matters for "function (x)": without it x would be recorded as a defined
            // function.
            before = text[i - 1];
            previous.clear();
            continue;
        }
        const size_t start = i;
        while (i < text.size() && IsNameChar(text[i]))
            ++i;
        std::string word(text.substr(start, i - start));
        // Looks past spaces without moving i, so "print (x)" counts as a call and the parenthesis
        // is still read by the main loop.
        size_t next = i;
        while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next])))
            ++next;
        // A word after a dot or colon belongs to a table or object: in os.time() only "time"
        // stands before the parenthesis, and it is not recorded as a call.
        const bool member = before == '.' || before == ':';
        // Tested first, so that the name in "function f(" is taken as a definition and not also as
        // a call of f.
        if (previous == "function" || previous == "local") {
            scan.defined.insert(word);
        } else if (word == "Variable" && !member && next + 1 < text.size() && text[next] == '[' &&
                   (text[next + 1] == '"' || text[next + 1] == '\'')) {
            const char quote = text[next + 1];
            const size_t nameStart = next + 2;
            const size_t nameEnd = text.find(quote, nameStart);
            // Only a plain quoted name closed at once by a bracket counts. In Variable["a" .. n]
            // the quote is followed by a space, so no use is recorded and the scan goes on behind
            // the word. substr gives an empty view at the very end of the text.
            if (nameEnd != std::string_view::npos && text.substr(nameEnd + 1, 1) == "]") {
                size_t after = nameEnd + 2;
                while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after])))
                    ++after;
                // One character tells an equals sign, two rule out a comparison: Variable["x"] = 1
                // assigns, Variable["x"] == 1 only reads.
                const bool assigned = text.substr(after, 1) == "=" && text.substr(after, 2) != "==";
                scan.variables.push_back(
                    {std::string(text.substr(nameStart, nameEnd - nameStart)), start, assigned});
                // Jumps behind the closing bracket and leaves the state as if that bracket had
                // just been read.
                i = nameEnd + 2;
                before = ']';
                previous.clear();
                continue;
            }
        } else if (!member && next < text.size() && text[next] == '(') {
            scan.calls.push_back({word, start});
        }
        previous = word;
        before = word.back();
    }
    return scan;
}

// "line 1, column 5" of an offset, as the sequence checks give places.
std::string Place(std::string_view text, size_t offset) {
    int line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The comparison is exact, upper and lower case included.
bool IsGameFunction(std::string_view name) {
    for (const char* known : LuaFunctionsManager::FunctionNames)
        if (name == known)
            return true;
    return false;
}

} // namespace

void CheckLuaNames(const LintContent& content, std::vector<LintFinding>& findings) {
    std::set<std::string, std::less<>> declared;
    for (const plat::Variable& variable : content.database.Variables())
        declared.insert(variable.name);

    struct Text {
        // Points into content.database, which has to stay unchanged while texts is in use.
        const plat::DialogueEntry* entry;
        const char* which;
        Scan scan;
    };
    std::vector<Text> texts;
    std::set<std::string, std::less<>> setSomewhere; // assigned in a script or named by a command
    std::set<std::string, std::less<>> definedSomewhere;
    for (const plat::Conversation& conversation : content.database.Conversations())
        for (const plat::DialogueEntry& entry : conversation.entries) {
            for (const auto& [text, which] :
                 {std::pair{&entry.condition, "condition"}, std::pair{&entry.script, "script"}}) {
                if (text->empty())
                    continue;
                Text t{&entry, which, ScanLua(*text)};
                for (const VariableUse& use : t.scan.variables)
                    if (use.assigned)
                        setSomewhere.insert(use.name);
                definedSomewhere.insert(t.scan.defined.begin(), t.scan.defined.end());
                // Comes last because the move gives away the scan that the two sets are filled
                // from.
                texts.push_back(std::move(t));
            }
            // All parameters are taken, whatever the command, since nothing here tells which ones
            // name variables. A match only turns an error into a warning.
            for (const plat::PackedString* sequence :
                 {&entry.sequence, &entry.responseMenuSequence})
                for (const plat::SequenceCommand& command :
                     plat::SequenceParser::Parse(*sequence).commands)
                    setSomewhere.insert(command.params.begin(), command.params.end());
        }

    for (const Text& t : texts) {
        const plat::DialogueEntry& e = *t.entry;
        // Offsets are only meaningful in the text they were scanned from, so the field is chosen
        // again by its label. The string_view makes this a comparison of characters, not of
        // pointers.
        const plat::PackedString& text =
            t.which == std::string_view("condition") ? e.condition : e.script;
        for (const Call& call : t.scan.calls) {
            if (kLuaNames.count(call.name) || IsGameFunction(call.name) ||
                definedSomewhere.count(call.name))
                continue;
            findings.push_back({e.source.file, e.conversationId, e.id,
                                std::string(t.which) + " " + Place(text, call.offset) +
                                    ": no Lua function \"" + call.name + "\"",
                                true});
        }
        for (const VariableUse& use : t.scan.variables) {
            if (declared.count(use.name))
                continue;
            // Decides both the wording and the severity: an undeclared "met" is a warning if a
            // script somewhere assigns it, an error if it is only read.
            const bool maybeSet = setSomewhere.count(use.name) > 0;
            findings.push_back({e.source.file, e.conversationId, e.id,
                                std::string(t.which) + " " + Place(text, use.offset) +
                                    ": the variable \"" + use.name +
                                    "\" is not in dialogue/variables.json" +
                                    (maybeSet ? " (it is set in play)" : ""),
                                maybeSet});
        }
    }
}

} // namespace ghostline::story
