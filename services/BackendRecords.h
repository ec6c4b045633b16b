// The JSON answers of the backend. Member names are the JSON keys; other keys are ignored,
// missing ones (or ones of another kind) keep the default. A body that is not a JSON object
// reads as nothing.
#pragma once

#include "platform/net/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ghostline {

struct PlaceData {
    float lat = 0; // degrees
    float lng = 0; // degrees
    std::string name;

    static PlaceData FromJsonValue(const plat::JsonValue& v);
    static std::optional<PlaceData> FromJson(std::string_view body);
};

struct NearBySearchResponse {
    std::vector<PlaceData> results; // nearest first; elements that are no objects are skipped
    static std::optional<NearBySearchResponse> FromJson(std::string_view body);
};

struct NearestQueryResult {
    PlaceData result;
    static std::optional<NearestQueryResult> FromJson(std::string_view body);
};

struct CheckTypeResponse {
    PlaceData place;
    bool result = false;
    static std::optional<CheckTypeResponse> FromJson(std::string_view body);
};

struct GetCurCityResponse {
    std::string result;
    static std::optional<GetCurCityResponse> FromJson(std::string_view body);
};

struct SimpleResponse {
    bool result = false;
    static std::optional<SimpleResponse> FromJson(std::string_view body);
};

// A JSON number as a 32-bit float (out-of-range values become infinite); `def` otherwise.
float JsonFloat(const plat::JsonValue& v, float def);

} // namespace ghostline
