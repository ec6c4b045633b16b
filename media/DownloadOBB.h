// The first gate of start-up: checks that the expansion file of the installed version is
// there, and if not shows the download screen, which fetches it from the content-delivery
// address into the expansion folder (or lets the player go on without it).
//
// The download writes to "<file>.part" and only a complete, checked file is renamed into
// place (see plat::FileDownload); an error page or a cut transfer never becomes the file, and
// a later try resumes the part.
#pragma once

#include "platform/engine/Component.h"
#include "platform/routine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class GameObject;
class FileDownload;
} // namespace plat
namespace plat::ui {
class Button;
class InputField;
class Slider;
class Text;
} // namespace plat::ui

namespace ghostline {

class DownloadOBB : public plat::Component {
public:
    static constexpr const char* DefaultOBBPathKey = "defaultOBBPath";
    static constexpr double ProgressPeriod = 2; // seconds between two progress texts

    DownloadOBB();
    ~DownloadOBB() override;

    // The download screen.
    plat::GameObject* canvasGO = nullptr;
    plat::ui::InputField* inputField = nullptr;
    plat::ui::Text* label = nullptr;
    plat::ui::Button* downloadBtn = nullptr;
    plat::ui::Slider* progressBar = nullptr; // 0..1
    plat::ui::Text* speedLabel = nullptr;    // speed and time left

    bool isDownloading = false;
    int bundleVer = -1;
    std::string dirPath;
    std::string obbFileName;

    // Settings of the build. Without a content-delivery address there is no expansion file
    // to look for, and the app starts at once.
    std::string contentDeliveryUrl;
    std::string applicationId = "com.tarq.zav.client";
    int versionCode = 1;
    int64_t expectedSize = -1;      // bytes; -1: as the server says
    std::string sha256;             // empty: not checked
    std::string persistentDataPath; // default: the data folder
    std::vector<std::string> sdCardFolders{"/mnt/sdcard", "/sdcard", "/storage/sdcard0",
                                           "/storage/sdcard1"};
    // Opens the save and enables the welcome page. Empty: logged.
    std::function<void()> startApp;
    // After a good download, hide the screen and start the app instead of asking the player
    // to restart: a desktop build reads the file on demand, so nothing needs a new process.
    bool startWhenDownloaded = false;

    // "main.{0}.{1}.obb".
    static std::string OBBFileName(int versionCode, const std::string& applicationId);
    // The expansion folder for a data path: on a phone the Android folder's "obb/<id>".
    static std::string DefaultOBBFolder(const std::string& persistentDataPath,
                                        const std::string& applicationId);

    void StartDownloadingOBB();
    void HideCanvas();
    void TryChangeToOBBSDCardPath();
    int GetBundleVer() const { return versionCode; }
    // Whether the app has been started (by the check or by HideCanvas).
    bool AppStarted() const { return appStarted; }
    const plat::FileDownload* CurrentDownload() const { return download.get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void StartApp();
    void ShowProgress();
    void SetLabel(const std::string& text);
    plat::Routine DownloadRoutine(std::string dir, std::string fileName);

    std::unique_ptr<plat::FileDownload> download;
    bool appStarted = false;
};

} // namespace ghostline
