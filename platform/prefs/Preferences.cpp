/*
 * Holds typed settings in a sorted map and carries them to and from a JSON file where each value
 * is wrapped in an object naming its type, as in {"lives": {"int": 3}}. The constructor loads the
 * file once; getters and setters then work on the map alone until Save writes all of it. Loading
 * is all or nothing: one bad entry empties the map and has the file moved aside.
 */
#include "platform/prefs/Preferences.h"

#include "platform/core/JsonLimits.h"
#include "platform/core/Log.h"
#include "platform/fs/FileRead.h"
#include "platform/fs/Paths.h"
#include "platform/save/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace plat {

namespace {

using Json = nlohmann::json;

// The map's transparent comparison lets find take the string_view without building a string. The
// type must match exactly: a key stored as int 1 but asked for as float gives the default, not
// 1.0.
template <class T, class V> T GetAs(const V& values, std::string_view key, T defaultValue) {
    auto it = values.find(key);
    if (it == values.end())
        return defaultValue;
    if (auto* v = std::get_if<T>(&it->second))
        return *v;
    return defaultValue;
}

} // namespace

// A changed config folder replaces the object and ends the old one, so call this afresh rather
// than keep the reference.
Preferences& Preferences::Shared() {
    static std::unique_ptr<Preferences> shared;
    std::string path = (std::filesystem::path(Paths::ConfigDir()) / FileName).string();
    if (!shared || shared->path != path)
        shared = std::make_unique<Preferences>(path);
    return *shared;
}

Preferences::Preferences(std::string filePath) : path(std::move(filePath)) {
    Load();
}

// The reason for rejecting the file collects in why; an empty why at the end means success.
void Preferences::Load() {
    FileRead file = ReadWholeFile(path, JsonLimits::SettingsFileBytes);
    if (file.missing)
        return;
    std::string why = file.tooLarge
                          ? JsonLimits::CheckSize(file.size, JsonLimits::SettingsFileBytes)
                          : file.error;
    // Nesting depth is checked on the raw bytes, before the parser builds anything from them.
    if (file.ok)
        why = JsonLimits::CheckDepth(file.bytes);
    if (file.ok && why.empty()) {
        Json doc = Json::parse(file.bytes, nullptr, /*allow_exceptions=*/false);
        if (doc.is_object()) {
            for (auto& [key, entry] : doc.items()) {
                if (entry.is_object() && entry.size() == 1) {
                    const std::string& type = entry.begin().key();
                    const Json& v = entry.begin().value();
                    // The range is tested at 64 bits before narrowing: {"int": 3000000000} is
                    // refused, and since no other branch takes "int", the whole file counts as
                    // damaged.
                    if (type == "int" && v.is_number_integer() &&
                        v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                        v.get<int64_t>() <= std::numeric_limits<int>::max()) {
                        values[key] = int(v.get<int64_t>());
                        continue;
                    }
                    // Whole numbers pass too, so {"float": 1} loads as 1.0.
                    if (type == "float" && v.is_number()) {
                        values[key] = v.get<float>();
                        continue;
                    }
                    if (type == "string" && v.is_string()) {
                        values[key] = v.get<std::string>();
                        continue;
                    }
                }
                why = "the setting \"" + key + "\" is not an {\"int\"|\"float\"|\"string\": value}";
                break;
            }
        } else {
            why = doc.is_discarded() ? "not valid JSON" : "not a JSON object";
        }
    }
    if (why.empty())
        return;
    // Entries ahead of the bad one are already in the map; dropping them avoids a mix of loaded
    // and default settings.
    values.clear();
    std::string aside = MoveAside(path);
    Log::Error("preferences file " + path + " is damaged: " + why +
               (aside.empty() ? std::string() : "; moved to " + aside) +
               "; starting with default settings");
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    return GetAs<int>(values, key, defaultValue);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    return GetAs<float>(values, key, defaultValue);
}

std::string Preferences::GetString(std::string_view key, const std::string& defaultValue) const {
    return GetAs<std::string>(values, key, defaultValue);
}

// Replaces the type along with the value: a key that held a float is an int afterwards.
void Preferences::SetInt(std::string_view key, int value) {
    values.insert_or_assign(std::string(key), value);
}

void Preferences::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // JSON has no infinities; a setting never needs one.
        Log::Error("preferences: \"" + std::string(key) + "\" refused a non-finite value");
        // The key keeps whatever value it had before.
        return;
    }
    values.insert_or_assign(std::string(key), value);
}

void Preferences::SetString(std::string_view key, const std::string& value) {
    values.insert_or_assign(std::string(key), value);
}

// Ignores the type, so this can be true while GetInt still answers its default.
bool Preferences::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    if (auto it = values.find(key); it != values.end())
        values.erase(it);
}

void Preferences::DeleteAll() {
    values.clear();
}

bool Preferences::Save() {
    Json doc = Json::object();
    // The last branch takes a string for granted: a type added to Value needs its own branch here
    // and in Load, or std::get throws.
    for (const auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value))
            doc[key] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&value))
            doc[key] = {{"float", *f}};
        else
            doc[key] = {{"string", std::get<std::string>(value)}};
    }
    std::string text;
    try {
        // Invalid UTF-8 becomes U+FFFD rather than failing the whole file.
        text = doc.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
    } catch (const Json::exception& e) {
        Log::Error(std::string("cannot write preferences: ") + e.what());
        return false;
    }
    // A path without a folder part has an empty parent, and then there is nothing to create.
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (!dir.empty() && !Paths::EnsureDir(dir))
        return false;
    return WriteFileAtomically(path, text);
}

} // namespace plat
