/*
 * Turns members of a parsed JSON answer into typed values and gathers the faults in one shared
 * state. The readers of a named member let Member settle whether it is there, then check its kind
 * and report through Fail. An empty result means either an absent optional member or a fault, so
 * the caller must ask Ok() before using what it read. Nothing sets ok back to true, so each answer
 * needs a new object.
 */
#include "services/RecordFields.h"

#include <cmath>
#include <cstdio>

namespace ghostline {

namespace {
// "%g" drops trailing zeros, so a limit of 90.0 reads as 90 and not as 90.000000.
std::string Bound(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}
} // namespace

// The text is written only while ok is still true, so that test must come before ok is cleared.
// The constant false lets WrongKind return this call directly.
bool RecordFields::Fail(const std::string& what) {
    if (ok && error)
        *error = what;
    ok = false;
    return false;
}

std::string RecordFields::Path(std::string_view parent, std::string_view key) {
    return parent.empty() ? std::string(key) : std::string(parent) + "." + std::string(key);
}

std::string RecordFields::Path(std::string_view parent, size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

std::string RecordFields::Describe(const plat::JsonValue& value) {
    constexpr size_t Longest = 60;
    std::string text = value.Dump();
    if (text.size() > Longest) {
        // A UTF-8 continuation byte has the top bits 10, which the mask 0xC0 isolates as 0x80. If
        // byte 60 is the second byte of a two-byte character, cut moves to 59 and that character
        // is left out whole.
        size_t cut = Longest;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        text = text.substr(0, cut) + "...";
    }
    return text;
}

std::optional<plat::JsonValue> RecordFields::Object(std::string_view body) {
    std::string why;
    auto v = plat::JsonValue::Parse(body, &why);
    if (!v) {
        Fail("the answer is no JSON (" + why + ")");
        return std::nullopt;
    }
    if (!v->IsObject()) {
        Fail("the answer is " + Describe(*v) + ", not a JSON object");
        return std::nullopt;
    }
    return v;
}

bool RecordFields::WrongKind(const plat::JsonValue& value, const std::string& field,
                             const char* wanted) {
    return Fail(field + " is " + Describe(value) + ", not " + wanted);
}

std::optional<plat::JsonValue> RecordFields::Member(const plat::JsonValue& parent,
                                                    std::string_view path, std::string_view key,
                                                    bool required) {
    plat::JsonValue v = parent[key];
    // An optional member that is absent gives an empty result and leaves ok as it was.
    if (v.IsNull()) {
        if (required)
            Fail(Path(path, key) + " is missing");
        return std::nullopt;
    }
    return v;
}

std::optional<plat::JsonValue> RecordFields::Object(const plat::JsonValue& parent,
                                                    std::string_view path, std::string_view key,
                                                    bool required) {
    auto v = Member(parent, path, key, required);
    // An empty v has already been dealt with by Member, so only a member that is present can be of
    // the wrong kind.
    if (v && !v->IsObject()) {
        WrongKind(*v, Path(path, key), "an object");
        return std::nullopt;
    }
    return v;
}

std::optional<plat::JsonValue> RecordFields::Array(const plat::JsonValue& parent,
                                                   std::string_view path, std::string_view key,
                                                   bool required) {
    auto v = Member(parent, path, key, required);
    if (v && !v->IsArray()) {
        WrongKind(*v, Path(path, key), "an array");
        return std::nullopt;
    }
    return v;
}

std::optional<double> RecordFields::Number(const plat::JsonValue& parent, std::string_view path,
                                           std::string_view key, bool required, double min,
                                           double max) {
    auto v = Member(parent, path, key, required);
    if (!v)
        return std::nullopt;
    std::optional<double> d = v->Number();
    if (!d) {
        WrongKind(*v, Path(path, key), "a number");
        return std::nullopt;
    }
    // NaN compares false with both limits, so only the isfinite test catches it. The limits
    // themselves are allowed: with -90 to 90, the value 90 passes and 91 is a fault.
    if (!std::isfinite(*d) || *d < min || *d > max) {
        Fail(Path(path, key) + " is " + Describe(*v) + ", outside " + Bound(min) + " to " +
             Bound(max));
        return std::nullopt;
    }
    return d;
}

std::optional<bool> RecordFields::Bool(const plat::JsonValue& parent, std::string_view path,
                                       std::string_view key, bool required) {
    auto v = Member(parent, path, key, required);
    if (!v)
        return std::nullopt;
    std::optional<bool> b = v->Bool();
    if (!b)
        WrongKind(*v, Path(path, key), "true or false");
    return b;
}

std::optional<std::string> RecordFields::Text(const plat::JsonValue& parent, std::string_view path,
                                              std::string_view key, bool required) {
    auto v = Member(parent, path, key, required);
    if (!v)
        return std::nullopt;
    std::optional<std::string> s = v->String();
    if (!s)
        WrongKind(*v, Path(path, key), "a text");
    return s;
}

} // namespace ghostline
