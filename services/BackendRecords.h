// The JSON answers of the backend. Member names are the JSON keys; other keys are ignored.
// Required fields must be there with the right kind (coordinates as numbers in range): an
// answer that lacks one reads as nothing, with `error` naming the field and what was found, so
// that no caller takes a default (0,0) or false for what the backend said.
#pragma once

#include "platform/net/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ghostline {

struct PlaceData {
    float lat = 0;    // degrees, required, -90 to 90
    float lng = 0;    // degrees, required, -180 to 180
    std::string name; // optional

    // `path` names the value in `error` ("results[2]").
    static std::optional<PlaceData> FromJsonValue(const plat::JsonValue& v,
                                                  std::string* error = nullptr,
                                                  std::string_view path = {});
    static std::optional<PlaceData> FromJson(std::string_view body, std::string* error = nullptr);
};

struct NearBySearchResponse {
    std::vector<PlaceData> results; // required, nearest first
    static std::optional<NearBySearchResponse> FromJson(std::string_view body,
                                                        std::string* error = nullptr);
};

struct NearestQueryResult {
    PlaceData result; // required
    static std::optional<NearestQueryResult> FromJson(std::string_view body,
                                                      std::string* error = nullptr);
};

struct CheckTypeResponse {
    PlaceData place;     // optional (no place found); checked when present
    bool result = false; // required
    static std::optional<CheckTypeResponse> FromJson(std::string_view body,
                                                     std::string* error = nullptr);
};

struct GetCurCityResponse {
    std::string result; // required
    static std::optional<GetCurCityResponse> FromJson(std::string_view body,
                                                      std::string* error = nullptr);
};

struct SimpleResponse {
    bool result = false; // required
    static std::optional<SimpleResponse> FromJson(std::string_view body,
                                                  std::string* error = nullptr);
};

} // namespace ghostline
