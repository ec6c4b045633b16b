// The expansion-file gate in front of the welcome page, on the game's own MainUI scene, with a
// loopback content server.
#include "../net/LoopbackServer.h"
#include "FirstRunHarness.h"

#include "app/scene/ExpansionFileGate.h"
#include "foundation/ESCacheMgr.h"
#include "media/DownloadOBB.h"
#include "phone/firstrun/WelcomePageCtrler.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ghostline::testing {
namespace {

namespace fs = std::filesystem;

// The 3 is the version code and com.tarq.zav.client the package, so this name has to agree with
// settings.versionCode and with Folder().
constexpr const char* kFile = "main.3.com.tarq.zav.client.obb";

MainUIOptions FirstRun() {
    MainUIOptions o;
    o.firstRun = true;
    o.pageSequence = true;
    return o;
}

class ExpansionFileGate : public ::testing::Test {
protected:
    ExpansionFileGate() {
        // The handler looks at `notFound` and `body` when a request arrives, so a test can still
        // change them after the server has started.
        server.server.Get(std::string("/cdn/") + kFile,
                          [this](const httplib::Request&, httplib::Response& res) {
                              if (notFound) {
                                  res.status = 404;
                                  res.set_content("<h1>404</h1>", "text/html");
                              } else {
                                  res.set_content(body, "application/octet-stream");
                              }
                          });
        server.Start();
        // The preferences the download writes go to the test's folder.
        plat::Paths::SetDataDirOverride(h.Dir());
        // Deleted once the override is in place, and in the destructor before it is lifted, so
        // both deletions act on the test folder's preferences. Swapping the order would touch the
        // preferences outside it.
        plat::Preferences::Shared().DeleteKey(DownloadOBB::DefaultOBBPathKey);
        settings.contentDeliveryUrl = server.Url("/cdn");
        settings.versionCode = 3;
    }
    ~ExpansionFileGate() override {
        plat::Preferences::Shared().DeleteKey(DownloadOBB::DefaultOBBPathKey);
        plat::Paths::SetDataDirOverride("");
    }
    // The gate on a fresh first run, its expansion folder in the harness's folder.
    DownloadOBB* Connect() {
        // Null when the settings hold no address. Otherwise the path is set after connecting but
        // before the first frame, which is early enough: the gate finds a file placed in this
        // folder.
        DownloadOBB* obb = ConnectExpansionFileGate(h.Engine(), h.Ui(), settings);
        if (obb)
            obb->persistentDataPath = h.Dir();
        return obb;
    }
    fs::path Folder() const { return fs::path(h.Dir()) / "obb/com.tarq.zav.client"; }
    WelcomePageCtrler& Welcome() { return *h.Ui().welcome; }

