/*
 * Tests how the value lane turns pointer heights into cell values, and which cells a stroke may
 * change. The fixture hangs a lane under the grid of the base fixture and counts its edit
 * callbacks; the tests either drag through the pointer entry points or call paintAt() directly,
 * then read the cells back from the model. A channel object decides the range, the off value and
 * the rows, so the same lane also edits bytes other than velocity.
 */
#include "step_grid_fixture.h"
#include "zraudio/widgets/notes/zr_step_value_lane.h"

#include <gtest/gtest.h>

// A value lane 100 pixels high under a step grid of 16 steps of 24 pixels,
// painted by dragging through the platform's pointer entry points.

namespace zr::test {
namespace {

class StepValueLane : public StepGridFixture {
protected:
    static constexpr int kLaneY = 100;

    void SetUp() override {
        StepGridFixture::SetUp();
        lane = new ZRStepValueLane();
        lane->grid = grid;
        lane->setRect(0, kLaneY, 384, 100);
        panel->addChildRelative(lane, WidgetZRel::Before, nullptr);
        lane->onEdited = [this] { ++edits; };
    }
    // Gives -1 where the model has no cell, so a test can tell a missing cell from any velocity.
    int velocityAt(int step, int row) {
        const int i = model.indexAt(step, row);
        return i < 0 ? -1 : model.cells[size_t(i)].velocity;
    }
    // The middle of a step's column, in the viewport.
    static qk::Vec2T<int> at(int step, int y) { return {step * 24 + 12, kLaneY + y}; }

    ZRStepValueLane* lane = nullptr;
    int edits = 0;
};

TEST_F(StepValueLane, HeightsToValues) {
    struct Case {
        int y;
        bool alt;
        int value;
    };
    // The bar area runs from y 2 to 100, so y 51 is half way: 1 + 126 * 49 / 98 = 64. Heights
    // above the lane clamp to 127, and Alt changes nothing for velocity.
    for (const Case& c : {Case{2, false, 127}, Case{100, false, 1}, Case{51, false, 64}, Case{-20, false, 127},
                          Case{51, true, 64}})
        EXPECT_EQ(lane->valueAt(c.y, c.alt), c.value) << c.y;
    // A channel with an off value ends its bars at 82; from there down, or with Alt at a height
    // inside the bars, the result is -1 for off.
    lane->channel = StepValueChannel::aux("Cutoff", 3, 10, 20, 0);
    EXPECT_EQ(lane->barBottom(), 82);
    for (const Case& c : {Case{2, false, 20}, Case{81, false, 10}, Case{82, false, -1}, Case{10, true, -1}})
        EXPECT_EQ(lane->valueAt(c.y, c.alt), c.value) << c.y;
}

TEST_F(StepValueLane, OneFastDragSetsEveryCrossedCell) {
    for (int s : {2, 3, 4, 6, 7, 8, 9, 12})
        put(s, 0, 50);
    // Counted after the cells are put in, so that only the stroke adds to it.
    const size_t undo = model.undoStack.size();
    press(at(2, 2));
    // A single move jumps seven columns. The steps between get no event of their own, so the lane
    // has to fill them in from the last position.
    moveTo(at(9, 2));
    release(at(9, 2));
    for (int s : {2, 3, 4, 6, 7, 8, 9})
        EXPECT_EQ(velocityAt(s, 0), 127) << "step " << s;
    EXPECT_EQ(velocityAt(5, 0), -1) << "no cell is made";
    EXPECT_EQ(velocityAt(12, 0), 50) << "beyond the stroke";
    EXPECT_EQ(model.undoStack.size(), undo + 1) << "one stroke, one undo step";
    EXPECT_GE(edits, 1);
    EXPECT_FALSE(lane->stroking);
}

TEST_F(StepValueLane, FollowsTheGridsPressedRowUnlessOverridden) {
    put(1, 2, 50);
    grid->highlightRow = 2;
    EXPECT_EQ(lane->shownRow(), 2);
    lane->paintAt(1 * 24 + 5, 100, false);
    EXPECT_EQ(velocityAt(1, 2), 1);
    // The override wins over the highlighted row. A stroke at the top would write 127, so the 1
    // still in row 2 shows that it was left alone.
    lane->rowOverride = 0;
    lane->paintAt(1 * 24 + 5, 2, false);
    EXPECT_EQ(velocityAt(1, 2), 1) << "row 0 has no cell at step 1";
    // A negative override hands the choice back to the grid, which leaves the filter as the one
    // thing that can block row 2.
    lane->rowOverride = -1;
    lane->channel.rowFilter = [](int row) { return row != 2; };
    lane->paintAt(1 * 24 + 5, 2, false);
    EXPECT_EQ(velocityAt(1, 2), 1) << "filtered out";
}

TEST_F(StepValueLane, AuxChannelsReadAndWriteOff) {
    const StepValueChannel aux = StepValueChannel::aux("Cutoff", 3, 10, 20, 0);
    seq::EditStep cell;
    struct Case {
        uint8_t byte;
        int value;
    };
    // 0 lies below the range of 10 to 20 and 25 above it; both read as off.
    for (const Case& c : {Case{0, -1}, Case{25, -1}, Case{15, 15}, Case{10, 10}}) {
        cell.aux[3] = c.byte;
        EXPECT_EQ(aux.get(cell), c.value) << int(c.byte);
    }
    put(4, 0, 90);
    // A value in range first, so that writing off has something to clear.
    model.setAuxAt(4, 0, 3, 15);
    aux.set(model, 4, 0, -1);
    EXPECT_EQ(model.cells[size_t(model.indexAt(4, 0))].aux[3], 0) << "off writes the off byte";
    const StepValueChannel ratchet = StepValueChannel::ratchet();
    ratchet.set(model, 4, 0, 0);
    EXPECT_EQ(model.cells[size_t(model.indexAt(4, 0))].ratchet, 1) << "values below 1 are dropped";
    ratchet.set(model, 4, 0, 5);
    EXPECT_EQ(ratchet.get(model.cells[size_t(model.indexAt(4, 0))]), 5);
}

} // namespace
} // namespace zr::test
