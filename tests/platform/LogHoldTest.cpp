// Lines held on a worker reach the log only when the main thread writes them, in order, while
// the main thread's own lines go on as usual.
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using plat::Log;
using plat::LogCapture;
using plat::LogHold;
using plat::LogLevel;
using plat::LogLine;

std::vector<std::string> Texts(const std::vector<LogLine>& lines) {
    std::vector<std::string> texts;
    for (const LogLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

TEST(LogHoldTest, AWorkersLinesWaitForTheMainThreadInOrder) {
    LogCapture capture;
    std::vector<LogLine> held;
    std::thread worker([&] {
        LogHold hold;
        Log::Warning("worker: first");
        {
            LogHold inner; // its lines are its own; the outer hold resumes after it
            Log::Info("worker: inner");
            EXPECT_EQ(Texts(inner.Take()), std::vector<std::string>{"worker: inner"});
        }
        Log::Error("worker: second");
        held = hold.Take();
    });
    worker.join();
    Log::Info("main: meanwhile");
    EXPECT_EQ(Texts(capture.Lines()), std::vector<std::string>{"main: meanwhile"});

    LogHold::Write(held);
    EXPECT_EQ(Texts(capture.Lines()),
              (std::vector<std::string>{"main: meanwhile", "worker: first", "worker: second"}));
    EXPECT_EQ(capture.Lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(capture.Lines()[2].level, LogLevel::Error);

    // A thread whose hold has ended writes as usual.
    std::thread([] {
        { LogHold hold; }
        Log::Info("worker: after its hold");
    }).join();
    EXPECT_TRUE(capture.Contains("worker: after its hold", LogLevel::Info));
}

} // namespace
