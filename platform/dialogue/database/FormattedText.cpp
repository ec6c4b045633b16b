/*
 * Turns a raw line into display text, emphasis spans and a menu position in one pass from left to
 * right. Parse hands a fresh record to ParseInto, which copies plain characters and resolves each
 * bracketed tag with the help of the two small functions above it. At most one emphasis is open at
 * a time.
 */
#include "platform/dialogue/database/FormattedText.h"

#include <charconv>

namespace plat {

namespace {

bool ParseInt(std::string_view s, int& out) {
    if (s.empty())
        return false;
    // The number must fill the whole text: "3x" stops before the x and is refused.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "[em2]" → 2, "[/em2]" → -2, else 0. `tag` is the text between the brackets.
int EmphasisTag(std::string_view tag) {
    bool closing = !tag.empty() && tag[0] == '/';
    if (closing)
        tag.remove_prefix(1);
    if (tag.size() != 3 || tag.substr(0, 2) != "em" || tag[2] < '1' || tag[2] > '9')
        return 0;
    int n = tag[2] - '0';
    return closing ? -n : n;
}

} // namespace

FormattedText FormattedTextParser::Parse(std::string_view raw,
                                         const std::vector<Emphasis>& emphases,
                                         const VariableText& variableText) {
    FormattedText out;
    ParseInto(out, raw, emphases, variableText);
    return out;
}

void FormattedTextParser::ParseInto(FormattedText& out, std::string_view raw,
                                    const std::vector<Emphasis>& emphases,
                                    const VariableText& variableText) {
    // raw must not view out.text, which is emptied before raw is read.
    out.text.clear();
    out.emphases.clear();
    out.position = -1;
    out.text.reserve(raw.size());

    int open = 0;         // the emphasis number now open, 0 none
    size_t openAt = 0;    // its start in out.text
    size_t openTagAt = 0; // where its tag was written in out.text, to restore it if unclosed
    size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        size_t close = c == '[' ? raw.find(']', i + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out.text.push_back(c);
            ++i;
            continue;
        }
        std::string_view tag = raw.substr(i + 1, close - i - 1);
        int em = EmphasisTag(tag);
        int value = 0;
        // An opening tag inside an open span, or a number beyond the list, stays as text; this
        // also keeps the index open - 1 valid below.
        if (em > 0 && open == 0 && static_cast<size_t>(em) <= emphases.size()) {
            open = em;
            openTagAt = out.text.size();
            openAt = out.text.size();
        } else if (em < 0 && -em == open) {
            // "a[em1]bc[/em1]" gives start 1, length 2; an empty span is dropped along with its
            // tags.
            if (out.text.size() > openAt)
                out.emphases.push_back(
                    {openAt, out.text.size() - openAt, emphases[static_cast<size_t>(open - 1)]});
            open = 0;
        } else if (tag.starts_with("position=") && ParseInt(tag.substr(9), value)) {
            out.position = value;
        } else if (tag.starts_with("var=") && variableText) {
            // The answer is not scanned again, so brackets in it show as they are.
            out.text += variableText(tag.substr(4));
        } else {
            out.text.append(raw.substr(i, close - i + 1));
        }
        i = close + 1;
    }
    // Spans are recorded on closing, so earlier ones end at or before openTagAt and the insertion
    // shifts none of their offsets.
    if (open != 0) {
        // An unclosed emphasis: give the writer back the tag as written.
        out.text.insert(openTagAt, "[em" + std::to_string(open) + "]");
    }
}

} // namespace plat
