// A read-only view of a parsed JSON document, so that game code can read service answers and
// settings files without the JSON library. Copies are cheap and share the document.
//
// Reading never fails loudly: a missing member, an index out of range or a value of another
// kind reads as null, and the typed getters answer empty for a value of another kind.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    JsonValue(); // null

    // Where a text stops being JSON, counted from 1 (columns in characters).
    struct ErrorPlace {
        int line = 0;
        int column = 0;
    };

    // Parses a whole text; empty on a syntax error (`error`, when given, says where and what,
    // quoting the text just read; `place`, when given, gets the line and column alone).
    static std::optional<JsonValue> Parse(std::string_view text, std::string* error = nullptr,
                                          ErrorPlace* place = nullptr);
    // Reads and parses a file; empty when it cannot be read or parsed (see `error`; `place`
    // stays 0 when the file cannot be read).
    static std::optional<JsonValue> ParseFile(const std::string& path, std::string* error,
                                              ErrorPlace* place = nullptr);

    Kind Type() const;
    bool IsNull() const { return Type() == Kind::Null; }
    bool IsObject() const { return Type() == Kind::Object; }
    bool IsArray() const { return Type() == Kind::Array; }

    // A member of an object (null when absent or when this is no object).
    JsonValue operator[](std::string_view key) const;
    // An element of an array (null when out of range or when this is no array).
    JsonValue operator[](size_t index) const;
    bool Has(std::string_view key) const;
    // Elements of an array or members of an object; 0 for anything else.
    size_t Size() const;
    // The member names of an object, in the document's order.
    std::vector<std::string> Keys() const;

    std::optional<bool> Bool() const;
    std::optional<double> Number() const;
    std::optional<std::string> String() const;

    // Compact JSON text of this value.
    std::string Dump() const;

    // An object with this object's members, where `over`'s members replace same-named ones
    // and add new ones (one level deep). Anything but two objects answers `over`.
    JsonValue MergedWith(const JsonValue& over) const;

    struct Document;

private:
    JsonValue(std::shared_ptr<const Document> doc, const void* node);

    std::shared_ptr<const Document> doc;
    const void* node = nullptr; // points into *doc
};

} // namespace plat
