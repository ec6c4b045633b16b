// The game binary: parses the command line, opens the data folder and runs the MainUI scene
// (or the widget gallery) in a window or headless.
#include "app/WindowHost.h"
#include "app/options/GameOptions.h"
#include "app/scene/ARScene.h"
#include "app/scene/ExpansionFileGate.h"
#include "app/scene/GameContentLoad.h"
#include "app/scene/MainUIScene.h"
#include "devtools/APITesterScene.h"
#include "devtools/DebugMenuCtrler.h"
#include "devtools/DevToolsView.h"
#include "devtools/LogConsole.h"
#include "foundation/SaveHealth.h"
#include "media/ARCameraManager.h"
#include "media/AREffectManager.h"
#include "phone/DefaultPositionNote.h"
#include "phone/HomePageCtrler.h"
#include "phone/MainUIView.h"
#include "phone/SaveFailureMessages.h"
#include "phone/UIUtility.h"
#include "phone/firstrun/FirstRunPages.h"
#include "platform/app/AppLoop.h"
#include "platform/app/FirstFrameGate.h"
#include "platform/app/ProcessExit.h"
#include "platform/ar/FrameSource.h"
#include "platform/audio/AudioOutput.h"
#include "platform/camera/CameraSource.h"
#include "platform/core/Log.h"
#include "platform/core/StartupTrace.h"
#include "platform/fs/Paths.h"
#include "platform/input/GyroReplay.h"
#include "platform/localization/Localization.h"
#include "platform/render/text/FontSet.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/gallery/Gallery.h"
#include "school/SchoolEntry.h"
#include "services/BackendAPI.h"
#include "services/LocationProviderSetup.h"
#include "services/OfflineServices.h"
#include "services/ScreenshotManager.h"
#include "services/ServiceMessages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ghostline;

