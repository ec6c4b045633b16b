// Shared set-up of the audio tests: the game's sound folder, and an audio output opened in
// one of the two modes that need no audio device.
#pragma once

#include "platform/audio/AudioOutput.h"

#include <string>

namespace audiotest {

inline std::string SoundDir() {
    return std::string(GHOSTLINE_SOURCE_DIR) + "/content/sounds";
}

inline std::string SoundFile(const std::string& name) {
    return SoundDir() + "/" + name;
}

// Opens SDL's dummy driver (clips are decoded and mixed, nothing is heard) or the silent
// mode (nothing is decoded), and closes it at the end of the scope. With the dummy driver
// the output is held paused so that what plays stays playing while a test looks at it.
class ScopedOutput {
public:
    explicit ScopedOutput(plat::AudioMode wanted) {
        plat::AudioOptions options;
        if (wanted == plat::AudioMode::Dummy)
            options.driver = "dummy";
        else
            options.silent = true;
        mode = plat::AudioOutput::Open(options);
        plat::AudioOutput::SetPaused(true);
        plat::AudioOutput::ClearPlayed();
    }
    ~ScopedOutput() {
        plat::AudioOutput::Close();
        plat::AudioOutput::ClearPlayed();
    }
    ScopedOutput(const ScopedOutput&) = delete;
    ScopedOutput& operator=(const ScopedOutput&) = delete;

    plat::AudioMode mode;
};

} // namespace audiotest
