/*
 * Checks how FindDefaultFont picks a font, from GHOSTLINE_FONT or by its own search, and whether
 * the result opens as a FontSet. Three of the tests first take a reference source from DefaultFont
 * and compare later lookups with its path or face index. The setting lives in the process
 * environment, so it is changed only through a ScopedFontEnv, which has to be alive while the
 * lookup runs.
 */
#include "platform/core/Log.h"
#include "platform/render/text/FontSet.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets GHOSTLINE_FONT for one test and restores it afterwards.
class ScopedFontEnv {
public:
    explicit ScopedFontEnv(const std::string& value) {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv("GHOSTLINE_FONT"))
            previous = old;
        setenv("GHOSTLINE_FONT", value.c_str(), 1);
    }
    ~ScopedFontEnv() {
        // An empty optional means the variable was not set at all, so it is removed again instead
        // of being left behind with some value.
        if (previous)
            setenv("GHOSTLINE_FONT", previous->c_str(), 1);
        else
            unsetenv("GHOSTLINE_FONT");
    }

private:
    std::optional<std::string> previous;
};

plat::FontSource DefaultFont() {
    ScopedFontEnv none("");
    auto found = plat::FindDefaultFont();
    EXPECT_TRUE(found) << "fontconfig finds no Noto Sans CJK TC (fonts-noto-cjk)";
    // EXPECT_TRUE does not stop the function, and ASSERT_TRUE cannot be used where a value is
    // returned. A failed search therefore gives a source with an empty path, which the callers
    // must test before going on.
    return found.value_or(plat::FontSource{});
}

TEST(FontDiscovery, FontconfigFindsTheTraditionalChineseFaceOfTheCollection) {
    plat::FontSource font = DefaultFont();
    ASSERT_FALSE(font.path.empty());
    auto set = plat::FontSet::Open(font);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Source().family, "Noto Sans CJK TC");
    EXPECT_EQ(plat::FindFaceIndex(font.path, "Noto Sans CJK TC"), font.index);
    EXPECT_EQ(plat::FindFaceIndex(font.path, "No Such Family"), -1);
}

TEST(FontDiscovery, TheEnvironmentSettingTakesAFileAFaceOrAFamily) {
    plat::FontSource font = DefaultFont();
    ASSERT_FALSE(font.path.empty());
    struct Case {
        std::string value;
        std::string path;
        int index;
    } cases[] = {
        {font.path, font.path, font.index}, // a file: its TC face
        {font.path + "#0", font.path, 0},   // a file and a face
        {"Noto Sans CJK TC", font.path, font.index},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each case's setting is undone before the next one is
        // made.
        ScopedFontEnv env(c.value);
        auto found = plat::FindDefaultFont();
        ASSERT_TRUE(found) << c.value;
        EXPECT_EQ(found->path, c.path) << c.value;
        EXPECT_EQ(found->index, c.index) << c.value;
    }
}

TEST(FontDiscovery, AnUnusableSettingIsReportedAndTheDefaultSearchGoesOn) {
    plat::FontSource font = DefaultFont();
    ScopedFontEnv env("/no/such/font.ttf");
    plat::LogCapture log;
    auto found = plat::FindDefaultFont();
    EXPECT_TRUE(log.Contains("neither a file nor a known family", plat::LogLevel::Warning));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, font.path);
}

TEST(FontDiscovery, AFileThatIsNotAFontDoesNotOpen) {
    plat::LogCapture log;
    EXPECT_FALSE(
        plat::FontSet::Open(plat::FontSource{GHOSTLINE_TEST_DIR "/CMakeLists.txt", 0, {}}));
    EXPECT_TRUE(log.Contains("cannot open font"));
}

} // namespace
