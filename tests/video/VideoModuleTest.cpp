// The game's video module on its own: opened the way the game opens it, it reads a file with
// sound exactly as the engine linked into the tests does.
#include "VideoFixture.h"

#include "platform/os/SharedModule.h"
#include "platform/video/VideoEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes everything the decoding loop hands over, with room for all of it.
class RecordingHost : public plat::VideoDecodeHost {
public:
    // The three answers here never hold the decoder back, never ask it to stop and never ask for
    // another pass, so one Decode call runs through the file once.
    bool WaitForRoom() override { return true; }
    bool Stopping() const override { return false; }
    bool Looping() const override { return false; }
    void Opened(const plat::VideoInfo& opened) override { info = opened; }
    void Failed(const std::string& why) override { failure = why; }
    void ReadProblem(const std::string& what) override { failure = what; }
    // Hands back an empty image as there is no old buffer to reuse: Push keeps each frame, pixels
    // included, for the comparison at the end.
    plat::Image TakeBuffer() override { return {}; }
    void Push(plat::VideoFrame frame) override { frames.push_back(std::move(frame)); }
    void Damaged() override { ++damaged; }
    void Ended() override { ended = true; }
    int SoundRate() const override { return 48000; }
    int SoundChannels() const override { return 2; }
    // Only the amount of sound is kept, not the samples, so the two engines are compared by how
    // much they deliver.
    void PushSound(const int16_t*, size_t count) override { soundFrames += count; }

    plat::VideoInfo info;
    std::string failure;
    std::vector<plat::VideoFrame> frames;
    int damaged = 0;
    bool ended = false;
    size_t soundFrames = 0;
};

TEST(VideoModule, ReadsAFileWithSoundAsTheLinkedEngineDoes) {
    auto module = static_cast<const plat::VideoEngine*>(
        plat::OpenModule(GHOSTLINE_VIDEO_MODULE, "ghostline_video_engine", "videos will not play"));
    ASSERT_NE(module, nullptr);
    // A different address shows that the module brought its own engine. Were it the linked one,
    // the comparison below would set an engine against itself.
    ASSERT_NE(module, plat::GetVideoEngine());

    RecordingHost fromModule, linked;
    module->Decode(videotest::Fixture("colours.mp4"), fromModule);
    plat::GetVideoEngine()->Decode(videotest::Fixture("colours.mp4"), linked);

    EXPECT_EQ(fromModule.failure, "");
    EXPECT_TRUE(fromModule.ended);
    EXPECT_EQ(fromModule.info.width, 64);
    EXPECT_TRUE(fromModule.info.soundStreamed);
    ASSERT_GT(fromModule.frames.size(), 2u);
    EXPECT_TRUE(fromModule.frames.back().passEnd);
    // At the host's 48000 frames a second, 40000 is about 0.83 s of sound.
    EXPECT_GT(fromModule.soundFrames, 40000u);

    EXPECT_EQ(fromModule.info.codec, linked.info.codec);
    EXPECT_EQ(fromModule.soundFrames, linked.soundFrames);
    // Must stop the test on a mismatch, because the loop indexes both lists by the length of one.
    ASSERT_EQ(fromModule.frames.size(), linked.frames.size());
    for (size_t i = 0; i < linked.frames.size(); ++i) {
        EXPECT_DOUBLE_EQ(fromModule.frames[i].time, linked.frames[i].time) << i;
        EXPECT_EQ(fromModule.frames[i].pixels.rgba, linked.frames[i].pixels.rgba) << i;
    }
}

} // namespace
