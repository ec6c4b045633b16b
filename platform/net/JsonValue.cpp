/*
 * Wraps nlohmann's ordered_json behind a handle made of a shared pointer to the whole document and
 * an untyped pointer to one node in it. Parse builds the document and hands out its root; indexing
 * answers new handles into the same document, so a handle to a small part keeps the whole tree
 * alive. Readers resolve their node through At, which turns a null pointer into a JSON null, so
 * chained lookups need no checks between steps.
 */
#include "platform/net/JsonValue.h"

#include "platform/core/JsonLimits.h"
#include "platform/core/TextPosition.h"
#include "platform/fs/FileRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace plat {

using json = nlohmann::ordered_json;

struct JsonValue::Document {
    json root;
};

namespace {

const json& NullNode() {
    static const json null;
    return null;
}

const json& At(const void* node) {
    return node ? *static_cast<const json*>(node) : NullNode();
}

} // namespace

JsonValue::JsonValue() = default;

JsonValue::JsonValue(std::shared_ptr<const Document> d, const void* n)
    : doc(std::move(d)), node(n) {}

std::optional<JsonValue> JsonValue::Parse(std::string_view text, std::string* error,
                                          ErrorPlace* place) {
    // Depth is checked on the raw text, before the parser builds a tree from it; a failure here
    // leaves `place` as the caller set it.
    if (std::string why = JsonLimits::CheckDepth(text); !why.empty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    auto d = std::make_shared<Document>();
    try {
        d->root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        if (error)
            *error = e.what();
        if (place) {
            // The parser counts bytes up to and including the one it stopped at.
            size_t end = text.size();
            // `byte` counts from 1, so the offset is one less: in "[1,]" the parser stops at the
            // "]", byte 4, which gives offset 3. An exception without a position keeps the end of
            // the text.
            if (const auto* p = dynamic_cast<const json::parse_error*>(&e); p && p->byte > 0)
                end = std::min(text.size(), size_t(p->byte - 1));
            TextPosition at = PositionAt(text, end);
            *place = {at.line, at.column};
        }
        return std::nullopt;
    }
    // Taken before `d` is moved from; the Document itself stays where it is, so the address
    // remains valid.
    const void* root = &d->root;
    return JsonValue(std::move(d), root);
}

std::optional<JsonValue> JsonValue::ParseFile(const std::string& path, std::string* error,
                                              ErrorPlace* place) {
    FileRead file = ReadWholeFile(path, JsonLimits::SettingsFileBytes);
    if (!file.ok) {
        if (error)
            *error = file.tooLarge ? JsonLimits::CheckSize(file.size, JsonLimits::SettingsFileBytes)
                                   : "cannot be read";
        return std::nullopt;
    }
    return Parse(file.bytes, error, place);
}

JsonValue::Kind JsonValue::Type() const {
    const json& j = At(node);
    switch (j.type()) {
    case json::value_t::boolean:
        return Kind::Bool;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return Kind::Number;
    case json::value_t::string:
        return Kind::String;
    case json::value_t::array:
        return Kind::Array;
    case json::value_t::object:
        return Kind::Object;
    // Null, and also the library's binary and discarded kinds.
    default:
        return Kind::Null;
    }
}

JsonValue JsonValue::operator[](std::string_view key) const {
    const json& j = At(node);
    if (!j.is_object())
        return {};
    auto it = j.find(key);
    if (it == j.end())
        return {};
    // The member lives inside the shared document, so `doc` goes along to keep it alive.
    return JsonValue(doc, &*it);
}

JsonValue JsonValue::operator[](size_t index) const {
    const json& j = At(node);
    if (!j.is_array() || index >= j.size())
        return {};
    return JsonValue(doc, &j[index]);
}

bool JsonValue::Has(std::string_view key) const {
    const json& j = At(node);
    return j.is_object() && j.find(key) != j.end();
}

size_t JsonValue::Size() const {
    const json& j = At(node);
    return j.is_array() || j.is_object() ? j.size() : 0;
}

std::vector<std::string> JsonValue::Keys() const {
    std::vector<std::string> keys;
    const json& j = At(node);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.push_back(it.key());
    return keys;
}

std::optional<bool> JsonValue::Bool() const {
    const json& j = At(node);
    if (!j.is_boolean())
        return std::nullopt;
    return j.get<bool>();
}

std::optional<double> JsonValue::Number() const {
    const json& j = At(node);
    if (!j.is_number())
        return std::nullopt;
    // Integers are converted too; one beyond 2^53 may be rounded.
    return j.get<double>();
}

std::optional<std::string> JsonValue::String() const {
    const json& j = At(node);
    if (!j.is_string())
        return std::nullopt;
    return j.get<std::string>();
}

std::string JsonValue::Dump() const {
    // -1 asks for no line breaks or indentation. Invalid UTF-8 is written as U+FFFD, where the
    // default handler would throw.
    return At(node).dump(-1, ' ', false, json::error_handler_t::replace);
}

JsonValue JsonValue::MergedWith(const JsonValue& over) const {
    const json& base = At(node);
    const json& top = At(over.node);
    if (!base.is_object() || !top.is_object())
        return over;
    auto d = std::make_shared<Document>();
    // The merge fills a copy, because other handles may share the base document. {"a":1,"b":2}
    // merged with {"b":3,"c":4} changes b in place and appends c: {"a":1,"b":3,"c":4}.
    d->root = base;
    for (auto it = top.begin(); it != top.end(); ++it)
        d->root[it.key()] = it.value();
    const void* root = &d->root;
    return JsonValue(std::move(d), root);
}

} // namespace plat
