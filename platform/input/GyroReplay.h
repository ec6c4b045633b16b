// A recorded gyroscope fed into an Input as if the device had one (`--gyro-replay FILE`), so
// that a desktop player and the tests can feel the gyroscope path of the 3D scenes.
//
// The recording is text, one reading a line: "DT WX WY WZ", the reading's duration in seconds
// and the rotation rates in rad/s about the device's axes (x to the right of the screen, y up
// it, z out of it towards the player), as the device's sensor reports them. Blank lines and
// lines starting with '#' are skipped. After the last reading the device holds still.
#pragma once

#include "platform/render/Math3D.h"

#include <optional>
#include <string>
#include <vector>

namespace plat {

class Input;

class GyroReplay {
public:
    struct Reading {
        double seconds = 0;
        Vec3 rate;
    };

    // The recording in the file; empty with `error` naming the file, the line and the fault.
    static std::optional<GyroReplay> Load(const std::string& path, std::string& error);
    static std::optional<GyroReplay> Parse(const std::string& text, const std::string& name,
                                           std::string& error);

    // Makes `input` report a gyroscope that this recording drives.
    void Attach(Input& input) const;
    // Feeds the readings that fall within the next `dtSeconds` of the recording (a reading
    // split by a frame's end is fed in its two parts).
    void Advance(Input& input, double dtSeconds);
    bool Finished() const { return next >= readings.size(); }
    const std::vector<Reading>& Readings() const { return readings; }

private:
    std::vector<Reading> readings;
    size_t next = 0;
    double usedOfNext = 0; // seconds of readings[next] already fed
};

} // namespace plat
