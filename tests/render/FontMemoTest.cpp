/*
 * Checks that a font stored by RememberFont comes back from RecallFont only while the font file
 * and the memo are both as they were left. The fixture gives each test a fresh directory with a
 * text file in the role of the font, so nothing here depends on parsing a font. The table of
 * changes breaks one thing at a time after a successful round trip, which ties a failed recall to
 * that one change.
 */
#include "platform/render/text/FontMemo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FontMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs at the same time out of each other's directory. Anything left
        // by an earlier process with the same id is cleared before the directory is made.
        dir = fs::temp_directory_path() / ("ghostline-font-memo-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        font = (dir / "font.ttc").string();
        // The cache and ghostline directories are not created here, so RememberFont has to make
        // them itself.
        memo = (dir / "cache" / "ghostline" / "font-path").string();
        Write(font, "not really a font, but a file of a size and a time");
    }
    void TearDown() override { fs::remove_all(dir); }
    static void Write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file has its final size
        // before the caller goes on.
        std::ofstream(path, std::ios::trunc) << text;
    }

public: // the cases below change them
    // The lambdas reach these through a FontMemoTest reference from inside a derived test class,
    // which C++ forbids for protected data members. The static Write has no such limit and can
    // stay protected.
    fs::path dir;
    std::string font, memo;
};

TEST_F(FontMemoTest, TheRememberedFileComesBackWhileItIsUnchanged) {
    ASSERT_TRUE(plat::RememberFont(memo, plat::FontSource{font, 3, "Noto Sans CJK TC"}));
    auto recalled = plat::RecallFont(memo);
    ASSERT_TRUE(recalled);
    EXPECT_EQ(recalled->path, font);
    EXPECT_EQ(recalled->index, 3);
    EXPECT_EQ(plat::RecallFont(memo)->path, font) << "reading it leaves it as it was";
}

TEST_F(FontMemoTest, AChangedMissingOrUnreadableMemoRecallsNothing) {
    struct Case {
        const char* what;
        std::function<void(FontMemoTest&)> change;
    };
    const Case cases[] = {
        {"the font rewritten at another size",
         [](FontMemoTest& t) { Write(t.font, "a longer file than the one remembered, by far"); }},
        {"the font touched (same size, new time)",
         [](FontMemoTest& t) {
             // The size stays the same, so only a comparison of times can notice this change. Five
             // seconds is more than the rounding of coarse file timestamps.
             fs::last_write_time(t.font, fs::last_write_time(t.font) + std::chrono::seconds(5));
         }},
        {"the font removed", [](FontMemoTest& t) { fs::remove(t.font); }},
        {"the memo removed", [](FontMemoTest& t) { fs::remove(t.memo); }},
        {"the memo cut short",
         [](FontMemoTest& t) {
             std::ifstream in(t.memo);
             std::string first;
             std::getline(in, first);
             in.close();
             // Keeps the genuine first line and a valid face number but drops the path line, so
             // only the missing line can cause the refusal.
             Write(t.memo, first + "\n3\n");
         }},
        {"a face that is no number",
         [](FontMemoTest& t) {
             std::ifstream in(t.memo);
             std::string first;
             std::getline(in, first);
             in.close();
             Write(t.memo, first + "\nthree\n" + t.font + "\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have rewritten or removed the font or the memo, so both are made
        // anew. The recall before the change proves that the starting state was good.
        Write(font, "not really a font, but a file of a size and a time");
        ASSERT_TRUE(plat::RememberFont(memo, plat::FontSource{font, 3, {}}));
        ASSERT_TRUE(plat::RecallFont(memo));
        c.change(*this);
        EXPECT_FALSE(plat::RecallFont(memo));
    }
}

TEST_F(FontMemoTest, AFileThatCannotBeReadIsNotRemembered) {
    EXPECT_FALSE(plat::RememberFont(memo, plat::FontSource{(dir / "none.ttc").string(), 0, {}}));
    EXPECT_FALSE(fs::exists(memo));
    // The font is readable here, so the refusal comes from the empty memo path alone.
    EXPECT_FALSE(plat::RememberFont("", plat::FontSource{font, 0, {}}));
}

} // namespace
