// Kills a process that keeps syncing a growing save, at random moments, and checks after
// every kill that the save on disk is one whole synced state.
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "tests/crash_writer/CrashWriterState.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Kills = 200;

// Checks the invariant of CrashWriterState.h; answers N, or -1 after a failed expectation.
int32_t CheckWholeState(const plat::SaveStore& store) {
    int32_t n = 0;
    if (!store.Has(crashwriter::CountKey)) {
        EXPECT_EQ(store.Size(), 0u);
        return store.Size() == 0 ? 0 : -1;
    }
    EXPECT_TRUE(store.Get(crashwriter::CountKey, n, true));
    EXPECT_EQ(store.Size(), size_t(n) + 2) << "keys beyond step " << n - 1 << " or missing";
    std::string last;
    EXPECT_TRUE(store.Get(crashwriter::LastKey, last, true));
    EXPECT_EQ(last, crashwriter::LastText(n));
    for (int32_t i = 0; i < n; ++i) {
        std::vector<int32_t> h;
        if (!store.Get(crashwriter::StepKey(i), h, true) || h != crashwriter::StepHistory(i)) {
            ADD_FAILURE() << "step " << i << " of " << n << " is missing or wrong";
            return -1;
        }
    }
    return ::testing::Test::HasFailure() ? -1 : n;
}

} // namespace

TEST(ESCacheCrashTest, AKilledSyncLeavesTheOldOrTheNewSaveNeverADamagedOne) {
#ifndef GHOSTLINE_CRASH_WRITER
    GTEST_SKIP() << "the crash writer helper is not built";
#else
    savetest::TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Up to about two syncs of this save: kills land before, inside and between syncs.
    std::uniform_int_distribution<int> delayMicros(0, 4000);

    int32_t before = 0;
    for (int round = 0; round < Kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::string reportFd = std::to_string(fds[1]);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            ::execl(GHOSTLINE_CRASH_WRITER, "ghostline-crash-writer", dir.Path().c_str(),
                    reportFd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Wait for the child's first completed sync, so that every round makes progress,
        // then let it run into a random moment of its later syncs.
        char byte = 0;
        ssize_t got = ::read(fds[0], &byte, 1);
        ::usleep(useconds_t(delayMicros(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        ASSERT_EQ(got, 1) << "the writer ended before its first sync (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        plat::LogCapture log;
        auto store = plat::SaveStore::Open(dir.Path(), "SaveData");
        ASSERT_EQ(log.Count(plat::LogLevel::Error), 0u) << "the save was damaged";
        int32_t n = CheckWholeState(*store);
        ASSERT_GE(n, 0);
        ASSERT_GT(n, before) << "a completed sync was lost";
        before = n;
        for (const std::string& f : dir.Files())
            ASSERT_TRUE(f == "SaveData.json" || f == "SaveData.json.bak" ||
                        f == "SaveData.json.tmp")
                << f;
    }
#endif
}
