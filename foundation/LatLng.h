// A point on the earth in degrees, saved as a record of `_latitude` then `_longitude`.
#pragma once

#include "platform/save/SaveValue.h"

#include <optional>

namespace ghostline {

struct LatLng {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const LatLng&) const = default;

    plat::SaveRecord ToSaveRecord() const;
    static std::optional<LatLng> FromSaveRecord(const plat::SaveRecord& record);
};

} // namespace ghostline