namespace {

void BuildGalleryScene(plat::Engine& engine, plat::Scene&) {
    plat::GameObject& object = engine.CreateObject("Gallery Canvas");
    plat::ui::BuildGallery(object.AddComponent<plat::ui::Canvas>());
}

} // namespace

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    plat::StartupTrace::Mark("main");
    std::atexit([] { plat::StartupTrace::Mark("exit"); });
    std::string error;
    LocationOptions location;
    std::vector<std::string> args;
    if (!LocationProviderSetup::ParseArgs(std::vector<std::string>(argv + 1, argv + argc), location,
                                          args, error)) {
        std::fprintf(stderr, "ghostline: %s\n%s", error.c_str(), GameUsage());
        return 2;
    }
    auto options = ParseGameOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "ghostline: %s\n%s", error.c_str(), GameUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(GameUsage(), stdout);
        return 0;
    }
    if (!options->screenshotPath.empty() && options->headless) {
        std::fprintf(stderr, "ghostline: --screenshot needs a window (run under Xvfb)\n");
        return 2;
    }
    if (!options->camera.empty() && !std::filesystem::exists(options->camera)) {
        std::fprintf(stderr, "ghostline: the camera stand-in %s does not exist\n",
                     options->camera.c_str());
        return 2;
    }
    std::optional<plat::GyroReplay> gyroReplay;
    if (!options->gyroReplayPath.empty()) {
        gyroReplay = plat::GyroReplay::Load(options->gyroReplayPath, error);
        if (!gyroReplay) {
            std::fprintf(stderr, "ghostline: --gyro-replay: %s\n", error.c_str());
            return 2;
        }
    }
    // fontconfig starts on a worker while the content loads and the window opens.
    plat::WarmUpFontLookupInBackground();
    if (!options->dataDir.empty())
        plat::Paths::SetDataDirOverride(options->dataDir);
    if (!options->contentDir.empty())
        plat::Paths::SetContentDir(options->contentDir);
    plat::SetCameraStandIn(options->camera);
    if (!plat::Paths::EnsureDir(plat::Paths::DataDir()))
        return 1;
    plat::Log::OpenFile(plat::Paths::DataDir() + "/ghostline.log");
    // The developer's log console keeps the lines from here on.
    std::unique_ptr<LogConsole> logConsole;
    if (options->devtools)
        logConsole = std::make_unique<LogConsole>();
    plat::AppLoop::InstallSignalHandlers();
    if (options->clockStart || options->timeScale != 1)
        plat::Clock::Install(std::make_shared<plat::RunningClock>(
            options->clockStart.value_or(plat::Clock::Current().Now()), options->timeScale));

    // A source chosen by the settings that cannot be used is logged by Install; the game
    // then reports the location service as failed.
    LocationProviderSetup::Install(location, error);
    BackendAPI::SetLanguageCodeSource(
        [] { return plat::Localization::Shared().CurrentLanguageCode(); });

    // The places and photo-analysis services the settings leave to the game run beside it
    // until it ends.
    OfflineServices offlineServices;
    if (!options->gallery)
        offlineServices.BeginStart({}); // finished once the window is open

    // The content loads on a worker while the window opens; a faulty folder ends the game
    // once the window is up.
    std::optional<GameContentLoad> contentLoad;
    if (!options->gallery)
        contentLoad.emplace(plat::Paths::ContentDir());
    GameContent content;
    auto takeContent = [&] {
        if (!contentLoad)
            return true;
        content = contentLoad->Take();
        contentLoad.reset();
        if (content.Ok())
            return true;
        std::fprintf(stderr, "ghostline: the content in %s has faults:\n",
                     plat::Paths::ContentDir().c_str());
        for (const std::string& line : content.errors)
            std::fprintf(stderr, "  %s\n", line.c_str());
        return false;
    };

    struct AudioCloser {
        ~AudioCloser() {
            plat::AudioOutput::Close(); // after the engine and its sources
            plat::StartupTrace::Mark("audio closed");
        }
    } audioCloser;

    plat::StartupTrace::Mark("window: opening");
    plat::WindowOptions windowOptions;
    windowOptions.title = "Ghostline";
    std::unique_ptr<plat::Window> window = options->headless
                                               ? plat::Window::CreateHeadless(windowOptions)
                                               : plat::Window::Create(windowOptions);
    if (!takeContent())
        return 1;
    plat::StartupTrace::Mark("content loaded");
    if (!window) {
        std::fprintf(stderr, "ghostline: no window could be opened; try --headless\n");
        return 1;
    }
    WindowHost host(std::move(window));
    // The audio device opens beside the first frame instead of before it (SDL's probe can take
    // a fifth of a second without sound); the window's SDL set-up is done by now. Clips the
    // scene loads meanwhile are decoded once it is open; headless runs play nothing.
    plat::AudioOptions audio;
    audio.silent = options->headless;
    plat::AudioOutput::OpenInBackground(audio);
    // The places service came up beside the window; the scene's clients need its address.
    offlineServices.FinishStart();
    plat::StartupTrace::Mark("places service started");
    if (gyroReplay) {
        gyroReplay->Attach(host.GetWindow().GetInput());
        host.beforeFrame = [r = std::make_shared<plat::GyroReplay>(std::move(*gyroReplay))](
                               plat::Input& input, double dt) { r->Advance(input, dt); };
    }

    // The scene's record and the phone's view outlive the engine: their panels and nodes are
    // used until the engine has quit.
    std::unique_ptr<MainUI> mainUI;
    std::unique_ptr<MainUIView> phoneView;
    std::optional<DevToolsView> devView;
    std::unique_ptr<FirstRunView> firstRunView;
    plat::Engine engine;
    engine.SetTimeScale(options->timeScale);
    engine.RegisterScene("MainUI", [&](plat::Engine& e, plat::Scene&) {
        MainUIOptions sceneOptions;
        sceneOptions.firstRun = !options->skipFirstRun;
        sceneOptions.pageSequence = true;
        mainUI = BuildMainUI(e, content, sceneOptions);
        auto& canvas = e.CreateObject("Phone Canvas").AddComponent<plat::ui::Canvas>();
        canvas.SetScreenSize(host.GetWindow().Size(), host.GetWindow().PixelScale());
        phoneView = BuildMainUIView(canvas, *mainUI);
        firstRunView = BuildFirstRunView(canvas, *phoneView->root, *mainUI);
        // Once per save, where the player was stood for want of a position, and how to give one.
        auto& note = e.CreateObject("DefaultPositionNote").AddComponent<DefaultPositionNote>();
        note.position = LocationProviderSetup::DefaultPositionInUse();
        note.store = mainUI->store;
        // The expansion file, when the settings name where it comes from, before the welcome.
        ConnectExpansionFileGate(e, *mainUI, ExpansionFileSettings::FromFile());
        // The AR camera behind the eye button, on the capture device or the --camera file.
        ARSceneParts ar = ConnectARCamera(e, plat::ar::OpenDefaultCameraFrames());
        if (HomePageCtrler* home = mainUI->home;
            home && home->cameraPreviewCanvas && home->cameraPreviewCanvas->node) {
            AttachARCameraView(ar, *home->cameraPreviewCanvas->node);
            home->setARCamera = [](bool on) { ARCameraManager::Instance().SetARCamera(on); };
            home->executePendingAREffect = [] {
                AREffectManager::Instance().ExecutePendingAREffect();
            };
        }
        if (logConsole) {
            auto& menu = e.CreateObject("DebugMenu").AddComponent<DebugMenuCtrler>();
            menu.keepEntry = true;
            menu.screenSize = [&host] {
                plat::Vec2 size = host.GetWindow().Size();
                return std::pair<int, int>{int(size.x), int(size.y)};
            };
            menu.changeScreenMode = [&host] { host.GetWindow().ToggleFullscreen(); };
            menu.openApiTester = [&e] { e.LoadScene("APITest"); };
            menu.goToLivingRoom = [] { SchoolEntry::EnterLivingRoom(); };
            menu.setEyeIconEnable = [home = mainUI->home](bool on) { home->SetEyeIconEnable(on); };
            devView = BuildDevToolsView(canvas, menu, *logConsole);
        }
    });
    engine.RegisterScene("APITest", [&](plat::Engine& e, plat::Scene&) {
        auto& canvas = e.CreateObject("API Test Canvas").AddComponent<plat::ui::Canvas>();
        canvas.SetScreenSize(host.GetWindow().Size(), host.GetWindow().PixelScale());
        BuildAPITesterScene(e, canvas, [&e] { e.LoadScene("MainUI"); });
    });
    // The phone's views live as long as its scene; another scene in single mode ends them.
    engine.OnActiveSceneChanged([&](const std::string&, plat::Scene& next) {
        if (next.Name() != "MainUI") {
            phoneView.reset();
            devView.reset();
            firstRunView.reset();
        }
    });
    engine.RegisterScene("Gallery", BuildGalleryScene);
    SchoolEntry::RegisterScenes(engine, {plat::Paths::ContentDir(), host.GetWindow().Size(), {}});
    // The services' player-facing errors open the phone's error window.
    ServiceMessages::SetErrorMessageHandler([](ServiceErrorKind kind, const std::string& detail) {
        UIUtility::ShowErrorMessage(kind == ServiceErrorKind::Location
                                        ? UIUtility::ErrorType::GPSError
                                        : UIUtility::ErrorType::NetworkError,
                                    detail, nullptr);
    });
    // A save that fails (full disk, unwritable folder) is told to the player in a window.
    SaveFailureMessages::Install();
    ScreenshotManager::SetCaptureSource(
        [&host] { return host.GetWindow().GetRenderer().CaptureFrame(); });
    engine.LoadScene(options->gallery ? "Gallery" : "MainUI");
    plat::StartupTrace::Mark("scene loaded");

    // Opened by the loop once the first frame is shown; headless runs build no shaders.
    if (!options->headless)
        plat::FirstFrameGate::Arm();
    plat::LoopOptions loop;
    loop.frames = options->frames;
    bool firstFrameLogged = false;
    loop.afterFrame = [&](plat::Engine& e) {
        if (!firstFrameLogged)
            plat::StartupTrace::Mark("first frame: stepped");
        if (phoneView)
            phoneView->Update();
        if (!firstFrameLogged)
            plat::StartupTrace::Mark("first frame: view updated");
        if (devView)
            devView->Update();
        host.Draw(e);
        if (!firstFrameLogged)
            plat::StartupTrace::Mark("first frame: drawn");
        if (!std::exchange(firstFrameLogged, true))
            plat::Log::Info("start-up: the first page is drawn " +
                            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - launched)
                                               .count()) +
                            " ms after launch");
    };
    // The local services end while the game quits and saves: nothing a quit does asks them.
    loop.beforeQuit = [&offlineServices] { offlineServices.AskToStop(); };
    int status = plat::AppLoop::Run(engine, host, loop);
    plat::StartupTrace::Mark("quit and saved");
    if (!plat::ProcessExit::SkipsTeardown()) {
        // The audio opening's worker is done with SDL before the window takes SDL down.
        plat::AudioOutput::WaitUntilOpen();
    } else if (plat::AudioOutput::Mode() == plat::AudioMode::Opening) {
        // Nothing takes SDL down under it: the process ends without waiting for the probe
        // (SDL's failed ALSA attempt takes 100 ms to close on a machine without sound).
        plat::Log::Info("audio: the game quit while the device was being opened");
    }
    if (SaveHealth::LastSyncFailed()) {
        // The quit's own save failed: what the player did since the last good save is lost.
        std::fprintf(stderr, "ghostline: progress could not be saved in %s (see ghostline.log)\n",
                     plat::Paths::DataDir().c_str());
        if (status == 0)
            status = 3;
    }
    if (!options->screenshotPath.empty() &&
        !host.GetWindow().CaptureToPng(options->screenshotPath)) {
        std::fprintf(stderr, "ghostline: the screenshot %s could not be written\n",
                     options->screenshotPath.c_str());
        return 1;
    }
    // The player's progress is on disk (the quit's save) and the log is written line by line:
    // what is left is memory, the window, the GL driver and the audio device, which the system
    // takes back at once. The local services, this process's children, end first.
    offlineServices.Stop();
    plat::StartupTrace::Mark("local services ended");
    host.GetWindow().WaitForDisplay();
    plat::StartupTrace::Mark("display done");
    plat::ProcessExit::EndWithoutTeardown(status);
    return status;
}
