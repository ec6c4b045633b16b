// The device preferences: a few typed settings (int, float, string) in one small file,
// "preferences.json" in the config folder. Settings such as "SEIsOn", "BGMVol", "NoGyro" and
// "privateMsgAutoScroll" live here, apart from the story's save file.
//
// Set and DeleteKey change memory only; Save writes the file atomically. A Get of a missing
// key, or of a key holding another type, answers the default.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

class Preferences {
public:
    static constexpr const char* FileName = "preferences.json";

    // The preferences of the current config folder (Paths::ConfigDir), loaded on first use.
    // When the config folder changes (tests, --data-dir), the next call opens that folder's
    // file; changes not saved before are dropped.
    static Preferences& Shared();

    // Loads the file at path (missing: empty; unreadable or damaged: moved aside, empty).
    explicit Preferences(std::string path);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, const std::string& value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file; false (and an error line) when it failed.
    bool Save();

    const std::string& FilePath() const { return path; }

private:
    using Value = std::variant<int, float, std::string>;
    void Load();

    std::string path;
    std::map<std::string, Value, std::less<>> values;
};

} // namespace plat
