// Settings files of the services: JSON objects named like "backend.json", read from the
// content folder's settings/ and overridden member by member by the same file in the config
// folder's settings/ (where a player or a developer keeps addresses and keys).
#pragma once

#include "platform/net/JsonValue.h"

#include <optional>
#include <string>

namespace ghostline {

class ServiceSettings {
public:
    // The merged object; null when neither file exists or both are faulty. A faulty file is
    // logged by its path, line and column only, never by an excerpt: it may hold a key.
    static plat::JsonValue Load(const std::string& fileName);

    // Typed members with a fallback for a missing member or one of another kind.
    static std::string Text(const plat::JsonValue& v, const char* key, const std::string& def);
    static double Number(const plat::JsonValue& v, const char* key, double def);
    static bool Flag(const plat::JsonValue& v, const char* key, bool def);
};

} // namespace ghostline
