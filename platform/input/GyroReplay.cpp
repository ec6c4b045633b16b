/*
 * Parses a text recording into timed rotation rates and plays it into an Input in step with frame
 * time. Advance keeps its place between calls, so frames need not line up with readings. Attach
 * makes the gyroscope available, but the attitude turns only once it is also enabled on that
 * Input.
 */
#include "platform/input/GyroReplay.h"

#include "platform/input/Input.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace plat {

std::optional<GyroReplay> GyroReplay::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": the gyroscope recording cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

std::optional<GyroReplay> GyroReplay::Parse(const std::string& text, const std::string& name,
                                            std::string& error) {
    GyroReplay replay;
    std::istringstream lines(text);
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        Reading r;
        std::string extra;
        // Reading a fifth field has to fail: a line with more than four values is refused.
        if (!(fields >> r.seconds >> r.rate.x >> r.rate.y >> r.rate.z) || (fields >> extra)) {
            error = name + ":" + std::to_string(number) +
                    ": a reading is \"DT WX WY WZ\" (seconds, then rad/s about x, y and z)";
            return std::nullopt;
        }
        // (The stream refuses "nan" and "inf": only the duration's sign is left to check.)
        if (!(r.seconds > 0)) {
            error = name + ":" + std::to_string(number) + ": the duration must be above 0";
            return std::nullopt;
        }
        replay.readings.push_back(r);
    }
    if (replay.readings.empty()) {
        error = name + ": the gyroscope recording has no readings";
        return std::nullopt;
    }
    return replay;
}

void GyroReplay::Attach(Input& input) const {
    input.UseExternalGyro();
}

void GyroReplay::Advance(Input& input, double dtSeconds) {
    // With readings of 0.03 s and 0.02 s, a first call of 0.04 s feeds all of the first and 0.01 s
    // of the second, leaving usedOfNext at 0.01.
    while (dtSeconds > 1e-12 && next < readings.size()) {
        const Reading& r = readings[next];
        double step = std::min(dtSeconds, r.seconds - usedOfNext);
        input.InjectGyroReading(r.rate, step);
        usedOfNext += step;
        dtSeconds -= step;
        // The tolerance absorbs rounding from the repeated sums, which could otherwise leave a
        // sliver of the reading to be fed as a step of its own.
        if (usedOfNext >= r.seconds - 1e-12) {
            ++next;
            usedOfNext = 0;
        }
    }
    if (dtSeconds > 1e-12)
        input.InjectGyroReading(Vec3{}, dtSeconds); // held still after the recording
}

} // namespace plat
