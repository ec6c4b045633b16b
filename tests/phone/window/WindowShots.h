// Where the phone's window tests keep their captures: GHOSTLINE_PHONE_SHOTS when set (docs/
// for the README's screenshots), else the test's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ghostline::testing {

inline std::string ShotPath(const std::string& name) {
    const char* keep = std::getenv("GHOSTLINE_PHONE_SHOTS");
    std::string dir = keep && *keep ? keep : ::testing::TempDir();
    return dir + "/" + name;
}

} // namespace ghostline::testing
