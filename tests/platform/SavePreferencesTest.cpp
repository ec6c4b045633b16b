/*
 * Writes preferences to a temporary folder and reads them back through a second object, so that
 * what is checked comes from the file. A key holds one type at a time, and reading it as another
 * type answers the caller's default instead of converting. Files that cannot be used leave the
 * preferences empty, with the reason in the log. A manual clock fixes the time stamp in the name
 * of a damaged file that was moved aside.
 */
#include "platform/prefs/Preferences.h"

#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/time/Clock.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

using namespace plat;
using savetest::TempDir;

TEST(SavePreferencesTest, TypedValuesSurviveSaveAndReload) {
    TempDir dir;
    const std::string path = dir / "preferences.json";
    {
        Preferences prefs(path);
        prefs.SetInt("SEIsOn", 1);
        prefs.SetFloat("BGMVol", 0.35f);
        prefs.SetInt("NoGyro", 0);
        prefs.SetString("defaultOBBPath", "/sdcard/obb/main.7.com.ghost.obb");
        prefs.SetString("utf8", "音量");
        prefs.SetInt("gone", 5);
        prefs.DeleteKey("gone");
        ASSERT_TRUE(prefs.Save());
    }
    LogCapture log;
    Preferences prefs(path);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(prefs.GetInt("SEIsOn"), 1);
    // Compared exactly, so the text in the file needs enough digits to give back the same float.
    EXPECT_EQ(prefs.GetFloat("BGMVol"), 0.35f);
    EXPECT_TRUE(prefs.HasKey("NoGyro"));
    // The default differs from the stored 0, so the answer can only come from the file.
    EXPECT_EQ(prefs.GetInt("NoGyro", 7), 0);
    EXPECT_EQ(prefs.GetString("defaultOBBPath"), "/sdcard/obb/main.7.com.ghost.obb");
    EXPECT_EQ(prefs.GetString("utf8"), "音量");
    EXPECT_FALSE(prefs.HasKey("gone"));
}

TEST(SavePreferencesTest, MissingKeysAndOtherTypesAnswerTheDefault) {
    TempDir dir;
    Preferences prefs(dir / "preferences.json");
    prefs.SetFloat("BGMVol", 0.5f);
    prefs.SetString("name", "x");
    EXPECT_EQ(prefs.GetInt("privateMsgAutoScroll", 1), 1);
    // The key exists but holds a float; 0.5 is not rounded to an int, and the default comes back.
    EXPECT_EQ(prefs.GetInt("BGMVol", -1), -1);
    EXPECT_EQ(prefs.GetFloat("name", 2.0f), 2.0f);
    EXPECT_EQ(prefs.GetString("BGMVol", "d"), "d");
    prefs.SetInt("BGMVol", 3); // a key takes the type last set
    EXPECT_EQ(prefs.GetInt("BGMVol"), 3);
    EXPECT_EQ(prefs.GetFloat("BGMVol", -1), -1);
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("name"));
}

TEST(SavePreferencesTest, ADamagedFileIsMovedAsideAndDefaultsApply) {
    ScopedClock clock(std::make_shared<ManualClock>(DateTime::FromFields(2026, 12, 24, 20)));
    // In turn: a closing brace short, a list at the top, a type the file does not know, and an int
    // with a fraction.
    const char* damaged[] = {"{\"SEIsOn\":{\"int\":1}", "[1]", "{\"SEIsOn\":{\"bool\":true}}",
                             "{\"SEIsOn\":{\"int\":1.5}}"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        TempDir dir;
        const std::string path = dir / "preferences.json";
        savetest::WriteText(path, text);
        LogCapture log;
        Preferences prefs(path);
        EXPECT_FALSE(prefs.HasKey("SEIsOn"));
        EXPECT_TRUE(log.Contains("preferences file " + path + " is damaged"));
        // The damaged text is kept unchanged under the clock's time, 20:00:00 written as 200000,
        // and the original path is free for the save below.
        EXPECT_EQ(savetest::ReadText(path + ".damaged-20261224-200000"), text);
        prefs.SetInt("SEIsOn", 0);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(Preferences(path).GetInt("SEIsOn", 9), 0);
    }
}

TEST(SavePreferencesTest, AFileNestedTooDeepOrTooLargeIsRefusedWithTheReason) {
    ScopedClock clock(std::make_shared<ManualClock>(DateTime::FromFields(2026, 12, 24, 20)));
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {std::string(100000, '{'), "nested deeper than 64 levels"},
        {"{\"name\":{\"string\":\"" + std::string(2u << 20, 'x') + "\"}}",
         "the file is 2 MB, more than the 1 MB it may hold"},
    };
    // The second text is 2 * 1,048,576 letters plus a short wrapper, which the message gives as 2
    // MB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir dir;
        const std::string path = dir / "preferences.json";
        savetest::WriteText(path, c.text);
        LogCapture log;
        Preferences prefs(path);
        EXPECT_FALSE(prefs.HasKey("name"));
        EXPECT_TRUE(log.Contains(c.reason));
    }
}

TEST(SavePreferencesTest, SharedFollowsTheConfigFolder) {
    TempDir a, b;
    Paths::SetDataDirOverride(a.Path());
    Preferences::Shared().SetInt("SEIsOn", 0);
    ASSERT_TRUE(Preferences::Shared().Save());
    EXPECT_EQ(Preferences::Shared().FilePath(), a / "preferences.json");
    Paths::SetDataDirOverride(b.Path());
    EXPECT_FALSE(Preferences::Shared().HasKey("SEIsOn"));
    // Going back to the first folder must find the saved 0, not the default 1 and not the empty
    // state of the second folder.
    Paths::SetDataDirOverride(a.Path());
    EXPECT_EQ(Preferences::Shared().GetInt("SEIsOn", 1), 0);
    // The override holds for the whole process, so it is taken back before other tests run.
    Paths::SetDataDirOverride({});
}

TEST(SavePreferencesTest, NonFiniteFloatsAreRefused) {
    TempDir dir;
    Preferences prefs(dir / "preferences.json");
    LogCapture log;
    // JSON has no way to write infinity, so the value is turned down when set and the key is not
    // created.
    prefs.SetFloat("BGMVol", std::numeric_limits<float>::infinity());
    EXPECT_FALSE(prefs.HasKey("BGMVol"));
    EXPECT_TRUE(log.Contains("preferences: \"BGMVol\" refused a non-finite value"));
}
