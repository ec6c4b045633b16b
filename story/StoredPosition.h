// A position the save keeps as text ("lat,lng").
#pragma once

#include "foundation/LatLng.h"

#include <optional>
#include <string>

namespace ghostline {

// The position under the save key: exactly two decimal numbers joined by ",", in range. Empty
// when the key is missing or holds something else (logged).
std::optional<LatLng> ParseStoredPosition(const std::string& key);

} // namespace ghostline
