/*
 * Parses JSON text and answers typed questions about it, collecting syntax and type faults in the
 * document instead of throwing them at the caller. Parse or LoadFile gives a document, Root the
 * first node, and Get, At and the field readers lead down from there, with new nodes carrying
 * their path. Nodes hold plain pointers to the document and into its tree, so the document must
 * outlive them.
 */
#include "platform/content/JsonReader.h"

#include "platform/core/JsonLimits.h"
#include "platform/core/TextPosition.h"
#include "platform/fs/FileRead.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace plat {

using json = nlohmann::json;

struct JsonDocument::Impl {
    json root;
};

namespace {

// The header holds library values as const void* to keep nlohmann out of it; this is the way back,
// and a null stays null.
const json* J(const void* v) {
    return static_cast<const json*>(v);
}

const char* KindName(const json* v) {
    if (!v || v->is_null())
        return "nothing";
    if (v->is_object())
        return "an object";
    if (v->is_array())
        return "a list";
    if (v->is_string())
        return "a text";
    if (v->is_boolean())
        return "true or false";
    if (v->is_number())
        return "a number";
    return "a value";
}

// Line and column of a byte offset, for syntax errors.
std::string LineColumn(std::string_view text, size_t offset) {
    TextPosition p = PositionAt(text, offset);
    return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
}

} // namespace

