/*
 * Reads a settings file from two folders and joins the results into one JSON value for the typed
 * getters. ReadOne turns a missing or faulty file into an empty result, so a bad copy in one
 * folder leaves the other in use by itself.
 */
#include "services/ServiceSettings.h"

#include "platform/core/Log.h"
#include "platform/fs/Paths.h"

#include <filesystem>

namespace ghostline {

namespace {

std::optional<plat::JsonValue> ReadOne(const std::string& path) {
    std::error_code ec;
    // Either copy may be absent, so this is not logged. With ec passed, a failed lookup does not
    // throw and counts as absent.
    if (!std::filesystem::exists(path, ec))
        return std::nullopt;
    std::string error;
    plat::JsonValue::ErrorPlace place;
    auto v = plat::JsonValue::ParseFile(path, &error, &place);
    if (!v) {
        // The parser's own words quote the text around the fault, which may be a key: only
        // the place is told.
        if (place.line > 0)
            plat::Log::Error("settings file " + path + ": line " + std::to_string(place.line) +
                             ", column " + std::to_string(place.column) + ": not valid JSON");
        else
            plat::Log::Error("settings file " + path + ": cannot be read");
        return std::nullopt;
    }
    if (!v->IsObject()) {
        plat::Log::Error("settings file " + path + ": not a JSON object");
        return std::nullopt;
    }
    return v;
}

} // namespace

plat::JsonValue ServiceSettings::Load(const std::string& fileName) {
    namespace fs = std::filesystem;
    auto base = ReadOne((fs::path(plat::Paths::ContentDir()) / "settings" / fileName).string());
    auto over = ReadOne((fs::path(plat::Paths::ConfigDir()) / "settings" / fileName).string());
    // The config copy is the argument, so its members win: if the content file has a and b and the
    // config file only b, a comes from content and b from config.
    if (base && over)
        return base->MergedWith(*over);
    if (over)
        return *over;
    if (base)
        return *base;
    return {};
}

std::string ServiceSettings::Text(const plat::JsonValue& v, const char* key,
                                  const std::string& def) {
    // A member of another kind gives the default without a log line, unlike in RecordFields, where
    // it is a fault.
    return v[key].String().value_or(def);
}

double ServiceSettings::Number(const plat::JsonValue& v, const char* key, double def) {
    return v[key].Number().value_or(def);
}

bool ServiceSettings::Flag(const plat::JsonValue& v, const char* key, bool def) {
    return v[key].Bool().value_or(def);
}

} // namespace ghostline
