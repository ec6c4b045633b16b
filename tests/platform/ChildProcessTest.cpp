// Ending a helper program: asked first, and killed when it does not end within its grace.
#include "platform/os/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(ChildProcess, StopEndsTheProgramWhetherItHeedsTheStopSignalOrNot) {
    struct Case {
        const char* what;
        const char* script;
        bool askFirst;
    };
    const Case cases[] = {
        {"heeds it", "echo up; exec sleep 30", false},
        {"heeds it, asked before the wait", "echo up; exec sleep 30", true},
        // The shell ignores the signal and waits on: only the kill after the grace ends it.
        {"ignores it", "trap '' TERM; echo up; while :; do sleep 0.1; done", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto child = plat::ChildProcess::Start("/bin/sh", {"-c", c.script}, {}, error);
        ASSERT_TRUE(child) << error;
        ASSERT_EQ(child->ReadLine(5, error).value_or(error), "up");
        const int pid = child->Pid();
        if (c.askFirst)
            child->AskToStop();
        child->Stop();
        EXPECT_FALSE(child->Running());
        EXPECT_EQ(::kill(pid, 0), -1) << "the program was not reaped";
    }
}

} // namespace
