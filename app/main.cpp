// The game binary: parses the command line, opens the data folder and runs the MainUI scene
// in a window or headless.
#include "app/GameOptions.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "platform/app/AppLoop.h"
#include "platform/app/SdlWindowHost.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace ghostline;

namespace {

void BuildMainUI(plat::Engine& engine, plat::Scene&) {
    // The managers every later page relies on live for the whole process.
    plat::GameObject& managers = engine.CreateObject("Managers");
    engine.KeepAcrossScenes(managers);
    managers.AddComponent<ESCacheMgr>();
    managers.AddComponent<TimeManager>();
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseGameOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "ghostline: %s\n%s", error.c_str(), GameUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(GameUsage(), stdout);
        return 0;
    }
    if (!options->dataDir.empty())
        plat::Paths::SetDataDirOverride(options->dataDir);
    if (!options->contentDir.empty())
        plat::Paths::SetContentDir(options->contentDir);
    if (!plat::Paths::EnsureDir(plat::Paths::DataDir()))
        return 1;
    plat::Log::OpenFile(plat::Paths::DataDir() + "/ghostline.log");
    plat::AppLoop::InstallSignalHandlers();

    plat::Engine engine;
    engine.RegisterScene("MainUI", BuildMainUI);

    std::unique_ptr<plat::FrameHost> host;
    if (options->headless) {
        host = std::make_unique<plat::HeadlessHost>();
    } else {
        host = plat::SdlWindowHost::Open("Ghostline");
        if (!host) {
            std::fprintf(stderr, "ghostline: no window could be opened; try --headless\n");
            return 1;
        }
    }
    engine.LoadScene("MainUI");

    plat::LoopOptions loop;
    loop.frames = options->frames;
    return plat::AppLoop::Run(engine, *host, loop);
}
