/*
 * Parses the backend's JSON answers into records, all or nothing. Each parser makes one
 * RecordFields reader bound to the caller's error text, reads its fields through it, and gives up
 * as soon as a needed value is absent. Places go through one shared reader, so the same coordinate
 * limits hold wherever a place appears.
 */
#include "services/BackendRecords.h"

#include "services/RecordFields.h"

namespace ghostline {

namespace {

// Reads one place with the caller's reader, so a failure inside a nested place also fails the
// answer around it. The path only serves to word the error.
std::optional<PlaceData> ReadPlace(RecordFields& f, const plat::JsonValue& v,
                                   std::string_view path) {
    // Checked before any field is read, so the message names the value itself. An empty path means
    // the place is the whole body.
    if (!v.IsObject()) {
        f.Fail((path.empty() ? std::string("the place") : std::string(path)) + " is " +
               RecordFields::Describe(v) + ", not an object");
        return std::nullopt;
    }
    PlaceData p;
    auto lat = f.Number(v, path, "lat", true, -90, 90);
    auto lng = f.Number(v, path, "lng", true, -180, 180);
    auto name = f.Text(v, path, "name", false);
    // One check covers all three reads. It must come before the dereferences below, since a failed
    // read leaves lat or lng without a value.
    if (!f.Ok())
        return std::nullopt;
    // The limits are whole numbers that float holds exactly, so rounding here cannot push a
    // coordinate outside them.
    p.lat = float(*lat);
    p.lng = float(*lng);
    p.name = name.value_or("");
    return p;
}

} // namespace

// For a value already parsed by the caller.
std::optional<PlaceData> PlaceData::FromJsonValue(const plat::JsonValue& v, std::string* error,
                                                  std::string_view path) {
    RecordFields f(error);
    return ReadPlace(f, v, path);
}

std::optional<PlaceData> PlaceData::FromJson(std::string_view body, std::string* error) {
    RecordFields f(error);
    auto v = f.Object(body);
    if (!v)
        return std::nullopt;
    return ReadPlace(f, *v, "");
}

std::optional<NearBySearchResponse> NearBySearchResponse::FromJson(std::string_view body,
                                                                   std::string* error) {
    RecordFields f(error);
    auto v = f.Object(body);
    // Array is only asked when the body parsed, so a broken body keeps its own error.
    auto results = v ? f.Array(*v, "", "results", true) : std::nullopt;
    if (!results)
        return std::nullopt;
    NearBySearchResponse r;
    // One bad entry rejects the whole answer: with three entries and a bad second one, the error
    // path is the one for index 1 and no places are returned. An array of size 0 skips the loop
    // and yields an empty list, which is not a failure.
    for (size_t i = 0; i < results->Size(); ++i) {
        auto place = ReadPlace(f, (*results)[i], RecordFields::Path("results", i));
        if (!place)
            return std::nullopt;
        r.results.push_back(std::move(*place));
    }
    return r;
}

std::optional<NearestQueryResult> NearestQueryResult::FromJson(std::string_view body,
                                                               std::string* error) {
    RecordFields f(error);
    auto v = f.Object(body);
    auto result = v ? f.Object(*v, "", "result", true) : std::nullopt;
    if (!result)
        return std::nullopt;
    auto place = ReadPlace(f, *result, "result");
    if (!place)
        return std::nullopt;
    return NearestQueryResult{std::move(*place)};
}

std::optional<CheckTypeResponse> CheckTypeResponse::FromJson(std::string_view body,
                                                             std::string* error) {
    RecordFields f(error);
    auto v = f.Object(body);
    if (!v)
        return std::nullopt;
    CheckTypeResponse r;
    auto result = f.Bool(*v, "", "result", true);
    // Optional, so absence passes the check below, but it must come before that check for a wrong
    // kind to be caught.
    auto place = f.Object(*v, "", "place", false);
    if (!f.Ok())
        return std::nullopt;
    r.result = *result;
    // Without a place, r.place keeps its defaults: 0, 0 and no name.
    if (place) {
        auto p = ReadPlace(f, *place, "place");
        if (!p)
            return std::nullopt;
        r.place = std::move(*p);
    }
    return r;
}

std::optional<GetCurCityResponse> GetCurCityResponse::FromJson(std::string_view body,
                                                               std::string* error) {
    RecordFields f(error);
    auto v = f.Object(body);
    auto result = v ? f.Text(*v, "", "result", true) : std::nullopt;
    if (!result)
        return std::nullopt;
    return GetCurCityResponse{std::move(*result)};
}

// A false result is still a successful read; only the missing optional means the answer was
// unusable.
std::optional<SimpleResponse> SimpleResponse::FromJson(std::string_view body, std::string* error) {
    RecordFields f(error);
    auto v = f.Object(body);
    auto result = v ? f.Bool(*v, "", "result", true) : std::nullopt;
    if (!result)
        return std::nullopt;
    return SimpleResponse{*result};
}

} // namespace ghostline
