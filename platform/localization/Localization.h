// The localization package: languages with names and codes, term tables, the current
// language, and translation with fallback. docs/localization.md describes the files.
//
//     plat::Localization& loc = plat::Localization::Shared();
//     auto load = loc.LoadFolder(plat::Paths::ContentDir() + "/localization");
//     loc.SetCurrentLanguage("繁體中文");            // by name, or by code: "zh-TW"
//     loc.Translate("WarningAndErrors/GeneralErrorTitle");
//     loc.Translate("ZAVForum/NewPrivateMsg", name); // {0} is name
//
// A translation missing in the current language falls back to the first language; an unknown
// term answers the term itself and logs a warning (once per term). A faulty file set is refused
// as a whole: the tables stay as they were and the errors name file, place and cause.
#pragma once

#include "platform/core/LoadError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace plat {

struct Language {
    std::string name; // as shown to the player, "繁體中文"
    std::string code; // "zh-TW"
    bool enabled = true;
    bool operator==(const Language&) const = default;
};

using LocalizationError = LoadError;

struct LocalizationLoad {
    std::vector<LocalizationError> errors;
    bool Ok() const { return errors.empty(); }
    std::vector<std::string> ErrorLines() const;
};

// One term table file given as text, for loading from memory.
struct TermFile {
    std::string name; // names the file in errors
    std::string text; // CSV
};

class Localization {
public:
    Localization() = default;
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // The game's one instance.
    static Localization& Shared();

    // languages.json and every *.csv of the folder.
    LocalizationLoad LoadFolder(const std::string& folder);
    LocalizationLoad Load(std::string_view languagesJson, std::string_view languagesFile,
                          const std::vector<TermFile>& termFiles);

    // Whether a load has succeeded (there is at least one language).
    bool IsLoaded() const { return !languages.empty(); }

    // --- languages ---
    const std::vector<Language>& Languages() const { return languages; }
    std::vector<Language> EnabledLanguages() const;
    // By name first, then by code. False (and a warning) when no language matches.
    bool SetCurrentLanguage(std::string_view nameOrCode);
    const std::string& CurrentLanguage() const;     // its name, empty before loading
    const std::string& CurrentLanguageCode() const; // its code
    // Index of the current language among the enabled ones, -1 when none.
    int CurrentLanguageIndex() const;

    // Called after the current language changed (not when set to the one already current).
    using LanguageChanged = std::function<void(const Language&)>;
    int AddLanguageChangedListener(LanguageChanged listener);
    void RemoveLanguageChangedListener(int id);

    // --- terms ---
    bool HasTerm(std::string_view term) const;
    std::string Translate(std::string_view term) const;
    // Translate, then replace {0}, {1}, ... with the arguments (text or numbers).
    template <class... Args> std::string Translate(std::string_view term, Args&&... args) const {
        return Format(Translate(term), {ToText(std::forward<Args>(args))...});
    }
    // The text in exactly that language code, without fallback; nullopt when missing or empty.
    std::optional<std::string> TryGetTranslation(std::string_view term,
                                                 std::string_view languageCode) const;

    // {0} {1} ... replaced by the arguments; a placeholder without argument stays as written.
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);

private:
    static std::string ToText(std::string s) { return s; }
    static std::string ToText(const char* s) { return s ? s : ""; }
    static std::string ToText(std::string_view s) { return std::string(s); }
    template <class T>
    requires std::is_arithmetic_v<T>
    static std::string ToText(T v) {
        if constexpr (std::is_integral_v<T>)
            return std::to_string(v);
        else
            return NumberText(static_cast<double>(v));
    }
    static std::string NumberText(double v);

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::vector<Language> languages;
    int current = -1; // index into languages
    // term → texts by language index (empty: missing)
    std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> terms;
    mutable std::unordered_set<std::string, Hash, std::equal_to<>> reportedUnknown;
    std::vector<std::pair<int, LanguageChanged>> listeners;
    int nextListenerId = 1;
};

} // namespace plat
