/*
 * Collects the cloud key from settings and environment, the environment winning, and offers only
 * the first entry's key.
 */
#include "services/CloudServiceConfig.h"

#include <cstdlib>

namespace ghostline {

// Later entries are not tried: a blank first key gives nothing even if the second has one.
std::optional<std::string> CloudServiceConfig::APIKey() const {
    if (configs.empty() || !configs.front().APIKey || configs.front().APIKey->empty())
        return std::nullopt;
    return configs.front().APIKey;
}

CloudServiceConfig CloudServiceConfig::FromJson(const plat::JsonValue& settings) {
    CloudServiceConfig c;
    plat::JsonValue list = settings["configs"];
    // An entry without a key is still added, keeping positions.
    for (size_t i = 0; i < list.Size() && list.IsArray(); ++i)
        c.configs.push_back(PlatformConfig{list[i]["APIKey"].String()});
    return c;
}

CloudServiceConfig CloudServiceConfig::FromEnvironmentAndSettings(const plat::JsonValue& s) {
    CloudServiceConfig c = FromJson(s);
    // An empty variable counts as unset.
    if (const char* key = std::getenv(KeyEnvironmentVariable); key && *key) {
        if (c.configs.empty())
            c.configs.emplace_back();
        c.configs.front().APIKey = std::string(key);
    }
    return c;
}

} // namespace ghostline
