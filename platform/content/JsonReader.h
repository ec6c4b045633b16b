// Reading the game's own JSON content files without exposing the JSON library to game code.
//
// A JsonNode is a view into a parsed document that knows its place ("characters[2].intervals")
// and records a ContentError in its document for every missing field or wrong type it is asked
// about, so a loader reads fields plainly and reports every fault of a file at the end.
#pragma once

#include "platform/core/LoadError.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The loaders' one error record: file, place (a JSON path, or "line L, column C" for syntax
// errors) and what is wrong; "file:place: message".
using ContentError = LoadError;

class JsonDocument;

class JsonNode {
public:
    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;
    const std::string& Path() const { return path; }

    // Arrays.
    size_t Size() const;
    JsonNode At(size_t index) const;
    // Objects: a missing key gives a null node (no error until a value is asked of it).
    bool Has(std::string_view key) const;
    JsonNode Get(std::string_view key) const;
    std::vector<std::string> Keys() const;

    // Values of this node; a wrong type records an error and answers `fallback`.
    std::string AsString(std::string fallback = {}) const;
    double AsNumber(double fallback = 0) const;
    int AsInt(int fallback = 0) const; // a number that must be whole
    bool AsBool(bool fallback = false) const;

    // Fields of an object node: a missing required field is an error; a missing optional one
    // answers the fallback silently.
    std::string String(std::string_view key, bool required, std::string fallback = {}) const;
    int Int(std::string_view key, bool required, int fallback = 0) const;
    double Number(std::string_view key, bool required, double fallback = 0) const;
    bool Bool(std::string_view key, bool required, bool fallback = false) const;
    // An array field (a missing optional one is an empty array node).
    JsonNode Array(std::string_view key, bool required) const;

    // Records an error at this node's place.
    void Fail(std::string message) const;

private:
    friend class JsonDocument;
    JsonNode(const JsonDocument* doc, const void* value, std::string path)
        : doc(doc), value(value), path(std::move(path)) {}
    const JsonDocument* doc;
    const void* value; // the library's value, or nullptr for a missing one
    std::string path;
};

class JsonDocument {
public:
    // Parses a file (or text); a syntax error is recorded with its line and column.
    static std::unique_ptr<JsonDocument> LoadFile(const std::string& path,
                                                  const std::string& displayName);
    static std::unique_ptr<JsonDocument> Parse(std::string_view text,
                                               const std::string& displayName);
    ~JsonDocument();

    bool Ok() const { return errors.empty(); }
    JsonNode Root() const;
    const std::vector<ContentError>& Errors() const { return errors; }

private:
    friend class JsonNode;
    JsonDocument();
    void AddError(const std::string& place, std::string message) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string name;
    mutable std::vector<ContentError> errors;
};

} // namespace plat
