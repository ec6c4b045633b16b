// A line's text with its markup resolved, as the UI shows it.
//
// Markup in entry texts:
//   [em1]..[/em1] .. [em4]..[/em4]  a span in the database's emphasis 1..4 (colour, bold,
//                                   italic, underline)
//   [position=N]                    a reply that goes to fixed menu button N (removed)
//   [var=Name]                      the text of the Lua variable Name (through a callback)
// Unknown or unbalanced tags stay in the text as written, so a writer sees them.
#pragma once

#include "platform/dialogue/database/DialogueTypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct EmphasisSpan {
    size_t start = 0;  // byte offset in FormattedText::text
    size_t length = 0; // bytes
    Emphasis emphasis;
    bool operator==(const EmphasisSpan&) const = default;
};

struct FormattedText {
    std::string text;
    std::vector<EmphasisSpan> emphases; // in order of their start
    int position = -1;                  // [position=N], -1 without

    bool operator==(const FormattedText&) const = default;
};

class FormattedTextParser {
public:
    // Answers the text of a variable for [var=Name]; without it the tag stays as written.
    using VariableText = std::function<std::string(std::string_view name)>;

    static FormattedText Parse(std::string_view raw, const std::vector<Emphasis>& emphases,
                               const VariableText& variableText = {});
    // Into an existing record, reusing its storage (for replaying long histories).
    static void ParseInto(FormattedText& out, std::string_view raw,
                          const std::vector<Emphasis>& emphases,
                          const VariableText& variableText = {});
};

} // namespace plat