    FirstRunHarness h{FirstRun()};
    LoopbackServer server;
    ExpansionFileSettings settings;
    // 300 * 1024 = 307200 bytes, compared later with the size of the downloaded file.
    std::string body = std::string(300 * 1024, 'e');
    bool notFound = false;
};

TEST_F(ExpansionFileGate, WithoutAnAddressTheWelcomeStartsAtOnce) {
    settings.contentDeliveryUrl.clear();
    EXPECT_EQ(Connect(), nullptr);
    EXPECT_TRUE(Welcome().IsEnabled());
    h.Run(0.2);
    EXPECT_EQ(Welcome().PlayingIntro(), "IntroLong.mp4");
    EXPECT_EQ(h.Engine().FindObjectOfType<DownloadOBB>(), nullptr);
}

TEST_F(ExpansionFileGate, AFilePresentStartsTheWelcomeAtOnce) {
    fs::create_directories(Folder());
    // One byte is enough, as the fixture sets neither an expected size nor a digest. The temporary
    // stream closes at the end of the statement, so the file is complete before the gate looks.
    std::ofstream(Folder() / kFile) << "x";
    DownloadOBB* obb = Connect();
    ASSERT_NE(obb, nullptr);
    h.Run(0.2);
    EXPECT_TRUE(obb->AppStarted());
    EXPECT_FALSE(obb->canvasGO->ActiveSelf());
    EXPECT_TRUE(ESCacheMgr::Instance().IsOpen());
    EXPECT_EQ(Welcome().PlayingIntro(), "IntroLong.mp4");
    EXPECT_EQ(obb->CurrentDownload(), nullptr) << "nothing is fetched";
}

TEST_F(ExpansionFileGate, AMissingFileHoldsTheWelcomeUntilAGoodDownload) {
    DownloadOBB* obb = Connect();
    ASSERT_NE(obb, nullptr);
    h.Run(0.5);
    ASSERT_TRUE(obb->canvasGO->ActiveSelf());
    EXPECT_EQ(obb->label->GetText(),
              std::string("OBB File Not Found,\nTo run normally,\nplease download\n ") + kFile);
    EXPECT_EQ(Welcome().PlayingIntro(), "") << "the welcome waits behind the gate";
    EXPECT_FALSE(Welcome().IsEnabled());

    obb->downloadBtn->onClick.Invoke(); // the screen's download button
    // Both conditions are needed: isDownloading also turns false after a failure. The transfer
    // runs over a real socket, hence RunUntil with its real-time waits instead of a fixed number
    // of frames.
    h.RunUntil([&] { return !obb->isDownloading && obb->AppStarted(); });
    EXPECT_EQ(fs::file_size(Folder() / kFile), body.size());
    // The .part file must be gone once the download has taken its final name.
    EXPECT_FALSE(fs::exists(Folder() / (std::string(kFile) + ".part")));
    EXPECT_FALSE(obb->canvasGO->ActiveSelf());
    h.Run(0.2);
    EXPECT_EQ(Welcome().PlayingIntro(), "IntroLong.mp4");
}

TEST_F(ExpansionFileGate, AFailedDownloadKeepsTheScreenUntilThePlayerGoesOnWithout) {
    notFound = true;
    DownloadOBB* obb = Connect();
    ASSERT_NE(obb, nullptr);
    h.Run(0.2);
    obb->downloadBtn->onClick.Invoke();
    // The app does not start after a failure, so the end of the download is all there is to wait
    // for. RunUntil tests its condition before the first frame, so this relies on the click having
    // set isDownloading by the time it returns.
    h.RunUntil([&] { return !obb->isDownloading; });
    // rfind with position 0 can match at the start only, which makes this a test for the prefix
    // "err:".
    EXPECT_EQ(obb->label->GetText().rfind("err:", 0), 0u) << obb->label->GetText();
    EXPECT_FALSE(fs::exists(Folder() / kFile)) << "an error page never becomes the file";
    EXPECT_TRUE(obb->canvasGO->ActiveSelf());
    h.Run(0.2);
    EXPECT_EQ(Welcome().PlayingIntro(), "");

    obb->HideCanvas(); // "Play without it"
    h.Run(0.2);
    EXPECT_EQ(Welcome().PlayingIntro(), "IntroLong.mp4");
}

TEST(ExpansionFileSettingsTest, ShippedFileHasNoAddressAndAConfigFileIsChecked) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("ghostline-expansion-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir / "settings");
    plat::Paths::SetDataDirOverride(dir.string());
    // The settings folder is still empty here, so the values come from the shipped file.
    EXPECT_FALSE(ExpansionFileSettings::FromFile().HasAddress());

    // The stream is a temporary, closed at the end of this statement, so FromFile() below reads a
    // complete file.
    std::ofstream(dir / "settings/expansion.json")
        << R"({"contentDeliveryUrl": "https://cdn.example.org/ghostline//", "versionCode": 12,
              "expectedSize": 1048576, "sha256": "not-a-digest"})";
    ExpansionFileSettings s = ExpansionFileSettings::FromFile();
    // Both trailing slashes are removed while the two after "https:" stay.
    EXPECT_EQ(s.contentDeliveryUrl, "https://cdn.example.org/ghostline");
    EXPECT_EQ(s.versionCode, 12);
    EXPECT_EQ(s.expectedSize, 1048576);
    EXPECT_EQ(s.sha256, "") << "a faulty digest is not used to refuse a good file";

    plat::Paths::SetDataDirOverride("");
    fs::remove_all(dir);
}

} // namespace
} // namespace ghostline::testing
