// The debug menu on the real MainUI scene of the store's small story, the log console's
// lines, and the service tester's answers and refusals.
#include "devtools/APITester.h"
#include "devtools/DebugMenuCtrler.h"
#include "devtools/LogConsole.h"

#include "StoreHarness.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Node.h"
#include "services/LocationServiceMgr.h"

#include <gtest/gtest.h>

namespace ghostline {
namespace {

using testing::StoreHarness;

// The tests run menu operations by name and read each effect where it lands: node active flags,
// the store's histories, Lua variables, preferences or captured log lines. The fixture wires the
// menu to three bare nodes before the first frame, because starting the menu is what hides them.
// LogConsole is fed through the process-wide log, so its test silences stderr and switches it back
// on at the end. APITester is covered twice: its text formatters as plain functions on JSON
// bodies, and the component itself through the dialogs and status text it produces.
class DebugMenuTest : public ::testing::Test {
protected:
    StoreHarness h;
    plat::ui::Node root{"root"};
    DebugMenuCtrler* menu = nullptr;

    void SetUp() override {
        menu = &h.Engine().CreateObject("DebugMenu").AddComponent<DebugMenuCtrler>();
        menu->uiEntry = &root.CreateChild("entry");
        menu->logConsole = &root.CreateChild("console");
        menu->panel = &root.CreateChild("panel");
        h.Run(StoreHarness::kFrame); // the menu starts
    }
    // The harness stops here, while root and the nodes the menu points at still exist; members are
    // destroyed only after TearDown, root before h.
    void TearDown() override { h.Stop(); }
    // Finds a history by looking for the number anywhere in the key, so 10 would also match a key
    // containing 110, and the first match wins. It returns a copy, which a later jump cannot
    // change, and an empty list when no key matches.
    std::vector<int32_t> History(int conversation) {
        const auto& all = h.Store().Histories();
        for (const auto& [key, ids] : all)
            if (key.find(std::to_string(conversation)) != std::string::npos)
                return ids;
        return {};
    }
};

TEST_F(DebugMenuTest, EverythingIsHiddenAtStartAndTheDevelopersBuildKeepsOnlyTheEntry) {
    EXPECT_FALSE(menu->uiEntry->ActiveSelf());
    EXPECT_FALSE(menu->logConsole->ActiveSelf());
    EXPECT_FALSE(menu->panel->ActiveSelf());
    // keepEntry is set only after the start has hidden the entry, so DisableDebugFunctions must
    // bring the entry back as well as close the panel opened on the next line.
    menu->keepEntry = true;
    menu->panel->SetActive(true);
    EXPECT_TRUE(menu->Run("DisableDebugFunctions"));
    EXPECT_TRUE(menu->uiEntry->ActiveSelf());
    EXPECT_FALSE(menu->panel->ActiveSelf());
    EXPECT_TRUE(menu->Run("OpenLogConsole"));
    EXPECT_TRUE(menu->logConsole->ActiveSelf());
}

TEST_F(DebugMenuTest, AJumpAppendsTheEntryToTheConversationsHistory) {
    size_t before = History(10).size();
    // Arguments arrive as text, the conversation first and then the entry.
    ASSERT_TRUE(menu->Run("SetDialogEntry", {"10", "4"}));
    std::vector<int32_t> history = History(10);
    // Stops the test here if nothing was appended, since back() on an empty vector is undefined.
    ASSERT_EQ(history.size(), before + 1);
    EXPECT_EQ(history.back(), 4);
}

TEST_F(DebugMenuTest, VariablesGetTheirTypesAndTheGyroSwitchFlipsBack) {
    plat::LuaEnvironment* lua = DialogSysUtility::Lua();
    ASSERT_NE(lua, nullptr);
    ASSERT_TRUE(menu->Run("TriggerBadEndDialog"));
    plat::DynValue ending = lua->GetVariable("ending");
    // Checks the held type first because std::get throws on a mismatch; a Lua number arrives as a
    // double, so a bool true would fail here.
    ASSERT_TRUE(std::holds_alternative<double>(ending)) << "a number, not a bool";
    EXPECT_EQ(std::get<double>(ending), 1.0);
    ASSERT_TRUE(menu->Run("EnableVariable", {"isFace"}));
    EXPECT_EQ(lua->GetVariable("isFace"), plat::DynValue(true));
    ASSERT_TRUE(menu->Run("DisableVariable", {"isFace"}));
    EXPECT_EQ(lua->GetVariable("isFace"), plat::DynValue(false));

    plat::Preferences& prefs = plat::Preferences::Shared();
    // A missing preference reads as 0. The expected value 1 - before works for a switch stored as
    // 0 or 1: from 0 the first toggle gives 1 and the second gives 0, which also leaves the shared
    // preferences as they were found.
    int before = prefs.GetInt(DebugMenuCtrler::NoGyroPref, 0);
    menu->Run("ToggleGyro");
    EXPECT_EQ(prefs.GetInt(DebugMenuCtrler::NoGyroPref, 0), 1 - before);
    menu->Run("ToggleGyro");
    EXPECT_EQ(prefs.GetInt(DebugMenuCtrler::NoGyroPref, 0), before);
}

TEST_F(DebugMenuTest, UnknownOperationsAndWrongArgumentsAreRefused) {
    plat::LogCapture log;
    EXPECT_FALSE(menu->Run("NoSuchThing"));
    // One argument instead of two makes Run return false, whereas two arguments with unreadable
    // text pass that check and are reported by the operation itself in the log.
    EXPECT_FALSE(menu->Run("SetDialogEntry", {"10"}));
    EXPECT_TRUE(menu->Run("SetDialogEntry", {"ten", "4"})); // runs, and says what is wrong
    EXPECT_TRUE(log.Contains("SetDialogEntry needs two numbers"));
    // The empty check comes first so that back() is not reached when conversation 10 has no
    // history.
    EXPECT_TRUE(History(10).empty() || History(10).back() != 4);
}

TEST_F(DebugMenuTest, PrintSizeWritesTheFourLines) {
    plat::ui::Node canvas{"canvas"};
    canvas.SetSizeDelta({720, 1280});
    menu->masterCanvas = &canvas;
    menu->anchoredCanvas = &canvas;
    // A fixed pair replaces the real screen query, which makes the third line predictable: 405 and
    // 720 print as 405x720.
    menu->screenSize = [] { return std::pair<int, int>{405, 720}; };
    plat::LogCapture log;
    menu->Run("PrintSize");
    // The capture begins just before PrintSize, and the exact count guards the four indexed reads
    // below.
    ASSERT_EQ(log.Lines().size(), 4u);
    // rfind with position 0 tests for a prefix, so the anchored position that follows is left
    // open.
    EXPECT_EQ(log.Lines()[0].text.rfind("master canvas size:(720.0, 1280.0),anchoredPos:", 0), 0u);
    EXPECT_NE(log.Lines()[1].text.find(",lossy scale:(1.0, 1.0)"), std::string::npos);
    EXPECT_EQ(log.Lines()[2].text, "screen size:405x720");
    EXPECT_EQ(log.Lines()[3].text, "anchored canvas ref size:(720.0, 1280.0)");
}

TEST(LogConsole, KeepsTheLatestLinesAndShowsTheLevelsAskedFor) {
    plat::Log::SetStderrEnabled(false);
    LogConsole console;
    int changes = 0;
    console.changed.Subscribe([&] { ++changes; });
    for (size_t i = 0; i < LogConsole::MaxLines + 20; ++i)
        plat::Log::Info("line " + std::to_string(i));
    plat::Log::Warning("careful");
    plat::Log::Error("broken");
    EXPECT_EQ(console.KeptLines(), LogConsole::MaxLines);
    std::vector<const plat::LogLine*> shown = console.ShownLines();
    EXPECT_EQ(shown.front()->text, "line 22"); // the oldest ones went
    EXPECT_EQ(shown.back()->text, "broken");
    console.SetLevelShown(plat::LogLevel::Info, false);
    shown = console.ShownLines();
    // Hiding Info filters out every numbered line, leaving the warning and the error in the order
    // they were logged.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->text, "careful");
    console.Clear();
    EXPECT_TRUE(console.ShownLines().empty());
    EXPECT_GT(changes, int(LogConsole::MaxLines));
    plat::Log::SetStderrEnabled(true);
}

TEST(APITesterTexts, AnswersAreShownAsTheTesterWritesThem) {
    // Each row pairs a formatter with a response body and the exact text expected. Results are
    // numbered from 1, a response without text still gets its heading, places keep the order of
    // the body, and whole coordinates print without decimals (25, not 25.0).
    struct Case {
        const char* name;
        std::string (*format)(const std::string&);
        const char* body;
        const char* expected;
    } cases[] = {
        {"two faces in two responses", APITester::FaceText,
         R"({"responses":[{"faceAnnotations":[{"detectionConfidence":0.93}]},)"
         R"({"faceAnnotations":[{"detectionConfidence":0.5},{"detectionConfidence":0.25}]}]})",
         "結果1:\n偵測到的信心度:0.93\n結果2:\n偵測到的信心度:0.5\n偵測到的信心度:0.25\n"},
        {"no response list", APITester::FaceText, R"({})", "偵測失敗"},
        {"text, and a response without text", APITester::OcrText,
         R"({"responses":[{"textAnnotations":[{"description":"813"}]},{}]})",
         "結果1:\n辨識結果:813\n結果2:\n"},
        {"places nearest first", APITester::NearbyText,
         R"({"results":[{"lat":25.5,"lng":121.25,"name":"A"},{"lat":25,"lng":121,"name":"B"}]})",
         "由近至遠\n第1個:A,<25.5,121.25>\n第2個:B,<25,121>\n"},
        {"the nearest store", APITester::NearestStoreText,
         R"({"result":{"lat":25.1,"lng":121.5,"name":"書店"}})", "最近的店為:書店,<25.1,121.5>\n"},
        {"at a school", APITester::CheckTypeText, R"({"result":true})", "yes"},
        {"not at a school", APITester::CheckTypeText, R"({"result":false})", "no"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.body), c.expected) << c.name;
}

TEST_F(DebugMenuTest, TheTesterRefusesWhatItCannotDoAndSaysSo) {
    auto& tester = h.Engine().CreateObject("tester").AddComponent<APITester>();
    std::vector<std::pair<std::string, std::string>> dialogs;
    // Records each dialog instead of showing it; the callback passed as third argument is never
    // called.
    tester.showDialog = [&](const std::string& title, const std::string& message,
                            std::function<void()>) { dialogs.emplace_back(title, message); };
    tester.locationServiceMgr = &LocationServiceMgr::Instance();
    // The location service is a shared instance, so it is switched off explicitly rather than
    // relying on the state it happens to be in.
    tester.locationServiceMgr->DisableService();
    h.Run(StoreHarness::kFrame);
    for (auto test : {&APITester::DoNearBySchoolSearch, &APITester::CheckIsAtSchool,
                      &APITester::SearchNearestStore})
        (tester.*test)();
    // One dialog for each of the three location-based calls; the status text checked below stays
    // empty because these refusals do not write to it.
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0], (std::pair<std::string, std::string>{"位置服務", "位置服務無法使用"}));
    EXPECT_EQ(tester.StatusText(), "");
    tester.DoSpeechRecognition(); // nothing recorded yet
    EXPECT_EQ(tester.StatusText(), "辨識失敗");
}

} // namespace
} // namespace ghostline
