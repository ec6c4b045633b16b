// The game binary maps the codec and vision libraries only when it needs them: none at load,
// the video module beside it when the first run's intro plays, and without its modules it
// still plays, saying what will not work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ShellRun {
    int status;
    std::string output;
};

ShellRun Shell(const std::string& command) {
    const fs::path out =
        fs::temp_directory_path() / ("ghostline-modules-" + std::to_string(::getpid()) + ".txt");
    const int raw = std::system((command + " >" + out.string() + " 2>&1").c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    fs::remove(out);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

TEST(GameModulesTest, TheBinaryNeedsNoCodecOrVisionLibraryAtLoad) {
    // With this variable the dynamic loader lists what it maps for the binary, and stops.
    ShellRun r = Shell(std::string("LD_TRACE_LOADED_OBJECTS=1 ") + GHOSTLINE_GAME_BINARY);
    ASSERT_NE(r.output.find("libSDL2"), std::string::npos) << r.output;
    // Nor the libraries opened on first use: the mixer (after the first frame), gpsd's client,
    // the capture devices' and GObject (with GIO, at the first notification).
    for (const char* library : {"libopencv_", "libavcodec", "libavformat", "libswscale",
                                "libSDL2_mixer", "libgps", "libv4l2", "libgobject"})
        EXPECT_EQ(r.output.find(library), std::string::npos) << library << " in\n" << r.output;
}

TEST(GameModulesTest, TheIntroOpensTheVideoModuleBesideTheBinaryOrGoesOnWithout) {
    const fs::path base =
        fs::temp_directory_path() / ("ghostline-modules-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "alone");
    // The same binary without its modules beside it.
    const fs::path alone = base / "alone" / "ghostline";
    fs::copy_file(GHOSTLINE_GAME_BINARY, alone);

    struct Case {
        std::string binary;
        const char* expected;
        const char* absent;
    } cases[] = {
        {GHOSTLINE_GAME_BINARY, "module libghostline-video.so loaded",
         "libghostline-video.so cannot be loaded"},
        {alone.string(), "module libghostline-video.so cannot be loaded",
         "module libghostline-video.so loaded"},
    };
    for (const auto& c : cases) {
        const fs::path data = base / "data";
        fs::remove_all(data);
        // A first run: the welcome page plays the intro.
        ShellRun r = Shell(c.binary + " --headless --frames 60 --data-dir " + data.string());
        EXPECT_EQ(r.status, 0) << c.binary << "\n" << r.output;
        std::ifstream in(data / "ghostline.log");
        std::string log((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(log.find(c.expected), std::string::npos) << c.binary << "\n" << log;
        EXPECT_EQ(log.find(c.absent), std::string::npos) << c.binary << "\n" << log;
    }
    fs::remove_all(base);
}

} // namespace