JsonDocument::JsonDocument() : impl(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
JsonDocument::~JsonDocument() = default;

std::unique_ptr<JsonDocument> JsonDocument::LoadFile(const std::string& path,
                                                     const std::string& displayName) {
    FileRead file = ReadWholeFile(path);
    if (!file.ok) {
        std::unique_ptr<JsonDocument> doc(new JsonDocument());
        doc->name = displayName;
        doc->AddError("", "cannot be read");
        return doc;
    }
    return Parse(file.bytes, displayName);
}

std::unique_ptr<JsonDocument> JsonDocument::Parse(std::string_view text,
                                                  const std::string& displayName) {
    std::unique_ptr<JsonDocument> doc(new JsonDocument());
    doc->name = displayName;
    // Checked before parsing, so text refused for its nesting never reaches the parser.
    if (std::string why = JsonLimits::CheckDepth(text); !why.empty()) {
        doc->AddError("", why);
        return doc;
    }
    try {
        doc->impl->root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // The library's message starts with its own prefix; keep only what is wrong.
        std::string what = e.what();
        size_t colon = what.rfind(": ");
        // e.byte counts from 1 and PositionAt is given an offset from 0, so byte 5 becomes offset
        // 4; a byte of 0 stays at the start.
        doc->AddError(LineColumn(text, e.byte > 0 ? e.byte - 1 : 0),
                      "not valid JSON (" +
                          (colon == std::string::npos ? what : what.substr(colon + 2)) + ")");
    }
    return doc;
}

// Any recorded error makes this a null node, including one recorded by reading a field, so take
// the root before reading and keep it.
JsonNode JsonDocument::Root() const {
    return JsonNode(this, errors.empty() ? &impl->root : nullptr, "");
}

void JsonDocument::AddError(const std::string& place, std::string message) const {
    errors.push_back({name, place, std::move(message)});
}

bool JsonNode::IsNull() const {
    return !value || J(value)->is_null();
}
bool JsonNode::IsObject() const {
    return value && J(value)->is_object();
}
bool JsonNode::IsArray() const {
    return value && J(value)->is_array();
}
bool JsonNode::IsString() const {
    return value && J(value)->is_string();
}
bool JsonNode::IsNumber() const {
    return value && J(value)->is_number();
}
bool JsonNode::IsBool() const {
    return value && J(value)->is_boolean();
}

size_t JsonNode::Size() const {
    return IsArray() ? J(value)->size() : 0;
}

// An index past the end, or a node that is no array, gives a null node that still has its path, so
// a later error can name "characters[7]".
JsonNode JsonNode::At(size_t index) const {
    const json* v = IsArray() && index < J(value)->size() ? &(*J(value))[index] : nullptr;
    return JsonNode(doc, v, path + "[" + std::to_string(index) + "]");
}

bool JsonNode::Has(std::string_view key) const {
    return IsObject() && J(value)->contains(key);
}

JsonNode JsonNode::Get(std::string_view key) const {
    const json* v = nullptr;
    if (IsObject()) {
        auto it = J(value)->find(key);
        if (it != J(value)->end())
            v = &*it;
    }
    // The root's path is empty, so its fields get no leading dot: "characters" first, then
    // "characters[2].intervals".
    return JsonNode(doc, v, path.empty() ? std::string(key) : path + "." + std::string(key));
}

// nlohmann::json keeps object members in a std::map, so the keys come out sorted, not in file
// order. A node that is no object gives an empty list.
std::vector<std::string> JsonNode::Keys() const {
    std::vector<std::string> keys;
    if (IsObject())
        for (auto it = J(value)->begin(); it != J(value)->end(); ++it)
            keys.push_back(it.key());
    return keys;
}

void JsonNode::Fail(std::string message) const {
    doc->AddError(path, std::move(message));
}

std::string JsonNode::AsString(std::string fallback) const {
    if (IsString())
        return J(value)->get<std::string>();
    Fail(std::string("should be a text, not ") + KindName(J(value)));
    return fallback;
}

double JsonNode::AsNumber(double fallback) const {
    if (IsNumber())
        return J(value)->get<double>();
    Fail(std::string("should be a number, not ") + KindName(J(value)));
    return fallback;
}

int JsonNode::AsInt(int fallback) const {
    if (IsNumber()) {
        double d = J(value)->get<double>();
        // Decided on the double before the cast, as converting one out of int's range is
        // undefined. 3.0 gives 3; 2.5 fails, and so does -2147483648, whose magnitude is over the
        // limit.
        if (std::floor(d) == d && std::fabs(d) <= 2147483647.0)
            return int(d);
        Fail("should be a whole number");
        return fallback;
    }
    Fail(std::string("should be a whole number, not ") + KindName(J(value)));
    return fallback;
}

bool JsonNode::AsBool(bool fallback) const {
    if (IsBool())
        return J(value)->get<bool>();
    Fail(std::string("should be true or false, not ") + KindName(J(value)));
    return fallback;
}

namespace {

// Shared by String, Int, Number and Bool. A key set to null counts as missing, while a present
// value of the wrong type is an error even for an optional field, because read records it.
template <class T, class Read>
T Field(const JsonNode& node, std::string_view key, bool required, T fallback, Read read) {
    JsonNode field = node.Get(key);
    if (field.IsNull()) {
        if (required)
            field.Fail("is missing");
        return fallback;
    }
    return read(field, fallback);
}

} // namespace

std::string JsonNode::String(std::string_view key, bool required, std::string fallback) const {
    return Field(*this, key, required, std::move(fallback),
                 [](const JsonNode& n, std::string f) { return n.AsString(std::move(f)); });
}

int JsonNode::Int(std::string_view key, bool required, int fallback) const {
    return Field(*this, key, required, fallback,
                 [](const JsonNode& n, int f) { return n.AsInt(f); });
}

double JsonNode::Number(std::string_view key, bool required, double fallback) const {
    return Field(*this, key, required, fallback,
                 [](const JsonNode& n, double f) { return n.AsNumber(f); });
}

bool JsonNode::Bool(std::string_view key, bool required, bool fallback) const {
    return Field(*this, key, required, fallback,
                 [](const JsonNode& n, bool f) { return n.AsBool(f); });
}

JsonNode JsonNode::Array(std::string_view key, bool required) const {
    JsonNode field = Get(key);
    if (field.IsNull()) {
        if (required)
            field.Fail("is missing");
    } else if (!field.IsArray()) {
        field.Fail(std::string("should be a list, not ") + KindName(J(field.value)));
    }
    // A field of the wrong type is returned as it is: its Size is 0, so a loop over it does
    // nothing.
    return field;
}

} // namespace plat
