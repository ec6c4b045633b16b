// Arbitrary bodies as answers of the backend and of Cloud Vision, and as recorded location
// tracks: parsing must never crash, hang or read out of bounds, whatever arrives.
#include "platform/location/FixedLocationProvider.h"
#include "platform/location/LocationTrack.h"
#include "platform/net/JsonValue.h"
#include "services/BackendRecords.h"
#include "services/CloudVisionRecords.h"
#include "services/ServiceTextUtility.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace ghostline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);

    if (auto r = NearBySearchResponse::FromJson(body))
        for (const PlaceData& p : r->results)
            (void)ServiceTextUtility::PositionText(p.lat, p.lng);
    if (auto r = CheckTypeResponse::FromJson(body))
        (void)ServiceTextUtility::PositionText(r->place.lat, r->place.lng);
    if (auto r = PlaceData::FromJson(body))
        (void)ServiceTextUtility::ParsePositionText(
            ServiceTextUtility::PositionText(r->lat, r->lng));
    (void)NearestQueryResult::FromJson(body);
    (void)GetCurCityResponse::FromJson(body);
    (void)SimpleResponse::FromJson(body);

    if (auto r = AnnotateImageResponse::FromJson(body)) {
        size_t n = 0;
        for (const auto& response : r->responses)
            n += response.faceAnnotations.size() + response.textAnnotations.size();
        (void)n;
    }
    // A settings-shaped body as a request template, and back to text.
    if (auto v = plat::JsonValue::Parse(body))
        if (auto t = AnnotateImageRequest::FromJson(*v)) {
            std::string json = t->ToJson();
            if (!plat::JsonValue::Parse(json))
                __builtin_trap(); // what is written must read back
        }
    // The saved position text comes back from the save file as any text.
    (void)ServiceTextUtility::ParsePositionText(body);
    // Recorded tracks and positions given on the command line are outside input too.
    std::string error;
    for (auto track : {plat::LocationTrack::ParseGpx(body, &error),
                       plat::LocationTrack::ParseNmea(body, &error)})
        if (track) {
            for (size_t i = 1; i < track->points.size(); ++i)
                if (track->points[i].time < track->points[i - 1].time)
                    __builtin_trap(); // points come in time order
            (void)track->PointAt(1e9);
        }
    (void)plat::FixedLocationProvider::ParsePosition(body);
    (void)plat::ParseIsoTime(body);
    return 0;
}
