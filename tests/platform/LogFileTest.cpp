// The log file a player may send us: readable only by them, of bounded size, and not flooded
// by one fault repeating every frame.
#include "SaveTestSupport.h"
#include "platform/core/Log.h"
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

using namespace plat;

namespace {

struct LogFileTest : ::testing::Test {
    savetest::TempDir dir;
    std::string path = dir / "ghostline.log";
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ScopedClock scoped{clock};

    void SetUp() override {
        Log::SetStderrEnabled(false);
        ASSERT_TRUE(Log::OpenFile(path));
    }
    void TearDown() override {
        Log::OpenFile("");
        Log::SetFileLimit(Log::DefaultFileLimit);
        Log::SetStderrEnabled(true);
    }
    size_t Occurrences(const std::string& fragment, const std::string& file) const {
        std::string text = savetest::ReadText(file);
        size_t n = 0;
        for (size_t at = text.find(fragment); at != std::string::npos;
             at = text.find(fragment, at + 1))
            ++n;
        return n;
    }
};

TEST_F(LogFileTest, ARepeatedLineIsWrittenOnceThenCountedOnceAMinute) {
    LogCapture capture;
    const std::string fault = "Lua condition failed in conversation 3 entry 9: boom";
    for (int i = 0; i < 100; ++i) { // a second of frames, another line among them
        Log::Error(fault);
        if (i == 50)
            Log::Info("a line in between");
        clock->Advance(0.01);
    }
    EXPECT_EQ(Occurrences(fault, path), 1u);
    EXPECT_EQ(Occurrences("a line in between", path), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error), 100u); // sinks see every line

    clock->Advance(Log::RepeatWindowSeconds);
    Log::Error(fault); // the minute is up: the count is written, this one counted again
    EXPECT_EQ(Occurrences(fault + " ... repeated 99 times", path), 1u);
    EXPECT_EQ(Occurrences(fault, path), 2u);

    Log::OpenFile(""); // closing writes what is still counted
    EXPECT_EQ(Occurrences(fault + " ... repeated once", path), 1u);
}

TEST_F(LogFileTest, TheFileIsPrivateCappedAndKeepsOnePreviousFile) {
    const size_t limit = 2000;
    Log::SetFileLimit(limit);
    for (int i = 0; i < 200; ++i) // distinct lines: none is counted away
        Log::Info("line number " + std::to_string(i) + " of a long session");
    Log::OpenFile("");
    for (const std::string& file : {path, path + ".1"}) {
        SCOPED_TRACE(file);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_LE(size_t(st.st_size), limit);
        EXPECT_GT(st.st_size, 0);
    }
    EXPECT_EQ(Occurrences("line number 199 of", path), 1u);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"ghostline.log", "ghostline.log.1"}));
}

} // namespace
