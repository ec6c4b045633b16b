// The cloud API key. It never lives in the repository: it comes from the environment
// (GHOSTLINE_CLOUD_VISION_KEY) or from the config folder's settings/cloud_vision.json, and it
// is never written to the log.
#pragma once

#include "platform/net/JsonValue.h"

#include <optional>
#include <string>
#include <vector>

namespace ghostline {

struct CloudServiceConfig {
    static constexpr const char* KeyEnvironmentVariable = "GHOSTLINE_CLOUD_VISION_KEY";

    struct PlatformConfig {
        std::optional<std::string> APIKey;
    };
    std::vector<PlatformConfig> configs;

    // The key of the first entry; empty when there is none or it is blank.
    std::optional<std::string> APIKey() const;

    // "configs": [{"APIKey": "..."}, ...] of a settings object.
    static CloudServiceConfig FromJson(const plat::JsonValue& settings);
    // The settings' entries, with the environment's key (when set) as the first entry's.
    static CloudServiceConfig FromEnvironmentAndSettings(const plat::JsonValue& settings);
};

} // namespace ghostline
