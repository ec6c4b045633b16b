/*
 * Runs the MainUI scene over a test story, one frame at a time on a manual clock, with a temp
 * folder as its data folder. The constructor loads the shared terms, then Restart builds content,
 * engine and scene in that order. Run moves clock and engine together, and Pass repeats it until
 * the store has counted one more pass. Folder and clock outlive a Restart, so a rebuilt scene
 * meets what the last one left there.
 */
#include "StoreHarness.h"

#include "narrative/DialogDataManager.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ghostline::testing {

namespace {

// The phone's own interface terms, as the game has them.
std::string InterfaceTerms(const char* file = "PhoneInterface.csv") {
    std::ifstream in(plat::Paths::ContentDir() + "/localization/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void LoadTestTerms() {
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the load, so a load that fails is reported once and not tried again by later
    // harnesses.
    loaded = true;
    auto result = plat::Localization::Shared().Load(
        R"({"languages":[{"name":"English","code":"en"},{"name":"繁體中文","code":"zh-TW"}]})",
        "languages.json",
        {{"ZAVForum.csv", "Term,en,zh-TW\n"
                          "ZAVForum/MsgEnteringLabel,Typing,輸入中\n"
                          "ZAVForum/NewPrivateMsg,New message from {0},{0} 傳來了新訊息\n"
                          "ZAVForum/NewPostMsg,{0} wrote a new post,{0} 發表了新文章\n"
                          "ZAVForum/NewComment1Msg,{0} commented,{0} 回覆了\n"
                          "ZAVForum/NewComment2Msg,{0} and {1} commented,{0} 和 {1} 回覆了\n"
                          "ZAVForum/NewCommentMoreMsg,\"{0}, {1} and {2} more commented\","
                          "{0}、{1} 和另外 {2} 人回覆了\n"},
         {"PhoneInterface.csv", InterfaceTerms()},
         {"HomePages.csv", InterfaceTerms("HomePages.csv")}});
    ASSERT_TRUE(result.Ok());
}

StoreHarness::StoreHarness(plat::DateTime start)
    : StoreHarness({kStoreFixture, {{2, 10, 0}, {3, 11, 1}, {4, 12, 2}, {5, 30, 3}}}, start) {}

StoreHarness::StoreHarness(StoreContent content, plat::DateTime start)
    : source(std::move(content)), dir((std::filesystem::temp_directory_path() /
                                       ("ghostline-store-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<uintptr_t>(this))))
                                          .string()),
      clock(std::make_shared<plat::ManualClock>(start)), scoped(clock) {
    // The process id and the object's address keep harnesses that live at the same time apart; a
    // folder left under a reused name is emptied here.
    std::filesystem::remove_all(dir);
    LoadTestTerms();
    plat::Localization::Shared().SetCurrentLanguage("en");
    Restart();
}

StoreHarness::~StoreHarness() {
    Stop();
    std::filesystem::remove_all(dir);
}

// Explicit because the members' own destruction would free content before ui. Calling it twice, or
// before the first build, does nothing more.
void StoreHarness::Stop() {
    if (engine)
        engine->Quit();
    engine.reset();
    ui.reset();
    content.reset();
}

void StoreHarness::Restart() {
    Stop();
    content = MakeTestContent(source.json, "store.json", source.characters);
    engine = std::make_unique<plat::Engine>();
    ui = BuildMainUI(*engine, *content, {dir});
    // No comments unless a test asks for them: every run is exact.
    ui->store->randomSource = [] { return 0.0; };
    engine->Step(0); // the story starts before the first frame's update
}

void StoreHarness::Run(double seconds) {
    // Ten steps of 0.1 add up to 0.9999999999999999, so without the 1e-9 Run(1.0) would step an
    // eleventh frame. A part frame counts as a whole one: Run(0.25) steps three.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
        clock->Advance(kFrame);
        engine->Step(kFrame);
    }
}

void StoreHarness::Pass() {
    const uint64_t before = Store().CompletedPasses();
    for (int frames = 0; Store().CompletedPasses() == before; ++frames) {
        ASSERT_LT(frames, 100) << "no update pass within 10 s";
        Run(kFrame);
    }
}

DialogDataManager& StoreHarness::Store() {
    return *ui->store;
}

} // namespace ghostline::testing
