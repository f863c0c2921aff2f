/*
 * Tests a curve made of points, first as plain data and then through the graph widget that edits
 * it. The data tests cover reading levels between points and keeping the marker on its point as
 * others come and go. The widget tests turn shape coordinates into window pixels with window(),
 * send pointer gestures there and look at editShape afterwards. Levels run from 0 to 1 with 1 at
 * the top, while plotted values run from -1 to 1.
 */
#include "gesture_fixture.h"
#include "zr/model/menu_item.h"
#include "zraudio/widgets/zr_lfo_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace zr::test {
namespace {

using LfoShape = dsp::synth::LfoShape;

LfoShape shapeOf(std::initializer_list<std::pair<float, float>> points) {
    LfoShape s;
    for (const auto& p : points) s.insertPoint(p.first, p.second);
    return s;
}

TEST(LfoShapeEval, LevelsAlongTheSegments) {
    LfoShape s = shapeOf({{0, 0}, {0.5f, 1}, {1, 0}});
    s.points[1].curve = 1;
    struct Case {
        float x, level;
    };
    // Curve 0 is a straight line. The bent segment falls from 1 to 0 and at its middle has covered
    // 0.5^0.25 = 0.841 of the drop, leaving 0.159. An x outside 0..1 reads the level of the nearer
    // end.
    const Case cases[] = {{-1, 0}, {0.25f, 0.5f}, {0.5f, 1}, {0.75f, 1 - std::pow(0.5f, 0.25f)}, {2, 0}};
    for (const Case& c : cases) EXPECT_NEAR(s.eval(c.x), c.level, 1e-6) << c.x;
    // Two points at one x: the first level up to it, then the jump.
    LfoShape step;
    step.count = 4;
    const float levels[4][2] = {{0, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.8f}, {1, 0.8f}};
    for (int i = 0; i < 4; ++i) step.points[i].x = levels[i][0], step.points[i].y = levels[i][1];
    EXPECT_FLOAT_EQ(step.eval(0.5f), 0.2f);
    EXPECT_FLOAT_EQ(step.eval(0.51f), 0.8f);
    EXPECT_EQ(LfoShape().eval(0.3f), 0);
}

TEST(LfoShapeEval, TheMarkerFollowsItsPoint) {
    LfoShape s = shapeOf({{0, 0}, {0.5f, 1}, {1, 0}});
    // Inserting before the marked point moves its index up, removing before it moves the index
    // down, and removing the point itself clears it to -1. An index past the end removes nothing.
    s.markerIndex = 1;
    EXPECT_EQ(s.insertPoint(0.25f, 0.5f), 1);
    EXPECT_EQ(s.markerIndex, 2);
    s.removePoint(0);
    EXPECT_EQ(s.markerIndex, 1);
    s.removePoint(1);
    EXPECT_EQ(s.markerIndex, -1);
    s.removePoint(9);
    EXPECT_EQ(s.count, 2);
    LfoShape full;
    for (int i = 0; i < LfoShape::kMaxPoints; ++i) full.insertPoint(float(i) / 64, 0.5f);
    EXPECT_EQ(full.insertPoint(0.5f, 0.5f), -1);
    LfoShape other = s;
    EXPECT_TRUE(other.equals(s));
    other.auxBytes[2] = 3;
    EXPECT_FALSE(other.equals(s));
}

// A level is plotted as 2 * level - 1. On the ramp at 0.25, direction 0 gives -0.5, and direction
// 1 reads from the far end, at 0.75, to give 0.5. Direction 2 goes there and back, so 0.75 is
// halfway down again: level 0.5, plotted 0.
TEST(LfoGraphModel, DirectionsAndBends) {
    const LfoShape ramp = shapeOf({{0, 0}, {1, 1}});
    EXPECT_FLOAT_EQ(ZRLfoGraph::plottedValue(ramp, 0, 0.25f), -0.5f);
    EXPECT_FLOAT_EQ(ZRLfoGraph::plottedValue(ramp, 1, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(ZRLfoGraph::plottedValue(ramp, 2, 0.75f), 0.0f);
    EXPECT_EQ(ZRLfoGraph::plottedValue(LfoShape(), 0, 0.5f), -1);
    LfoShape zig = shapeOf({{0, 0}, {0.5f, 1}, {1, 0}});
    // With the flag set, falling segments take the opposite sign to rising ones.
    ZRLfoGraph::bendAllSegments(zig, 0.6f, true);
    EXPECT_FLOAT_EQ(zig.points[0].curve, 0.6f);
    EXPECT_FLOAT_EQ(zig.points[1].curve, -0.6f);
}

class LfoGraphTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        // Plot 200 x 100 at (15, 15).
        graph = place(new ZRLfoGraph(), {10, 10, 210, 110});
        graph->setEditable(true);
        graph->onShapeChange = [this](const LfoShape&) { ++edits; };
        graph->setEditShape(shapeOf({{0, 0}, {0.5f, 1}, {1, 0}}));
    }
    // Flips y, since window y grows downwards, and rounds to whole pixels. A pixel is 0.01 of the
    // plot's height, which is the tolerance the tests give dragged levels.
    qk::Vec2T<int> window(float x, float y) { return {int(std::lround(15 + x * 200)), int(std::lround(15 + (1 - y) * 100))}; }
    const LfoShape& shape() { return graph->editShape; }
    ZRLfoGraph* graph = nullptr;
    int edits = 0;
};

TEST_F(LfoGraphTest, NeighbourhoodAndSelectionMovesStayInRange) {
    EXPECT_FLOAT_EQ(graph->relativeWeight(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(graph->relativeWeight(0, 2), 0);
    EXPECT_EQ(graph->relativeWeight(0, 7), 0);
    // Ends at 0 weigh in at half: the anchor cannot take them below 0.
    EXPECT_FLOAT_EQ(graph->moveRelativeBy(1, -0.4f), 0);
    graph->setEditShape(shapeOf({{0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}}));
    // The return value is the part of the move that was applied. The anchor has 0.5 of headroom,
    // so 0.8 is cut to 0.5, and the ends follow at half weight: 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(graph->moveRelativeBy(1, 0.8f), 0.5f);
    EXPECT_FLOAT_EQ(shape().points[1].y, 1);
    EXPECT_FLOAT_EQ(shape().points[0].y, 0.75f);
    graph->selectWithin({0, 0}, {300, 300});
    EXPECT_EQ(graph->numSelected(), 3);
    // A selection moves as one. Point 1 at the top blocks the rise for the others too, and the
    // ends at 0.75 limit the fall to 0.75, so the differences in level survive.
    EXPECT_FLOAT_EQ(graph->moveSelectedBy(0.3f), 0);
    EXPECT_FLOAT_EQ(graph->moveSelectedBy(-0.9f), -0.75f);
    EXPECT_FLOAT_EQ(shape().points[1].y, 0.25f);
}

TEST_F(LfoGraphTest, PaintingCellsMakesStepsAndReusesItsBoundaries) {
    graph->setEditShape(shapeOf({{0, 0.5f}, {1, 0.5f}}));
    // Four cells of width 0.25, so 0.1 and 0.15 lie in cell 0, 0.4 in cell 1 and 0.95 in cell 3.
    graph->gridX = 4;
    graph->paintMode = 1;
    press(window(0.1f, 0.75f));
    // Cell 0 at 0.75: the start point at 0 is set, a step at 0.25 appears.
    EXPECT_EQ(shape().count, 3);
    moveTo(window(0.15f, 0.9f));
    EXPECT_EQ(shape().count, 3) << "the same cell moves its boundaries";
    EXPECT_NEAR(shape().points[0].y, 0.9f, 0.01);
    moveTo(window(0.4f, 0.2f));
    // Cell 1: two points at the shared x make a vertical step.
    int atQuarter = 0;
    for (int i = 0; i < shape().count; ++i) atQuarter += std::fabs(shape().points[i].x - 0.25f) < 0.0001f;
    EXPECT_EQ(atQuarter, 2);
    release(window(0.4f, 0.2f));
    pause();
    const int before = shape().count;
    press(window(0.95f, 0.3f));
    release(window(0.95f, 0.3f));
    int atEnd = 0;
    for (int i = 0; i < shape().count; ++i) atEnd += shape().points[i].x > 0.9999f;
    // The last cell ends where the shape already has its end point and reuses it, so no second
    // point piles up at x 1.
    EXPECT_EQ(atEnd, 1) << before;
    EXPECT_GT(edits, 0);
}

TEST_F(LfoGraphTest, PointsMoveWithinTheirNeighboursAndTheEndsOnlyVertically) {
    press(window(0.5f, 1));
    EXPECT_EQ(graph->dragNode, 1);
    moveTo(window(1.2f, 0.5f));
    // Point 1 stops 0.001 short of its neighbour at 1, which keeps the points in order.
    EXPECT_NEAR(shape().points[1].x, 0.999f, 1e-5);
    EXPECT_NEAR(shape().points[1].y, 0.5f, 0.01);
    release(window(1.2f, 0.5f));
    pause();
    press(window(0, 0));
    moveTo(window(0.3f, 0.4f));
    EXPECT_EQ(shape().points[0].x, 0);
    EXPECT_NEAR(shape().points[0].y, 0.4f, 0.01);
    release(window(0.3f, 0.4f));
}

TEST_F(LfoGraphTest, DoubleClicksInsertOrRemove) {
    press(window(0.5f, 1));
    release(window(0.5f, 1));
    press(window(0.5f, 1));
    release(window(0.5f, 1));
    EXPECT_EQ(shape().count, 2);
    pause();
    // On the first point a double click inserts instead.
    press(window(0, 0));
    release(window(0, 0));
    press(window(0, 0));
    release(window(0, 0));
    // The end point has to stay, so the count goes from 2 to 3 instead of down to 1.
    EXPECT_EQ(shape().count, 3);
}

TEST_F(LfoGraphTest, ShiftSuperOnAPointTogglesTheMarker) {
    const ModifierKeys both = modifier::kShift | modifier::kSuper;
    press(window(0.5f, 1), both);
    release(window(0.5f, 1), both);
    EXPECT_EQ(shape().markerIndex, 1);
    pause();
    press(window(0.5f, 1), both);
    release(window(0.5f, 1), both);
    EXPECT_EQ(shape().markerIndex, -1);
}

TEST_F(LfoGraphTest, PhaseAndHitTesting) {
    graph->setPhase(1.25f);
    EXPECT_FLOAT_EQ(graph->phase, 0.25f);
    graph->setPhase(-1);
    // A negative phase stays negative rather than being wrapped into 0..1 as 1.25 was.
    EXPECT_LT(graph->phase, 0);
    EXPECT_EQ(graph->getHitStatus({50, 50}, false), HitStatus::HitNoChildren);
    graph->setEditable(false);
    EXPECT_EQ(graph->cycles, 1);
    EXPECT_EQ(graph->getHitStatus({50, 50}, false), HitStatus::None);
}

TEST_F(LfoGraphTest, ContextMenuOffersOptionsAndThePointsEntries) {
    static const char* const kOptions[] = {"Sine", "Saw"};
    graph->optionLabels = kOptions;
    graph->optionCount = 2;
    graph->getSelectedOption = [] { return 1; };
    std::vector<int> chosen;
    graph->onOptionChosen = [&chosen](int i) { chosen.push_back(i); };
    graph->nodeMenuEntries = [](int, qk::ImmutableString* labels, int) {
        labels[0] = qk::ImmutableString("Reset");
        return 1;
    };
    std::vector<std::pair<int, int>> pointActions;
    graph->onNodeMenuAction = [&pointActions](int point, int entry) { pointActions.emplace_back(point, entry); };
    rightClick(window(0.5f, 1));
    ZRMenuWindow* menu = menuFor(graph);
    ASSERT_NE(menu, nullptr);
    // Two options and then the point's one entry, so row 2 is entry 0 of point 1 and row 0 is
    // option 0.
    ASSERT_EQ(menu->getNumItems(), 3);
    MenuItemSource* items = graph->contextMenuItems();
    const ItemIndex root = items->getRootIndex();
    EXPECT_FALSE(items->itemOf(items->getIndexChild(0, root))->isChecked());
    EXPECT_TRUE(items->itemOf(items->getIndexChild(1, root))->isChecked());
    chooseRow(menu, 2);
    EXPECT_EQ(menuFor(graph), nullptr);
    EXPECT_EQ(pointActions, (std::vector<std::pair<int, int>>{{1, 0}}));
    rightClick(window(0.5f, 1));
    menu = menuFor(graph);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNumItems(), 3);
    chooseRow(menu, 0);
    EXPECT_EQ(chosen, std::vector<int>{0});
}

} // namespace
} // namespace zr::test
