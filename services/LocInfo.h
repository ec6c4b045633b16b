// One position fix as the game keeps it.
#pragma once

namespace ghostline {

struct LocInfo {
    // Seconds of the fix as the location service reports it; -1: no data. For the black-screen
    // target it only marks the record: 1 set, -1 not set.
    double timestamp = -1;
    float latitude = 0;  // degrees
    float longitude = 0; // degrees
};

} // namespace ghostline
