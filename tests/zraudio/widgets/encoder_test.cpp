/*
 * Sends turns, drags, wheel notches and presses to an encoder and checks the whole detents it
 * reports. Pointer tests go through the input fixture, while the wrap test calls turn() directly.
 * Both callbacks append to vectors in the fixture, so expected lists hold everything since the
 * start of the test. Movement too small for a detent is kept as a remainder and counts towards the
 * next one.
 */
#include "gesture_fixture.h"
#include "zraudio/widgets/zr_encoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr::test {
namespace {

class EncoderTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        encoder = place(new ZREncoder(), {100, 100, 40, 40});
        // The lambda captures nothing; the fixture reaches it through the user pointer passed as
        // the last argument.
        encoder->setTurnCallback([](void* user, ZREncoder*, int d) { static_cast<EncoderTest*>(user)->turns.push_back(d); },
                                 this);
        encoder->setPushCallback(
            [](void* user, ZREncoder*, bool p) { static_cast<EncoderTest*>(user)->pushes.push_back(p); }, this);
    }
    static constexpr qk::Vec2T<int> kCentre{120, 120};
    ZREncoder* encoder = nullptr;
    std::vector<int> turns;
    std::vector<bool> pushes;
};

TEST_F(EncoderTest, DetentsWrapWithinOneTurn) {
    EXPECT_EQ(encoder->detentsPerTurn(), 24);
    EXPECT_FLOAT_EQ(encoder->sweepStart(), -90);
    // 24 detents are 15 degrees apart, and the last one sits 23 * 15 = 345 degrees from the first.
    EXPECT_FLOAT_EQ(encoder->sweep(), 345);
    EXPECT_DOUBLE_EQ(encoder->valueAngle(), -90);
    // One step back from detent 0 wraps to detent 23, which is value 1 and angle -90 + 345 = 255.
    encoder->turn(-1);
    EXPECT_DOUBLE_EQ(encoder->getValueDouble(), 1.0);
    EXPECT_DOUBLE_EQ(encoder->valueAngle(), -105 + 360);
    encoder->turn(1);
    for (int i = 0; i < 24; ++i) encoder->turn(1);
    EXPECT_DOUBLE_EQ(encoder->getValueDouble(), 0.0);
    // The total does not wrap: -1 + 1 + 24 = 24.
    EXPECT_EQ(encoder->totalDetents(), 24);
    encoder->turn(0);
    // Two single turns and the 24 of the loop make 26; turn(0) is not reported.
    EXPECT_EQ(turns.size(), 26u);
    EXPECT_EQ(turns.front(), -1);
    encoder->setDetentsPerTurn(1);
    EXPECT_EQ(encoder->detentsPerTurn(), 2);
    EXPECT_FLOAT_EQ(encoder->sweep(), 180);
}

// One move of a drag. The turns are all those reported since the press, not just this move's.
struct DragStep {
    qk::Vec2T<int> to;
    ModifierKeys modifiers;
    std::vector<int> turns;
    double remainder;
};

TEST_F(EncoderTest, DragsTurnByDetentsAndKeepTheRemainder) {
    encoder->setLockMouse(false);
    // A detent takes 6 px, or 24 with Super held. Seven pixels down from remainder 1 give -6, one
    // detent back. With Super, 20 px turn nothing, and 4 more complete the 24.
    const DragStep steps[] = {
        {{125, 120}, 0, {}, 5},
        {{126, 120}, 0, {1}, 0},
        // 13 pixels up in one move: two detents and one pixel left over.
        {{126, 107}, 0, {1, 2}, 1},
        // Left and down turn backwards.
        {{126, 114}, 0, {1, 2, -1}, -0},
        {{146, 114}, modifier::kSuper, {1, 2, -1}, 20},
        {{150, 114}, modifier::kSuper, {1, 2, -1, 1}, 0},
    };
    press(kCentre);
    for (const DragStep& s : steps) {
        moveTo(s.to, s.modifiers);
        EXPECT_EQ(turns, s.turns) << s.to.x << "," << s.to.y;
        EXPECT_DOUBLE_EQ(encoder->dragRemainder(), s.remainder) << s.to.x << "," << s.to.y;
    }
    release({150, 114});
}

TEST_F(EncoderTest, LockedDragDiscardsItsFirstMove) {
    press(kCentre);
    // These 20 px would be three detents if they counted; the next 6 px, measured from here, give
    // exactly one.
    moveTo({140, 120});
    EXPECT_TRUE(turns.empty());
    moveTo({146, 120});
    EXPECT_EQ(turns, std::vector<int>{1});
    release({146, 120});
    EXPECT_EQ(io().pointerWarpRootPos, kCentre);
}

TEST_F(EncoderTest, WheelNotchesCarryTheirRemainder) {
    wheel(kCentre, 0.5f);
    EXPECT_TRUE(turns.empty());
    wheel(kCentre, 0.5f);
    EXPECT_EQ(turns, std::vector<int>{1});
    // The fraction is cut towards zero, so -2.7 gives -2 and leaves -0.7; rounding down would give
    // -3.
    wheel(kCentre, -2.7f);
    EXPECT_EQ(turns, (std::vector<int>{1, -2}));
    EXPECT_NEAR(encoder->wheelRemainder(), -0.7, 1e-6);
}

TEST_F(EncoderTest, PushNeedsItsModifiers) {
    press(kCentre);
    release(kCentre);
    EXPECT_TRUE(pushes.empty());
    // Keeps the next press from counting as a double click.
    pause();
    press(kCentre, modifier::kAlt);
    EXPECT_TRUE(encoder->pressed());
    EXPECT_TRUE(encoder->hasState(WidgetState::Active));
    release(kCentre, modifier::kAlt);
    EXPECT_EQ(pushes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(encoder->hasState(WidgetState::Active));
    pause();
    // With no push modifiers set, an Alt press adds nothing to the two pushes already recorded.
    encoder->setPushModifiers(0);
    press(kCentre, modifier::kAlt);
    release(kCentre, modifier::kAlt);
    EXPECT_EQ(pushes.size(), 2u);
}

} // namespace
} // namespace zr::test
