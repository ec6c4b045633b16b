/*
 * Converts a point to and from a save record, with both directions sharing the field names so that
 * they cannot drift apart.
 */
#include "foundation/LatLng.h"

#include "platform/core/Log.h"

namespace ghostline {

namespace {

constexpr const char* LatitudeField = "_latitude";
constexpr const char* LongitudeField = "_longitude";

// A number field as a double; integers are accepted, as a hand-edited file may hold them.
std::optional<double> NumberField(const plat::SaveRecord& record, const char* name) {
    const plat::SaveField* f = record.Find(name);
    if (!f)
        return std::nullopt;
    // get_if gives null for another type, so a stored integer 51 becomes 51.0 while text falls
    // through to nullopt.
    if (auto* d = std::get_if<double>(f))
        return *d;
    if (auto* i = std::get_if<int64_t>(f))
        return double(*i);
    return std::nullopt;
}

} // namespace

plat::SaveRecord LatLng::ToSaveRecord() const {
    return plat::SaveRecord{{{LatitudeField, latitude}, {LongitudeField, longitude}}};
}

std::optional<LatLng> LatLng::FromSaveRecord(const plat::SaveRecord& record) {
    auto lat = NumberField(record, LatitudeField);
    auto lng = NumberField(record, LongitudeField);
    // Half a point is refused, since a 0 filled in would be a real place.
    if (!lat || !lng) {
        plat::Log::Error("a saved LatLng lacks a number _latitude or _longitude; skipped");
        return std::nullopt;
    }
    return LatLng{*lat, *lng};
}

} // namespace ghostline
