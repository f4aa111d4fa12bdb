// Touch phases from raw finger events, one frame at a time.
#include "platform/Input.h"

#include <gtest/gtest.h>

namespace {
// Reads the phases of the current touches in list order, which the tests compare after feeding raw
// finger events to Input. Events take effect at the next BeginFrame, so a test queues them first,
// begins a frame and then looks. Input's state is static and shared, so each test starts with a
// Reset.
std::vector<TouchPhase> Phases() {
    std::vector<TouchPhase> out;
    for (auto& t : Input::Touches())
        out.push_back(t.phase);
    return out;
}
using P = TouchPhase;
} // namespace

TEST(Input, PhasesFollowTheFingerFrameByFrame) {
    Input::Reset();
    Input::FingerDown(0, {10, 20});
    Input::BeginFrame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Began});
    Input::BeginFrame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Stationary}) << "held still";
    Input::FingerMove(0, {10, 20});
    Input::BeginFrame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Stationary}) << "a move to the same spot is no move";
    // Two moves within one frame merge: the position is the last one, and the delta runs from the
    // previous frame's spot, (18,22) - (10,20) = (8,2).
    Input::FingerMove(0, {15, 20});
    Input::FingerMove(0, {18, 22});
    Input::BeginFrame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Moved});
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{18, 22}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{8, 2}));
    Input::FingerDown(1, {100, 100});
    Input::BeginFrame();
    EXPECT_EQ(Phases(), (std::vector<P>{P::Stationary, P::Began}));
    EXPECT_EQ(Input::TouchCount(), 2);
    Input::FingerUp(0);
    Input::FingerMove(1, {101, 100});
    Input::BeginFrame();
    EXPECT_EQ(Phases(), (std::vector<P>{P::Ended, P::Moved}));
    // An ended touch is listed for one frame. Finger 1 then moves up to index 0, so an index is
    // not a finger id.
    Input::BeginFrame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Stationary});
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    Input::FingerCancel(1);
    Input::BeginFrame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Canceled});
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(Input, ATapWithinOneFrameStillBeginsThenEnds) {
    Input::Reset();
    Input::FingerDown(0, {5, 5});
    // The release is held back a frame so that Began is seen first.
    Input::FingerUp(0);
    Input::BeginFrame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Began});
    Input::BeginFrame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Ended});
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(Input, BackLastsOneFrame) {
    Input::Reset();
    Input::PressBack();
    Input::BeginFrame();
    EXPECT_TRUE(Input::BackPressed());
    Input::BeginFrame();
    EXPECT_FALSE(Input::BackPressed());
}

TEST(Input, AFloodOfTapsBetweenTwoFramesLeavesTheLastAndAtMostTenContacts) {
    Input::Reset();
    for (int i = 0; i < 100000; ++i) {
        Input::FingerDown(0, {float(i % 1000), 5});
        Input::FingerUp(0);
    }
    for (int finger = 1; finger <= 12; ++finger)
        Input::FingerDown(finger, {float(finger), 9});
    // The last tap has i = 99999, so x = 999. With 12 more fingers down there are 13 contacts, of
    // which 10 are kept.
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 10);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{999, 5})); // the last tap, seen whole
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::TouchCount(), 10);
}
