// Reads the fields of a service answer strictly: a required field that is missing, or any
// field of the wrong kind or out of its range, is a fault. The first fault is kept as a reason
// that names the field and the value found ("lat is \"25.1\", not a number"), because a
// default read in its place (a (0,0) position, a false "result") would pass for an answer.
#pragma once

#include "platform/net/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace ghostline {

class RecordFields {
public:
    // `error` (may be null) receives the first fault.
    explicit RecordFields(std::string* error) : error(error) {}

    bool Ok() const { return ok; }
    // Records a fault (only the first is kept); always false.
    bool Fail(const std::string& what);

    // The body as a JSON object.
    std::optional<plat::JsonValue> Object(std::string_view body);
    // The named member as an object (`path` names the parent in reasons, "" for the top).
    std::optional<plat::JsonValue> Object(const plat::JsonValue& parent, std::string_view path,
                                          std::string_view key, bool required);
    std::optional<plat::JsonValue> Array(const plat::JsonValue& parent, std::string_view path,
                                         std::string_view key, bool required);
    std::optional<double> Number(const plat::JsonValue& parent, std::string_view path,
                                 std::string_view key, bool required, double min, double max);
    std::optional<bool> Bool(const plat::JsonValue& parent, std::string_view path,
                             std::string_view key, bool required);
    std::optional<std::string> Text(const plat::JsonValue& parent, std::string_view path,
                                    std::string_view key, bool required);

    // "results[2]", "place.lat".
    static std::string Path(std::string_view parent, std::string_view key);
    static std::string Path(std::string_view parent, size_t index);
    // A value as it appeared, cut short for a log line.
    static std::string Describe(const plat::JsonValue& value);

private:
    // The member, or empty after recording a fault for a missing required one. A null member
    // counts as missing.
    std::optional<plat::JsonValue> Member(const plat::JsonValue& parent, std::string_view path,
                                          std::string_view key, bool required);
    bool WrongKind(const plat::JsonValue& value, const std::string& field, const char* wanted);

    std::string* error;
    bool ok = true;
};

} // namespace ghostline
