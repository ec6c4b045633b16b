/*
 * Writes text as a quoted JSON string in one pass over its bytes. Bytes that may stay as they are
 * gather in a run, which is copied in one append when a byte needs escaping or replacing, and once
 * more at the end. A UTF-8 check decides which bytes from 0x80 up stay.
 */
#include "platform/core/JsonText.h"

#include <cstdint>

namespace plat {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
    auto cont = [&](size_t k, uint8_t lo = 0x80, uint8_t hi = 0xBF) {
        return at(k) >= lo && at(k) <= hi; // at() answers 0 past the end
    };
    uint8_t b0 = at(i);
    // Two-byte leads start at C2 because C0 and C1 could only begin overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    // The narrowed second byte refuses overlong forms, such as E0 80 80 for U+0000.
    if (b0 == 0xE0)
        return cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;
    if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF)
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    // ED followed by A0 or more would encode a surrogate, U+D800 to U+DFFF.
    if (b0 == 0xED)
        return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
    if (b0 == 0xF0)
        return cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3)
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    // F4 followed by 90 or more would lie beyond U+10FFFF.
    if (b0 == 0xF4)
        return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    return 0;
}

} // namespace

void AppendJsonString(std::string& out, std::string_view s, bool* repaired) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    size_t run = 0; // start of the pending run of bytes copied as they are
    for (size_t i = 0; i < s.size();) {
        auto c = uint8_t(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (size_t n = Utf8SequenceLength(s, i)) {
                i += n;
                continue;
            }
        }
        out.append(s.data() + run, i - run);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out += "\xEF\xBF\xBD"; // a byte that starts no valid UTF-8 sequence
                // Set but not cleared here, so the caller initialises the flag and can share it
                // across several calls.
                if (repaired)
                    *repaired = true;
            }
        }
        // Steps over one byte only, so the next is judged afresh: E2 82 41 gives two U+FFFD and
        // then "A".
        run = ++i;
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

std::string JsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendJsonString(out, text);
    return out;
}

} // namespace plat
