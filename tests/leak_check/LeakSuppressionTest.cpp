/*
 * Runs a separate leaking program through the shell and checks that it exits with a failure and
 * that the sanitizer's report names the SDL library.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(LeakSuppressionTest, SdlObjectsTheProjectLeaksAreReported) {
#ifndef GHOSTLINE_LEAK_PROBE
    GTEST_SKIP() << "the leak checker runs in the sanitized build only (make test-asan)";
#else
    const std::string out = std::filesystem::temp_directory_path() /
                            ("ghostline-leak-probe-" + std::to_string(::getpid()) + ".txt");
    // The file redirect comes first, so that 2>&1 sends standard error, where the sanitizer
    // writes, to the same file.
    const std::string cmd = std::string(GHOSTLINE_LEAK_PROBE) + " >" + out + " 2>&1";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(out);
    const std::string report((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(out);
    // std::system returns a wait status; WEXITSTATUS has meaning only once WIFEXITED holds.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0) << report;
    // The leaks are allocated inside SDL (it has no symbols, so its frames show the library).
    EXPECT_NE(report.find("libSDL2-2.0.so"), std::string::npos) << report;
    EXPECT_NE(report.find("SUMMARY: AddressSanitizer:"), std::string::npos) << report;
#endif
}
