// The mixer's functions come from the library opened on first use: every one is found in the
// installed SDL2_mixer, and a system without it gets a table that says why it is missing.
#include "platform/audio/MixerLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(MixerLibraryTest, TheInstalledLibraryGivesEveryFunctionAndAMissingOneSaysWhy) {
    const plat::MixerLibrary& mixer = plat::Mixer();
    EXPECT_TRUE(mixer.loaded) << mixer.error;
    EXPECT_NE(mixer.OpenAudio, nullptr);
    EXPECT_NE(mixer.UnregisterEffect, nullptr);

    plat::MixerLibrary missing = plat::OpenMixerLibrary("libghostline-no-such-mixer.so");
    EXPECT_FALSE(missing.loaded);
    EXPECT_NE(missing.error.find("libghostline-no-such-mixer.so cannot be loaded"),
              std::string::npos)
        << missing.error;
    EXPECT_EQ(missing.OpenAudio, nullptr);

    // A library without the mixer's functions (SDL itself) is refused whole, naming them.
    plat::MixerLibrary wrong = plat::OpenMixerLibrary("libSDL2-2.0.so.0");
    EXPECT_FALSE(wrong.loaded);
    EXPECT_NE(wrong.error.find("lacks Mix_Init"), std::string::npos) << wrong.error;
    EXPECT_EQ(wrong.Volume, nullptr);
}

} // namespace
