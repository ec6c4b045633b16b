// The crash-safe write's backup rotation: the superseded backup's file takes the new bytes,
// and nothing it cannot own alone is written through.
#include "platform/save/AtomicFile.h"
#include "platform/core/Log.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plat;
using savetest::ReadText;
using savetest::TempDir;
using savetest::WriteText;

namespace {

struct AtomicFileTest : ::testing::Test {
    TempDir dir;
    std::string Main() const { return dir / "save.json"; }
    std::string Backup() const { return dir / "save.json.bak"; }
    bool Write(const std::string& bytes) { return WriteFileAtomically(Main(), bytes, Backup()); }
};

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// Freeing the old backup and allocating a fresh file each write is most of the cost of a
// save: the old backup's own file is written over instead.
TEST_F(AtomicFileTest, TheSupersededBackupsFileTakesTheNewBytes) {
    ASSERT_TRUE(Write("first, long enough to be cut back later"));
    ASSERT_TRUE(Write("second"));
    for (const char* bytes : {"third", "fourth, longer than the file it goes into"}) {
        SCOPED_TRACE(bytes);
        const std::string before = ReadText(Main());
        const ino_t retired = Inode(Backup());
        ASSERT_TRUE(Write(bytes));
        EXPECT_EQ(Inode(Main()), retired);
        EXPECT_EQ(ReadText(Main()), bytes);
        EXPECT_EQ(ReadText(Backup()), before);
        EXPECT_EQ(Mode(Main()), 0600u);
        EXPECT_EQ(dir.Files(), (std::vector<std::string>{"save.json", "save.json.bak"}));
    }
}

// What lies under the backup's or the temporary file's name is reused only when it is a
// plain file of ours alone; anything else is replaced and keeps what it held.
TEST_F(AtomicFileTest, OnlyAFileOfOursAloneIsWrittenOver) {
    struct Case {
        const char* name;
        std::function<void(AtomicFileTest&)> plant; // after two writes
        std::string untouched;                      // a path that must keep "outside"
    };
    const std::vector<Case> cases = {
        {"backup linked under another name",
         [](AtomicFileTest& t) {
             std::filesystem::remove(t.Backup());
             WriteText(t.dir / "outside", "outside");
             std::filesystem::create_hard_link(t.dir / "outside", t.Backup());
         },
         "outside"},
        {"backup a link to another file",
         [](AtomicFileTest& t) {
             std::filesystem::remove(t.Backup());
             WriteText(t.dir / "outside", "outside");
             std::filesystem::create_symlink(t.dir / "outside", t.Backup());
         },
         "outside"},
        {"leftover temporary file readable by others",
         [](AtomicFileTest& t) {
             std::filesystem::remove(t.Backup());
             WriteText(t.Main() + ".tmp", "a leftover much longer than the new bytes");
             ::chmod((t.Main() + ".tmp").c_str(), 0644);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directory(dir.Path());
        ASSERT_TRUE(Write("one"));
        ASSERT_TRUE(Write("two"));
        c.plant(*this);
        ASSERT_TRUE(Write("new"));
        EXPECT_EQ(ReadText(Main()), "new");
        EXPECT_EQ(Mode(Main()), 0600u);
        EXPECT_EQ(ReadText(Backup()), "two");
        if (!c.untouched.empty()) {
            EXPECT_EQ(ReadText(dir / c.untouched), "outside");
        }
        EXPECT_FALSE(std::filesystem::exists(Main() + ".tmp"));
    }
}

// A write that fails after the old backup was taken for the new bytes leaves the main file
// as it was and keeps it as the backup, so there still is one.
TEST_F(AtomicFileTest, AFailedWriteKeepsTheMainFileAndABackup) {
    ASSERT_TRUE(Write("one"));
    ASSERT_TRUE(Write("two"));
    const std::string tooLarge(64 * 1024, 'x');
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int err = 0;
    bool written;
    {
        LogCapture log;
        written = WriteFileAtomically(Main(), tooLarge, Backup(), &err);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(err, EFBIG);
    EXPECT_EQ(ReadText(Main()), "two");
    EXPECT_EQ(ReadText(Backup()), "two");
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"save.json", "save.json.bak"}));
}
