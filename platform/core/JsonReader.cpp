/*
 * Parses a JSON text into a tree owned by the document and hands out nodes that point into it.
 * Control goes from LoadFile to Parse, then to Root, and from there down through Get, At and
 * Members, each step extending the path that faults are reported under. Typed readers such as Int
 * answer a value or record a fault in the document's shared error list, so a loader can carry on
 * past a bad value. Nodes keep raw pointers to the document and its tree, so the document must
 * outlive them.
 */
#include "platform/core/JsonReader.h"

#include "platform/core/JsonLimits.h"
#include "platform/core/TextPosition.h"
#include "platform/fs/FileRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace plat {

// Ordered, so that members are read (and their faults reported) in file order.
using Json = nlohmann::ordered_json;

struct JsonDocument::Impl {
    Json root;
};

namespace {

// Nodes carry their value as void to keep library types out of the header. A null pointer passes
// through the cast, so callers test the value before dereferencing.
const Json* J(const void* v) {
    return static_cast<const Json*>(v);
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// The library's message leads with its own prefix and the place ("[json.exception.parse_error
// .101] parse error at line 1, column 5: "); the place is given as line:column already, so
// only the cause is kept.
std::string SyntaxError(std::string_view what) {
    size_t col = what.find("column ");
    size_t colon = col == std::string_view::npos ? std::string_view::npos : what.find(": ", col);
    return "syntax error: " +
           std::string(colon == std::string_view::npos ? what : what.substr(colon + 2));
}

} // namespace

JsonDocument::JsonDocument() : impl(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
JsonDocument::~JsonDocument() = default;

std::unique_ptr<JsonDocument> JsonDocument::LoadFile(const std::string& path,
                                                     const std::string& displayName) {
    FileRead file = ReadWholeFile(path);
    // An unreadable file still yields a document, with one fault and no root to read, so callers
    // need no null check.
    if (!file.ok) {
        std::unique_ptr<JsonDocument> doc(new JsonDocument());
        doc->name = displayName;
        doc->Fail("", "cannot be read");
        return doc;
    }
    return Parse(file.bytes, displayName);
}

std::unique_ptr<JsonDocument> JsonDocument::Parse(std::string_view text,
                                                  const std::string& displayName) {
    std::unique_ptr<JsonDocument> doc(new JsonDocument());
    doc->name = displayName;
    // Before parsing: the library builds the tree recursively, and a walk over a tree of
    // 100,000 levels would exhaust the stack.
    if (std::string why = JsonLimits::CheckDepth(text); !why.empty()) {
        doc->Fail("", why);
        return doc;
    }
    try {
        // When parse throws, the assignment does not happen and root stays null; the fault
        // recorded below then makes Root() answer a node that does not exist.
        doc->impl->root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The library counts the byte after the last one read; the place is the last one.
        TextPosition p = PositionAt(text, e.byte > 0 ? e.byte - 1 : 0);
        doc->Fail(std::to_string(p.line) + ":" + std::to_string(p.column), SyntaxError(e.what()));
    } catch (const std::exception& e) {
        doc->Fail("", std::string("cannot be read: ") + e.what());
    }
    return doc;
}

JsonNode JsonDocument::Root() const {
    // A document that did not parse has nothing to read: its root does not exist.
    return JsonNode(this, errors.empty() ? &impl->root : nullptr, "");
}

// Const because nodes hold a const document and record faults while reading it; the error list is
// mutable for this.
void JsonDocument::Fail(const std::string& place, std::string message) const {
    errors.push_back({name, place, std::move(message)});
}

std::string JsonNode::MemberPath(std::string_view path, std::string_view key) {
    return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

std::string JsonNode::ItemPath(std::string_view path, size_t index) {
    return std::string(path) + "[" + std::to_string(index) + "]";
}

// This and the other kind tests answer false for a node that does not exist, so readers built on
// them need no null check of their own.
bool JsonNode::IsNull() const {
    return value && J(value)->is_null();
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

const char* JsonNode::Found() const {
    if (!value)
        return "nothing";
    switch (J(value)->type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a true/false value";
    case Json::value_t::string:
        return "text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
        return "a decimal number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "a number";
    default:
        return "something else";
    }
}

const std::string& JsonNode::File() const {
    return doc->Name();
}

size_t JsonNode::Size() const {
    return IsArray() ? J(value)->size() : 0;
}

JsonNode JsonNode::At(size_t index) const {
    // The bounds test keeps an index past the end away from the library's operator[]. The node
    // gets its path either way, so it still names the place asked for.
    const Json* v = IsArray() && index < J(value)->size() ? &(*J(value))[index] : nullptr;
    return JsonNode(doc, v, ItemPath(path, index));
}

bool JsonNode::Has(std::string_view name) const {
    return IsObject() && J(value)->contains(name);
}

JsonNode JsonNode::Get(std::string_view name) const {
    const Json* v = nullptr;
    if (IsObject()) {
        auto it = J(value)->find(name);
        if (it != J(value)->end())
            v = &*it;
    }
    return JsonNode(doc, v, MemberPath(path, name), std::string(name));
}

std::vector<JsonNode> JsonNode::Members() const {
    std::vector<JsonNode> out;
    if (IsObject()) {
        out.reserve(J(value)->size());
        for (auto it = J(value)->begin(); it != J(value)->end(); ++it)
            out.push_back(JsonNode(doc, &*it, MemberPath(path, it.key()), it.key()));
    }
    return out;
}

std::string JsonNode::TextValue() const {
    return IsString() ? J(value)->get<std::string>() : std::string();
}

bool JsonNode::BoolValue() const {
    return IsBool() && J(value)->get<bool>();
}

double JsonNode::NumberValue() const {
    return IsNumber() ? J(value)->get<double>() : 0.0;
}

std::string JsonNode::NumberText() const {
    return IsNumber() ? J(value)->dump() : std::string();
}

void JsonNode::Fail(std::string message) const {
    doc->Fail(path, std::move(message));
}

std::optional<std::string> JsonNode::Text() const {
    if (!value)
        return std::nullopt;
    if (IsString())
        return J(value)->get<std::string>();
    Fail(std::string("expected text, found ") + Found());
    return std::nullopt;
}

std::optional<int> JsonNode::Int() const {
    if (!value)
        return std::nullopt;
    const Json& j = *J(value);
    // True for signed and unsigned integers but not for decimals, so 3.0 is refused although its
    // value is whole.
    if (!j.is_number_integer()) {
        Fail(std::string("expected a whole number, found ") + Found());
        return std::nullopt;
    }
    // Unsigned values are compared as uint64_t first: 18446744073709551615 read as int64_t would
    // become -1 and pass the range test.
    const bool fits = j.is_number_unsigned()
                          ? j.get<uint64_t>() <= uint64_t(INT32_MAX)
                          : (j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX);
    if (!fits) {
        Fail("number out of range");
        return std::nullopt;
    }
    return static_cast<int>(j.get<int64_t>());
}

std::optional<bool> JsonNode::Bool() const {
    if (!value)
        return std::nullopt;
    if (IsBool())
        return J(value)->get<bool>();
    Fail(std::string("expected true or false, found ") + Found());
    return std::nullopt;
}

bool JsonNode::ExpectObject(std::string_view what) const {
    if (IsObject())
        return true;
    if (value)
        Fail("expected " + std::string(what) + " (an object), found " + Found());
    return false;
}

bool JsonNode::ExpectList(std::string_view what) const {
    if (IsArray())
        return true;
    if (value)
        Fail("expected a list of " + std::string(what) + ", found " + Found());
    return false;
}

JsonNode JsonNode::Member(std::string_view name, bool required) const {
    JsonNode member = Get(name);
    // The fault goes to the parent, since the absent member has no place in the file: a missing
    // "id" in entries[2] is reported at entries[2]. The IsObject test keeps a parent of the wrong
    // kind from adding a fault for each member asked of it.
    if (!member.Exists() && required && IsObject())
        Fail("missing " + Quoted(name));
    return member;
}

// An absent member is reported at most once: Member records it when required, and Text() then
// answers nothing without a second fault.
std::optional<std::string> JsonNode::Text(std::string_view name, bool required) const {
    return Member(name, required).Text();
}

std::optional<int> JsonNode::Int(std::string_view name, bool required) const {
    return Member(name, required).Int();
}

std::optional<bool> JsonNode::Bool(std::string_view name, bool required) const {
    return Member(name, required).Bool();
}

void JsonNode::CheckKeys(std::initializer_list<std::string_view> allowed) const {
    if (!IsObject())
        return;
    // Goes through every key instead of stopping at the first unknown one, and places each fault
    // at the member itself.
    for (auto it = J(value)->begin(); it != J(value)->end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            doc->Fail(MemberPath(path, it.key()), "unknown key " + Quoted(it.key()));
}

} // namespace plat
