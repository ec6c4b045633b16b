// Reading the game's own JSON files (the conversation database, the languages, the characters)
// without exposing the JSON library to the loaders above it.
//
// A JsonNode is a view into a parsed document that knows its place ("entries[5].links[0]")
// and records a LoadError in its document for every missing member or value of the wrong kind
// it is asked for, so a loader reads plainly and reports every fault of a file in one pass.
// Syntax errors are placed as "line:column" (columns in characters, as an editor shows them);
// a document nested deeper than JsonLimits::MaxDepth is refused before it is parsed.
//
//     auto doc = plat::JsonDocument::LoadFile(path, "characters.json");
//     plat::JsonNode list = doc->Root().Member("characters", true);
//     for (size_t i = 0; list.ExpectList("characters") && i < list.Size(); ++i)
//         actors.push_back(list.At(i).Int("actor", true).value_or(-1));
//     doc->Errors(); // characters.json:characters[1].actor: expected a whole number, found text
#pragma once

#include "platform/core/LoadError.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class JsonDocument;

class JsonNode {
public:
    // False for a member or item that is not there (and for the root of a document that did
    // not parse): such a node reads as nothing and records no fault of its own.
    bool Exists() const { return value != nullptr; }
    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;
    // What the node holds, in the words of a fault: "null", "text", "a number", "a decimal
    // number", "a true/false value", "a list", "an object" ("nothing" when it does not exist).
    const char* Found() const;

    const std::string& Path() const { return path; }
    // The key of an object's member, "" for the root and list items.
    const std::string& Key() const { return key; }
    // The file name the document was given, for records that point back at their source.
    const std::string& File() const;

    // Lists.
    size_t Size() const;
    JsonNode At(size_t index) const;
    // Objects. A missing key gives a node that does not exist.
    bool Has(std::string_view key) const;
    JsonNode Get(std::string_view key) const;
    // The members of an object, in file order.
    std::vector<JsonNode> Members() const;

    // The value as it is, for a node known to be of that kind ("", false or 0 otherwise).
    std::string TextValue() const;
    bool BoolValue() const;
    double NumberValue() const;
    std::string NumberText() const; // as JSON writes it: "3", "0.5"

    // The value of a node that must be of one kind; anything else records "expected text,
    // found a number" here and answers nothing. A node that does not exist answers nothing
    // silently (its absence is the fault of whoever required it).
    std::optional<std::string> Text() const;
    std::optional<int> Int() const; // a whole number within int
    std::optional<bool> Bool() const;
    // True for an object; anything else records "expected <what> (an object), found ...".
    bool ExpectObject(std::string_view what) const;
    // True for a list; anything else records "expected a list of <what>, found ...".
    bool ExpectList(std::string_view what) const;

    // Members of an object node. A missing required member records `missing "key"` at this
    // node; a missing optional one answers nothing silently. A node that is not an object has
    // no members and records nothing: loaders ask ExpectObject first.
    JsonNode Member(std::string_view key, bool required) const;
    std::optional<std::string> Text(std::string_view key, bool required) const;
    std::optional<int> Int(std::string_view key, bool required) const;
    std::optional<bool> Bool(std::string_view key, bool required) const;
    // Records `unknown key "k"` at every member whose key is not allowed, so that a typo in
    // a file is caught instead of read as an absent member.
    void CheckKeys(std::initializer_list<std::string_view> allowed) const;

    // Records a fault at this node's place.
    void Fail(std::string message) const;

    // Places below `path`: "a.b" (just "b" below the root) and "a[3]".
    static std::string MemberPath(std::string_view path, std::string_view key);
    static std::string ItemPath(std::string_view path, size_t index);

private:
    friend class JsonDocument;
    JsonNode(const JsonDocument* doc, const void* value, std::string path, std::string key = {})
        : doc(doc), value(value), path(std::move(path)), key(std::move(key)) {}
    const JsonDocument* doc;
    const void* value; // the library's value, or nullptr when there is none
    std::string path;
    std::string key;
};

class JsonDocument {
public:
    // Reads and parses a file ("cannot be read" when it cannot), or parses a text. Faults are
    // recorded under `displayName`; a syntax error at its line and column.
    static std::unique_ptr<JsonDocument> LoadFile(const std::string& path,
                                                  const std::string& displayName);
    static std::unique_ptr<JsonDocument> Parse(std::string_view text,
                                               const std::string& displayName);
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;
    ~JsonDocument();

    // Whether no fault has been recorded, in parsing or in reading since.
    bool Ok() const { return errors.empty(); }
    // The parsed value; a node that does not exist when the text did not parse.
    JsonNode Root() const;
    const std::string& Name() const { return name; }
    const std::vector<LoadError>& Errors() const { return errors; }

    // Records a fault at a place of this file.
    void Fail(const std::string& place, std::string message) const;

private:
    JsonDocument();

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string name;
    mutable std::vector<LoadError> errors;
};

} // namespace plat
