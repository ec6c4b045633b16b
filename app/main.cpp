// The game binary: parses the command line, opens the data folder and runs the MainUI scene
// in a window or headless.
#include "app/GameOptions.h"
#include "app/scene/MainUIScene.h"
#include "platform/app/AppLoop.h"
#include "platform/app/SdlWindowHost.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace ghostline;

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

    GameContent content = GameContent::Load(plat::Paths::ContentDir());
    if (!content.Ok()) {
        std::fprintf(stderr, "ghostline: the content in %s has faults:\n",
                     plat::Paths::ContentDir().c_str());
        for (const std::string& line : content.errors)
            std::fprintf(stderr, "  %s\n", line.c_str());
        return 1;
    }

    std::unique_ptr<MainUI> mainUI; // outlives the engine: its panels are used until quit
    plat::Engine engine;
    engine.RegisterScene("MainUI",
                         [&](plat::Engine& e, plat::Scene&) { mainUI = BuildMainUI(e, content); });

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
