/*
 * Looks for the expansion file by its versioned name and, when it is absent, offers to download
 * it. Start settles the folder and file name, checks that folder and the one saved by an earlier
 * download, then starts the app or shows the canvas. StartDownloadingOBB takes the folder from the
 * input field and runs DownloadRoutine, which polls the transfer once a frame and saves the folder
 * on success. The app is started through StartApp, reached from Start or from HideCanvas.
 */
#include "media/DownloadOBB.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/net/FileDownload.h"
#include "platform/prefs/Preferences.h"
#include "platform/routine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <cstdio>
#include <filesystem>

namespace ghostline {

namespace {

bool IsFile(const std::string& path) {
    // The error-code form does not throw on a file system error; a path that cannot be read counts
    // as no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Creates the folder; false and the reason when it cannot.
bool MakeFolder(const std::string& dir, std::string* why) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec))
        return true;
    // Makes missing parent folders too.
    std::filesystem::create_directories(dir, ec);
    if (ec && why)
        *why = ec.message();
    return !ec;
}

std::string Bytes(double n) {
    char buf[32];
    // Units step by 1024: 1572864 gives "1.5 MB" and 524288 gives "512 kB".
    if (n >= 1 << 20)
        std::snprintf(buf, sizeof buf, "%.1f MB", n / (1 << 20));
    else
        std::snprintf(buf, sizeof buf, "%.0f kB", n / 1024);
    return buf;
}

} // namespace

// Defined here because the header only declares FileDownload, and the unique_ptr needs the
// complete type to delete it.
DownloadOBB::DownloadOBB() = default;
DownloadOBB::~DownloadOBB() = default;

std::string DownloadOBB::OBBFileName(int versionCode, const std::string& applicationId) {
    return "main." + std::to_string(versionCode) + "." + applicationId + ".obb";
}

std::string DownloadOBB::DefaultOBBFolder(const std::string& persistentDataPath,
                                          const std::string& applicationId) {
    // Leaving out the first letter matches "Android" and "android" alike. In
    // "/storage/emulated/0/Android/data/x" the match is at 21, so 28 characters are kept, up to
    // the slash after "Android", and "obb/" and the id follow.
    const auto at = persistentDataPath.find("ndroid");
    if (at != std::string::npos) // up to and including the character after "ndroid"
        return persistentDataPath.substr(0, std::min(persistentDataPath.size(), at + 7)) + "obb/" +
               applicationId;
    return "/storage/emulated/0/Android/obb/" + applicationId;
}

void DownloadOBB::SetLabel(const std::string& text) {
    if (label)
        label->SetText(text);
}

void DownloadOBB::Start() {
    if (canvasGO)
        canvasGO->SetActive(false);
    if (contentDeliveryUrl.empty()) { // no expansion file in this build
        StartApp();
        return;
    }
    const std::string data =
        persistentDataPath.empty() ? plat::Paths::DataDir() : persistentDataPath;
    // On a desktop the expansion folder sits in the data folder.
    dirPath = data.find("ndroid") != std::string::npos ? DefaultOBBFolder(data, applicationId)
                                                       : data + "/obb/" + applicationId;
    if (inputField)
        inputField->SetText(dirPath);
    std::string why;
    if (!MakeFolder(dirPath, &why)) {
        SetLabel("failed to create directory under:\n" + dirPath + "\n,err:\n" + why);
        return;
    }
    // DownloadRoutine writes this key, so a file fetched into a folder other than the default one
    // is still found at the next start.
    const std::string saved = plat::Preferences::Shared().GetString(DefaultOBBPathKey);
    bundleVer = GetBundleVer();
    obbFileName = OBBFileName(bundleVer, applicationId);
    SetLabel("OBB File Not Found,\nTo run normally,\nplease download\n " + obbFileName);
    if (IsFile(dirPath + "/" + obbFileName) ||
        (!saved.empty() && IsFile(saved + "/" + obbFileName))) {
        StartApp();
        return;
    }
    if (canvasGO)
        canvasGO->SetActive(true);
}

