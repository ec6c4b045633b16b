// Feeds arbitrary bytes to the localization loader, split into a languages document and one
// term table at the first NUL byte. It must answer with tables or errors, never crash.
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        plat::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\0');
    std::string_view languages = cut == std::string_view::npos ? all : all.substr(0, cut);
    std::string_view terms =
        cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
    plat::Localization loc;
    plat::LocalizationLoad load =
        loc.Load(languages, "languages.json", {{"terms.csv", std::string(terms)}});
    if (!load.Ok()) {
        if (!loc.Languages().empty())
            std::abort(); // a refused load changes nothing
        return 0;
    }
    if (loc.CurrentLanguageCode().empty())
        std::abort();
    for (const plat::Language& l : loc.Languages())
        if (!loc.SetCurrentLanguage(l.code))
            std::abort();
    (void)loc.Translate("WarningAndErrors/GeneralErrorTitle", "a", 1, 2.5);
    return 0;
}
