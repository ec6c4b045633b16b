// Every loader reads through ReadWholeFile and tells "no file yet" apart from "a file that cannot
// be read" and "a file larger than this reader takes": the cases each one must see the same way.
#include "platform/fs/FileRead.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace plat;

namespace {

TEST(FileReadTest, EachKindOfFileIsReportedTheSameWay) {
    savetest::TempDir dir;
    savetest::WriteText(dir / "ten", "0123456789");
    savetest::WriteText(dir / "empty", "");
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        const char* name;
        size_t limit;
        bool ok, missing, tooLarge;
        const char* bytes;
    } cases[] = {
        {"ten", SIZE_MAX, true, false, false, "0123456789"},
        {"ten", 10, true, false, false, "0123456789"}, // the limit itself is allowed
        {"ten", 9, false, false, true, ""},            // refused unread
        {"empty", 0, true, false, false, ""},
        {"absent", SIZE_MAX, false, true, false, ""},
        {"ten/below", SIZE_MAX, false, true, false, ""}, // a file where a folder should be
        {"folder", SIZE_MAX, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        FileRead read = ReadWholeFile(dir / c.name, c.limit);
        EXPECT_EQ(read.ok, c.ok);
        EXPECT_EQ(read.missing, c.missing);
        EXPECT_EQ(read.tooLarge, c.tooLarge);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.error.empty(), c.ok);
        if (c.tooLarge) {
            EXPECT_EQ(read.size, 10u);
        }
    }
}

} // namespace
