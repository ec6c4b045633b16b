#include "services/BackendRecords.h"

#include <cfloat>
#include <cmath>

namespace ghostline {

namespace {

std::optional<plat::JsonValue> ParseObject(std::string_view body) {
    auto v = plat::JsonValue::Parse(body);
    if (!v || !v->IsObject())
        return std::nullopt;
    return v;
}

} // namespace

float JsonFloat(const plat::JsonValue& v, float def) {
    std::optional<double> d = v.Number();
    if (!d)
        return def;
    if (*d > FLT_MAX)
        return INFINITY;
    if (*d < -FLT_MAX)
        return -INFINITY;
    return float(*d);
}

PlaceData PlaceData::FromJsonValue(const plat::JsonValue& v) {
    PlaceData p;
    p.lat = JsonFloat(v["lat"], p.lat);
    p.lng = JsonFloat(v["lng"], p.lng);
    p.name = v["name"].String().value_or(p.name);
    return p;
}

std::optional<PlaceData> PlaceData::FromJson(std::string_view body) {
    auto v = ParseObject(body);
    if (!v)
        return std::nullopt;
    return FromJsonValue(*v);
}

std::optional<NearBySearchResponse> NearBySearchResponse::FromJson(std::string_view body) {
    auto v = ParseObject(body);
    if (!v)
        return std::nullopt;
    NearBySearchResponse r;
    plat::JsonValue results = (*v)["results"];
    if (results.IsArray()) {
        for (size_t i = 0; i < results.Size(); ++i)
            if (results[i].IsObject())
                r.results.push_back(PlaceData::FromJsonValue(results[i]));
    }
    return r;
}

std::optional<NearestQueryResult> NearestQueryResult::FromJson(std::string_view body) {
    auto v = ParseObject(body);
    if (!v)
        return std::nullopt;
    NearestQueryResult r;
    r.result = PlaceData::FromJsonValue((*v)["result"]);
    return r;
}

std::optional<CheckTypeResponse> CheckTypeResponse::FromJson(std::string_view body) {
    auto v = ParseObject(body);
    if (!v)
        return std::nullopt;
    CheckTypeResponse r;
    r.place = PlaceData::FromJsonValue((*v)["place"]);
    r.result = (*v)["result"].Bool().value_or(r.result);
    return r;
}

std::optional<GetCurCityResponse> GetCurCityResponse::FromJson(std::string_view body) {
    auto v = ParseObject(body);
    if (!v)
        return std::nullopt;
    GetCurCityResponse r;
    r.result = (*v)["result"].String().value_or(r.result);
    return r;
}

std::optional<SimpleResponse> SimpleResponse::FromJson(std::string_view body) {
    auto v = ParseObject(body);
    if (!v)
        return std::nullopt;
    SimpleResponse r;
    r.result = (*v)["result"].Bool().value_or(r.result);
    return r;
}

} // namespace ghostline