void DownloadOBB::OnDestroy() {
    download.reset();
}

void DownloadOBB::StartApp() {
    appStarted = true;
    if (startApp)
        startApp();
    else
        plat::Log::Info("expansion file: nothing to start");
}

void DownloadOBB::HideCanvas() {
    if (canvasGO)
        canvasGO->SetActive(false);
    StartApp();
}

void DownloadOBB::TryChangeToOBBSDCardPath() {
    if (!inputField)
        return;
    // The first folder that exists wins. With none the field is emptied, and StartDownloadingOBB
    // refuses an empty path.
    for (const auto& folder : sdCardFolders) {
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) {
            inputField->SetText(folder + "/Android/obb/" + applicationId);
            return;
        }
    }
    inputField->SetText("");
}

void DownloadOBB::StartDownloadingOBB() {
    if (isDownloading)
        return;
    if (inputField)
        dirPath = inputField->GetText();
    if (dirPath.empty() || !MakeFolder(dirPath, nullptr)) {
        SetLabel("failed to create directory\n,please check the path and retry");
        return;
    }
    if (downloadBtn)
        downloadBtn->GetNode().SetActive(false);
    StartRoutine(DownloadRoutine(dirPath, obbFileName));
}

void DownloadOBB::ShowProgress() {
    if (!download)
        return;
    const double fraction = download->Progress();
    // The cast cuts off the fraction: 0.755 shows as 75%, and 100% appears only when the fraction
    // reaches 1.
    SetLabel("Downloading:" + std::to_string(int(fraction * 100)) + "%");
    if (progressBar)
        progressBar->SetValueWithoutNotify(float(fraction));
    if (speedLabel) {
        std::string text = Bytes(double(download->BytesDone()));
        if (download->TotalBytes() > 0)
            text += " of " + Bytes(double(download->TotalBytes()));
        text += ", " + Bytes(download->BytesPerSecond()) + "/s";
        // A negative value leaves the time out; 125 seconds reads "2:05 left".
        if (const double left = download->SecondsLeft(); left >= 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, ", %d:%02d left", int(left) / 60, int(left) % 60);
            text += buf;
        }
        speedLabel->SetText(text);
    }
}

// Folder and name are taken by value, so they live in the coroutine across its waits and a later
// change of `dirPath` does not reach a running download.
plat::Routine DownloadOBB::DownloadRoutine(std::string dir, std::string fileName) {
    isDownloading = true;
    plat::FileDownloadRequest request;
    request.url = contentDeliveryUrl + "/" + fileName;
    request.path = dir + "/" + fileName;
    request.expectedSize = expectedSize;
    request.sha256 = sha256;
    download = std::make_unique<plat::FileDownload>(request);
    // The transfer moves every frame; the texts every ProgressPeriod seconds.
    double sinceShown = ProgressPeriod;
    // `sinceShown` starts at a full period, so the first pass shows the texts at once.
    while (!download->Done()) {
        download->Poll();
        if (sinceShown >= ProgressPeriod) {
            ShowProgress();
            sinceShown = 0;
        }
        co_await plat::WaitFrames(1);
        // Unscaled time keeps the texts coming even when game time is slowed or stopped.
        sinceShown += GetEngine().Time().unscaledDeltaTime;
    }
    if (download->GetState() == plat::FileDownload::State::Failed) {
        SetLabel("err:" + download->Error());
    } else {
        // The last periodic update may be almost a period old; this brings the bar and the speed
        // text to their final figures before the label is replaced.
        ShowProgress();
        SetLabel("Downloading OBB succeed, please restart the game");
        plat::Preferences::Shared().SetString(DefaultOBBPathKey, dir);
        plat::Preferences::Shared().Save();
    }
    // Cleared before HideCanvas, so `startApp` runs with no download marked as active.
    isDownloading = false;
    if (startWhenDownloaded && download->GetState() != plat::FileDownload::State::Failed)
        HideCanvas();
}

} // namespace ghostline
