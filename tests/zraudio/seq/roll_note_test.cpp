/*
 * Checks the plain data side of notes and lanes: how property values are clamped when stored, how
 * repeat rates turn into ticks, and which event a lane reads at a given tick. Bad property
 * numbers, rates and empty lanes must give a defined result.
 */
#include "zraudio/seq/roll_lane.h"
#include "zraudio/seq/roll_note.h"

#include <gtest/gtest.h>

namespace zr::seq {
namespace {

TEST(RollNote, PropertiesClampToTheirFieldAndIgnoreUnknownOnes) {
    struct Case {
        int prop;
        int value;
        int stored;
    };
    // The upper bound differs by property: 128 for velocity and release, 255 for cutoff, 240 for
    // fine pitch and 14 for repeat.
    const Case cases[] = {{int(NoteProp::Pan), -5, 0},        {int(NoteProp::Velocity), 300, 128},
                          {int(NoteProp::Release), 128, 128}, {int(NoteProp::Cutoff), 300, 255},
                          {int(NoteProp::Fine), 241, 240},    {int(NoteProp::Repeat), 15, 14},
                          {int(NoteProp::Resonance), 77, 77}};
    for (const Case& c : cases) {
        RollNote n;
        setNoteProp(n, NoteProp(c.prop), c.value);
        EXPECT_EQ(getNoteProp(n, NoteProp(c.prop)), c.stored) << "prop " << c.prop;
    }

    RollNote n;
    n.vel = 9;
    RollNote before = n;
    // Writing an unknown property changes nothing and reading one gives 0, but its info falls back
    // to the pan entry, so the name lookup has a valid result.
    setNoteProp(n, NoteProp(7), 50);
    setNoteProp(n, NoteProp(-1), 50);
    EXPECT_EQ(n, before);
    EXPECT_EQ(getNoteProp(n, NoteProp(7)), 0);
    EXPECT_STREQ(notePropInfo(NoteProp(7)).name, "Note pan");
    EXPECT_STREQ(notePropInfo(NoteProp::Fine).name, "Note fine pitch");
    EXPECT_EQ(notePropInfo(NoteProp::Fine).def, 120);
    EXPECT_TRUE(notePropInfo(NoteProp::Cutoff).centred);
}

TEST(RollNote, RepeatRatesAreFractionsOfAQuarter) {
    EXPECT_EQ(noteRepeatTicks(0), 0);
    EXPECT_EQ(noteRepeatTicks(15), 0);
    EXPECT_EQ(noteRepeatTicks(-1), 0);
    EXPECT_EQ(noteRepeatTicks(1), kQuarterNoteTicks);
    EXPECT_EQ(noteRepeatTicks(2), kQuarterNoteTicks * 3 / 4);
    EXPECT_EQ(noteRepeatTicks(3), kQuarterNoteTicks * 2 / 3);
    EXPECT_EQ(noteRepeatTicks(7), kSixteenthTicks);
    EXPECT_EQ(noteRepeatTicks(14), kQuarterNoteTicks / 24);
}

TEST(RollEventLane, ValueAtTakesTheLastEventAtOrBeforeTheTick) {
    RollEventLane lane;
    lane.defaultValue = 0.25f;
    // Two events share tick 20, and the later one in the list wins, giving 0.9. Tick 9 lies before
    // the first event and reads the default.
    lane.events = {{10, 0.5f}, {20, 0.1f}, {20, 0.9f}, {30, 0.0f}};
    EXPECT_EQ(lane.valueAt(9), 0.25f);
    EXPECT_EQ(lane.valueAt(10), 0.5f);
    EXPECT_EQ(lane.valueAt(19), 0.5f);
    EXPECT_EQ(lane.valueAt(20), 0.9f);
    EXPECT_EQ(lane.valueAt(1000), 0.0f);
    EXPECT_EQ(RollEventLane().valueAt(0), 0.0f);
}

} // namespace
} // namespace zr::seq
