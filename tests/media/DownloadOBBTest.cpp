// The expansion-file gate and its download screen, against a loopback content server.
#include "../net/LoopbackServer.h"

#include "media/DownloadOBB.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ghostline::DownloadOBB;

// Puts the expansion-file gate in a throwaway data folder and lets it download from a local
// server. The constructor redirects the data folder and registers one file that exists (version 7)
// and one that answers 404 (version 8). A test first prepares files or preferences, then calls
// Make, whose single step lets the gate decide, and may then call RunDownload to step the engine
// until the transfer ends. Outcomes are read from the started counter, the widgets, the collected
// labels and the files on disk.
class OBBTest : public testing::Test {
protected:
    OBBTest() {
        // Process id plus counter keeps the folders of parallel runs and of successive tests
        // apart.
        data = fs::temp_directory_path() /
               ("ghostline-obb-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(data);
        plat::Paths::SetDataDirOverride(data.string());
        // The handler reads body when the request arrives, and body is declared before server so
        // that it is destroyed after it.
        server.server.Get("/cdn/main.7.com.tarq.zav.client.obb",
                          [this](const httplib::Request&, httplib::Response& res) {
                              res.set_content(body, "application/octet-stream");
                          });
        server.server.Get("/cdn/main.8.com.tarq.zav.client.obb",
                          [](const httplib::Request&, httplib::Response& res) {
                              res.status = 404;
                              res.set_content("<h1>404</h1>", "text/html");
                          });
        server.Start();
    }
    // Drops the override before deleting the folder; the error code keeps a failed removal from
    // throwing out of the destructor.
    ~OBBTest() override {
        plat::Paths::SetDataDirOverride("");
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    // The gate and its screen; Start runs at the first step.
    DownloadOBB& Make(int versionCode) {
        auto& ui = engine.CreateObject("ui");
        auto& canvas = ui.AddComponent<plat::ui::Canvas>();
        auto& screen = engine.CreateObject("OBBCanvas");
        obb = &engine.CreateObject("obb").AddComponent<DownloadOBB>();
        obb->canvasGO = &screen;
        obb->label = &canvas.Root().CreateChild("Label").AddWidget<plat::ui::Text>("", 24);
        obb->speedLabel = &canvas.Root().CreateChild("Speed").AddWidget<plat::ui::Text>("", 20);
        obb->inputField = &canvas.Root().CreateChild("Input").AddWidget<plat::ui::InputField>();
        obb->downloadBtn = &canvas.Root().CreateChild("Button").AddWidget<plat::ui::Button>();
        obb->progressBar = &canvas.Root().CreateChild("Bar").AddWidget<plat::ui::Slider>();
        // The gate adds the file name to this address, so versionCode decides which of the two
        // routes answers.
        obb->contentDeliveryUrl = server.Url("/cdn");
        obb->versionCode = versionCode;
        obb->startApp = [this] { ++started; };
        // All fields must be set by now: this step looks for the file and either calls startApp or
        // leaves the download screen up.
        engine.Step(dt);
        return *obb;
    }
    // The default folder the gate derives from the overridden data folder; the screen offers the
    // same path in its input field.
    fs::path Folder() const { return data / "obb/com.tarq.zav.client"; }
    // Starts the download and steps until it ends or 20 s of real time pass. The label is taken
    // after each step, so the last entry is the final message. If the start fails at once, no step
    // runs and labels stays empty, which is why the tests check that first. The short sleep gives
    // the transfer real time, as engine time alone does not move it.
    void RunDownload() {
        obb->StartDownloadingOBB();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (obb->isDownloading && std::chrono::steady_clock::now() < deadline) {
            engine.Step(dt);
            labels.push_back(obb->label->GetText());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // 204800 bytes, which the speed label shows as "200 kB".
    std::string body = std::string(200 * 1024, 'o');
    plat::Engine engine;
    LoopbackServer server;
    DownloadOBB* obb = nullptr;
    int started = 0;
    std::vector<std::string> labels;
    fs::path data;
    double dt = 0.25;
    static inline int count = 0;
};

TEST_F(OBBTest, FileNameAndDefaultFolder) {
    EXPECT_EQ(DownloadOBB::OBBFileName(12, "com.a.b"), "main.12.com.a.b.obb");
    // The part up to Android is kept and obb plus the package name put after it.
    EXPECT_EQ(
        DownloadOBB::DefaultOBBFolder("/storage/emulated/0/Android/data/com.a.b/files", "com.a.b"),
        "/storage/emulated/0/Android/obb/com.a.b");
    // A path without an Android folder falls back to the default shared storage.
    EXPECT_EQ(DownloadOBB::DefaultOBBFolder("/data/user/0/x", "com.a.b"),
              "/storage/emulated/0/Android/obb/com.a.b");
}

TEST_F(OBBTest, AFilePresentInTheFolderStartsTheApp) {
    fs::create_directories(Folder());
    // One byte is enough: the gate goes by the name of the file and not by its content.
    std::ofstream(Folder() / "main.7.com.tarq.zav.client.obb") << "x";
    Make(7);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(obb->canvasGO->ActiveSelf());
}

// The version is part of the file name, so a file left from version 7 does not satisfy version 8.
TEST_F(OBBTest, ANewVersionLooksForItsOwnFile) {
    fs::create_directories(Folder());
    std::ofstream(Folder() / "main.7.com.tarq.zav.client.obb") << "x";
    Make(8);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(obb->canvasGO->ActiveSelf());
    EXPECT_EQ(obb->label->GetText(), "OBB File Not Found,\nTo run normally,\nplease download\n "
                                     "main.8.com.tarq.zav.client.obb");
    EXPECT_EQ(obb->inputField->GetText(), Folder().string());
    // Going on without the file starts the app.
    obb->HideCanvas();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(obb->canvasGO->ActiveSelf());
}

TEST_F(OBBTest, AFileOnlyInTheSavedFolderStartsTheApp) {
    const fs::path sd = data / "sdcard";
    fs::create_directories(sd);
    std::ofstream(sd / "main.7.com.tarq.zav.client.obb") << "x";
    // Has to be saved before Make, since the gate looks for the file during that first step. The
    // default folder is left empty, so only this path can start the app.
    plat::Preferences::Shared().SetString(DownloadOBB::DefaultOBBPathKey, sd.string());
    Make(7);
    EXPECT_EQ(started, 1);
}

TEST_F(OBBTest, TheDownloadShowsProgressThenSucceedsAndRemembersTheFolder) {
    Make(7);
    ASSERT_TRUE(obb->canvasGO->ActiveSelf());
    RunDownload();
    ASSERT_FALSE(labels.empty());
    // rfind with position 0 tests for a prefix: it gives 0 only if the label begins with the text.
    EXPECT_EQ(labels.front().rfind("Downloading:", 0), 0u) << labels.front();
    EXPECT_EQ(labels.back(), "Downloading OBB succeed, please restart the game");
    EXPECT_EQ(obb->progressBar->Value(), 1.0f);
    EXPECT_NE(obb->speedLabel->GetText().find("200 kB of 200 kB"), std::string::npos)
        << obb->speedLabel->GetText();
    EXPECT_EQ(fs::file_size(Folder() / "main.7.com.tarq.zav.client.obb"), body.size());
    // The folder is remembered after a success; the failing download below leaves the preference
    // empty.
    EXPECT_EQ(plat::Preferences::Shared().GetString(DownloadOBB::DefaultOBBPathKey),
              Folder().string());
    EXPECT_FALSE(obb->downloadBtn->GetNode().ActiveSelf());
    EXPECT_EQ(started, 0) << "the player restarts the game";
    // A second press while nothing runs starts nothing new; the file is there.
    EXPECT_FALSE(obb->isDownloading);
}

TEST_F(OBBTest, AFailedDownloadShowsTheErrorAndLeavesNoFile) {
    Make(8);
    RunDownload();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back().rfind("err:", 0), 0u) << labels.back();
    EXPECT_NE(labels.back().find("404"), std::string::npos);
    EXPECT_FALSE(fs::exists(Folder() / "main.8.com.tarq.zav.client.obb"));
    // Neither the final name nor the .part name may remain, or a later start could take a failed
    // download for a present file.
    EXPECT_FALSE(fs::exists(Folder() / "main.8.com.tarq.zav.client.obb.part"));
    EXPECT_TRUE(plat::Preferences::Shared().GetString(DownloadOBB::DefaultOBBPathKey).empty());
}

TEST_F(OBBTest, AFolderThatCannotBeMadeIsReported) {
    Make(8);
    // Folders cannot be created under /proc, not even by root, so the failure does not depend on
    // who runs the test.
    obb->inputField->SetText("/proc/no/such/folder");
    obb->StartDownloadingOBB();
    // Reported within the call itself, with no engine step. The button stays visible so the player
    // can correct the path and try again.
    EXPECT_EQ(obb->label->GetText(),
              "failed to create directory\n,please check the path and retry");
    EXPECT_FALSE(obb->isDownloading);
    EXPECT_TRUE(obb->downloadBtn->GetNode().ActiveSelf());
}

TEST_F(OBBTest, WithoutAContentAddressTheAppStartsAtOnce) {
    // Built without Make, which would set the address; the screen and its widgets are not assigned
    // either, so the gate has to start the app without them.
    auto& o = engine.CreateObject("obb").AddComponent<DownloadOBB>();
    o.startApp = [this] { ++started; };
    engine.Step(dt);
    EXPECT_EQ(started, 1);
}

} // namespace
