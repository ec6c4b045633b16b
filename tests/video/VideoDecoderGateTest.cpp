// The decoder under the first-frame gate: the video engine is not opened before the game's
// first frame is shown, a decoder ended meanwhile does not wait for it, and once the gate is
// open the file opens as usual.
#include "VideoFixture.h"

#include "platform/app/FirstFrameGate.h"
#include "platform/video/VideoDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using plat::VideoDecoder;
namespace gate = plat::FirstFrameGate;

// The state once it is no longer Opening, or Opening after `seconds`.
VideoDecoder::State Settled(const VideoDecoder& d, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (d.GetState() == VideoDecoder::State::Opening && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return d.GetState();
}

TEST(VideoDecoderGateTest, TheEngineWaitsForTheFirstFrameAndAnEndedDecoderDoesNot) {
    gate::Arm();
    {
        VideoDecoder held(videotest::Fixture("colours.mp4"), {});
        // Long enough for the file to open many times over without the gate.
        EXPECT_EQ(Settled(held, 0.3), VideoDecoder::State::Opening);
    } // ended while the gate is still closed
    gate::Open();
    VideoDecoder opened(videotest::Fixture("colours.mp4"), {});
    EXPECT_EQ(Settled(opened, 20), VideoDecoder::State::Ready) << opened.Problem();
    gate::Disarm();
}

} // namespace
