/*
 * Escapes text byte by byte for URLs and form bodies, and converts bytes to and from Base64. The
 * escaping functions differ in which bytes they keep and in how they write a space, and share
 * AppendPercent for the rest. UTF-8 needs no decoding first: each byte of a multi-byte character
 * gets its own escape.
 */
#include "platform/net/WireText.h"

#include <cstring>

namespace plat {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

// Two upper-case hex digits, high half first: 0xC3 becomes "%C3".
void AppendPercent(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// The form rules differ from IsUnreserved: "*" is kept and "~" is escaped, so "a b~" becomes
// "a+b%7E".
std::string FormComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c == ' ')
            out += '+';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '*' || c == '-' || c == '.' || c == '_')
            out += char(c);
        else
            AppendPercent(out, c);
    }
    return out;
}

} // namespace

std::string EncodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Empty only before the first field, since each field writes at least its "=".
        if (!out.empty())
            out += '&';
        out += FormComponent(name);
        out += '=';
        out += FormComponent(value);
    }
    return out;
}

std::string EscapeDataString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (IsUnreserved(c))
            out += char(c);
        else
            AppendPercent(out, c);
    }
    return out;
}

std::string EscapeUriString(std::string_view text) {
    static constexpr const char* kReserved = ":/?#[]@!$&'()*+,;=";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // strchr also finds the terminating zero, so without the test for 0 a zero byte would pass
        // as a reserved character.
        if (IsUnreserved(c) || (c != 0 && std::strchr(kReserved, c)))
            out += char(c);
        else
            AppendPercent(out, c);
    }
    return out;
}

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes remain, and the missing ones count as zero bits: the single byte 0x4D gives
    // indexes 19 and 16, hence "TQ==".
    if (size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int count = 0;
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '=')
        --end;
    if (text.size() - end > 2)
        return std::nullopt;
    for (size_t i = 0; i < end; ++i) {
        int v = value(text[i]);
        if (v < 0)
            return std::nullopt;
        // Only the low `count` bits are still to be written; older ones may shift out at the top
        // of the unsigned value.
        bits = (bits << 6) | unsigned(v);
        count += 6;
        // "TQ" gathers 12 bits, 19 << 6 | 16 = 1232; shifted right by the 4 spare bits that is 77,
        // or 0x4D. The spare bits are dropped at the end.
        if (count >= 8) {
            count -= 8;
            out.push_back(uint8_t((bits >> count) & 0xFF));
        }
    }
    return out;
}

} // namespace plat
