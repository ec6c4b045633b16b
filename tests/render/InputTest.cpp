/*
 * Feeds Input through its Inject calls and checks two kinds of result: the events of the current
 * frame, and the state that lasts beyond it. BeginFrame clears the events and the one-frame flags,
 * while pointers that are down and the paused state carry over. Text input and the gyroscope also
 * depend on what SetBackend was given. The last test covers Input::Current, which follows the
 * lifetimes of the objects.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using plat::Input;
using plat::PointerEvent;
using plat::PointerPhase;
using plat::Vec2;

// Keeps the order of arrival and drops other kinds of event, so the tests can index pointer events
// directly. The result is a copy and stays valid after BeginFrame clears the list.
std::vector<PointerEvent> PointerEvents(const Input& in) {
    std::vector<PointerEvent> out;
    for (const auto& e : in.Events())
        if (auto* p = std::get_if<PointerEvent>(&e))
            out.push_back(*p);
    return out;
}

TEST(Input, PointersReportDownMoveUpWithDeltasAndState) {
    Input in;
    in.InjectPointerDown(1, {10, 10});
    in.InjectPointerDown(2, {100, 100});
    in.InjectPointerMove(1, {15, 12});
    in.InjectPointerMove(7, {0, 0}); // not down: ignored
    ASSERT_EQ(in.Pointers().size(), 2u);
    EXPECT_EQ(in.FindPointer(1)->position, (Vec2{15, 12}));
    EXPECT_EQ(in.FindPointer(1)->downPosition, (Vec2{10, 10}));
    in.InjectPointerUp(1, {20, 12});
    auto events = PointerEvents(in);
    // Two downs, one move and one up. The move of pointer 7 would have been a fifth.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].phase, PointerPhase::Move);
    EXPECT_EQ(events[2].delta, (Vec2{5, 2}));
    EXPECT_EQ(events[3].phase, PointerPhase::Up);
    // A delta is measured from the previous position, not from where the pointer went down: 20 -
    // 15 gives 5 and 12 - 12 gives 0. Measured from the down position it would be 10 and 2.
    EXPECT_EQ(events[3].delta, (Vec2{5, 0}));
    // The pointer's state goes at once when it is lifted, though its Up event stays in the list
    // until the next frame.
    EXPECT_FALSE(in.FindPointer(1));
    in.BeginFrame();
    EXPECT_TRUE(in.Events().empty());
    EXPECT_TRUE(in.FindPointer(2)) << "pointer state outlives the frame";
}

TEST(Input, ADownForAPointerAlreadyDownCancelsTheOldTouch) {
    Input in;
    in.InjectPointerDown(0, {1, 1});
    in.InjectPointerDown(0, {5, 5});
    auto events = PointerEvents(in);
    // Down, Cancel, Down. The cancel lets whoever followed the first touch drop it before the same
    // id starts again.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].phase, PointerPhase::Cancel);
    EXPECT_EQ(in.Pointers().size(), 1u);
}

TEST(Input, BackIsPressedForOneFrame) {
    Input in;
    in.InjectKey(plat::KeyEvent{plat::Key::Back, true, true}); // a key repeat is not a press
    EXPECT_FALSE(in.BackPressed());
    in.InjectBack();
    EXPECT_TRUE(in.BackPressed());
    in.BeginFrame();
    EXPECT_FALSE(in.BackPressed());
}

TEST(Input, TextInputAndCompositionArriveInOrderAndReachTheBackend) {
    Input in;
    plat::Rect caret;
    int stops = 0;
    Input::Backend backend;
    backend.startTextInput = [&](const plat::Rect& r) { caret = r; };
    backend.stopTextInput = [&] { ++stops; };
    // The second argument says whether the device has a gyroscope; text input works without one.
    in.SetBackend(backend, false);
    in.StartTextInput(plat::Rect{1, 2, 3, 4});
    EXPECT_TRUE(in.TextInputActive());
    EXPECT_EQ(caret, (plat::Rect{1, 2, 3, 4}));
    in.InjectComposition("ㄋㄧˇ", 3);
    in.InjectText("你");
    ASSERT_EQ(in.Events().size(), 2u);
    // std::get throws if the event is of another type, so this checks the kind and the order as
    // well as the text.
    EXPECT_EQ(std::get<plat::TextEditingEvent>(in.Events()[0]).composition, "ㄋㄧˇ");
    EXPECT_EQ(std::get<plat::TextInputEvent>(in.Events()[1]).text, "你");
    in.StopTextInput();
    EXPECT_EQ(stops, 1);
}

TEST(Input, PauseChangesAreReportedForTheFrameTheyHappenIn) {
    Input in;
    in.InjectAppPaused(true);
    EXPECT_TRUE(in.AppPaused());
    EXPECT_TRUE(in.AppPauseChanged());
    in.BeginFrame();
    EXPECT_TRUE(in.AppPaused());
    EXPECT_FALSE(in.AppPauseChanged());
    // Setting the value it already has must not raise the flag, or a listener would react to the
    // same pause twice.
    in.InjectAppPaused(true); // no change
    EXPECT_FALSE(in.AppPauseChanged());
    in.InjectAppPaused(false);
    EXPECT_TRUE(in.AppPauseChanged());
}

TEST(Input, GyroscopeIsAbsentUnlessTheDeviceHasOne) {
    Input in;
    EXPECT_FALSE(in.Gyro().available);
    // With no backend set there is no gyroscope, so the request fails and enabled stays false as
    // well.
    EXPECT_FALSE(in.EnableGyro(true));
    EXPECT_FALSE(in.Gyro().enabled);
}

TEST(Input, GyroscopeRatesIntegrateIntoTheAttitude) {
    Input in;
    in.SetBackend(Input::Backend{}, true);
    ASSERT_TRUE(in.EnableGyro(true));
    // A quarter turn about z, in 100 readings.
    const float rate = float(M_PI / 2);
    // 100 readings of 0.01 s make one second, and at pi/2 radians a second that is 90 degrees.
    for (int i = 0; i < 100; ++i)
        in.InjectGyroReading(plat::Vec3{0, 0, rate}, 0.01);
    const plat::Quat q = in.Gyro().attitude;
    EXPECT_NEAR(q.x, 0, 1e-4);
    EXPECT_NEAR(q.y, 0, 1e-4);
    // A quaternion holds half the angle, so a turn of 90 degrees gives the sine and cosine of 45
    // degrees, both about 0.7071.
    EXPECT_NEAR(q.z, std::sin(M_PI / 4), 1e-4);
    EXPECT_NEAR(q.w, std::cos(M_PI / 4), 1e-4);
}

TEST(Input, CurrentIsTheNewestLiveInput) {
    Input a;
    EXPECT_EQ(Input::Current(), &a);
    {
        Input b;
        EXPECT_EQ(Input::Current(), &b);
        // An older object can be put back in front by hand. When b is then destroyed at the end of
        // the block, a must remain current, because b no longer was.
        a.MakeCurrent();
        EXPECT_EQ(Input::Current(), &a);
    }
    EXPECT_EQ(Input::Current(), &a);
}

} // namespace
