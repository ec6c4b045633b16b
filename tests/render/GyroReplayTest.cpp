#include "platform/input/GyroReplay.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>

using plat::GyroReplay;
using plat::Input;

namespace {

// The yaw (about y) of an attitude that turned about y alone, in degrees.
double YawOf(const plat::Quat& q) {
    return 2 * std::atan2(double(q.y), double(q.w)) * 180 / M_PI;
}

} // namespace

// A recording's readings are fed by time, whatever the frame length: a reading cut by a
// frame's end goes in two parts, and after the end the device holds still.
TEST(GyroReplay, FeedsTheRecordingByTimeAcrossFrameLengths) {
    // 0.5 s turning left at 90 degrees a second, 0.25 s still, 0.5 s back at 45 a second.
    const std::string text = "# t wx wy wz\n"
                             "0.25 0 1.5707963 0\n"
                             "0.25 0 1.5707963 0\n"
                             "\n"
                             "0.25 0 0 0\n"
                             "0.5 0 -0.78539816 0\n";
    std::string error;
    for (double frame : {1 / 60.0, 1 / 30.0, 0.07, 0.4}) {
        SCOPED_TRACE(frame);
        auto replay = GyroReplay::Parse(text, "turn.txt", error);
        ASSERT_TRUE(replay) << error;
        Input input;
        EXPECT_FALSE(input.Gyro().available);
        replay->Attach(input);
        ASSERT_TRUE(input.EnableGyro(true)) << "the replay gives no gyroscope";
        double t = 0, yawAtHalf = 0;
        while (t < 2) {
            double dt = std::min(frame, 2 - t);
            if (t < 0.5 && t + dt > 0.5)
                dt = 0.5 - t; // stop on the turn's end once, to look at it
            replay->Advance(input, dt);
            t += dt;
            if (std::abs(t - 0.5) < 1e-9)
                yawAtHalf = YawOf(input.Gyro().attitude);
        }
        EXPECT_NEAR(yawAtHalf, 45, 1e-3);
        EXPECT_NEAR(YawOf(input.Gyro().attitude), 22.5, 1e-3);
        EXPECT_TRUE(replay->Finished());
        EXPECT_EQ(input.Gyro().rotationRate.y, 0) << "not held still after the end";
    }
}

TEST(GyroReplay, BadRecordingsNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"0.1 0 1 0\n0.1 0 one 0\n", "rec.txt:2: a reading is \"DT WX WY WZ\""},
        {"0.1 0 1\n", "rec.txt:1: a reading is"},
        {"0.1 0 1 0 7\n", "rec.txt:1: a reading is"},
        {"# nothing\n\n", "rec.txt: the gyroscope recording has no readings"},
        {"0 0 1 0\n", "rec.txt:1: the duration must be above 0"},
        {"0.1 nan 1 0\n", "rec.txt:1: a reading is"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(GyroReplay::Parse(c.text, "rec.txt", error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(GyroReplay::Load("/nonexistent/rec.txt", error));
    EXPECT_EQ(error, "/nonexistent/rec.txt: the gyroscope recording cannot be read");
}
