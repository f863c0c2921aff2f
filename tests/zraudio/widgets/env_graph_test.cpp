/*
 * Checks the envelope graph from its curve maths up to its mouse gestures and context menu.
 * Gesture tests set values, ask the layout where a node or handle lies, press there and move. The
 * graph reports edits through callbacks that the fixture collects. The layout depends on the
 * current values, so it is computed afresh after each change.
 */
#include "gesture_fixture.h"
#include "zr/model/menu_item.h"
#include "zraudio/widgets/env_curve.h"
#include "zraudio/widgets/zr_env_graph.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zr::test {
namespace {

TEST(EnvCurve, CurveValuesBecomeBiases) {
    struct Case {
        float curve, bias;
    };
    // Curve 0 gives a small bias of about 0.097 rather than zero; the bias passes through zero
    // near -0.01.
    const Case cases[] = {{0, 0.0970f}, {1, 54.65f}, {-1, -54.65f}, {-0.01f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(curveToBias(c.curve), c.bias, 0.02f) << c.curve;
    // Bias 0 is a straight line, and the ends 0 and 1 stay fixed whatever the bias.
    EXPECT_FLOAT_EQ(biasedFraction(0.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(biasedFraction(0, 30), 0);
    EXPECT_FLOAT_EQ(biasedFraction(1, -30), 1);
    // A strong positive bias rises at once; a negative one waits.
    EXPECT_GT(biasedFraction(0.1f, 54.65f), 0.99f);
    EXPECT_LT(biasedFraction(0.9f, -54.65f), 0.01f);
}

TEST(EnvGraphRuler, StepsFollowTheWindowAndTheTempo) {
    ZREnvGraph graph;
    struct Case {
        bool tempo;
        float window, step;
    };
    // Without tempo the first three steps match a fifth of the window rounded up to 1, 2 or 5
    // times a power of ten: 245 / 5 = 49 becomes 50, and 40 / 5 = 8 becomes 10. Tempo steps differ
    // by powers of two: 62.5 * 32 = 2000. The window of 1e6 gets just 16000, more than sixty
    // steps, so the step does not keep growing with the window.
    const Case cases[] = {{false, 245, 50},     {false, 1000, 200},  {false, 40, 10}, {false, 0.001f, 0.001f},
                          {true, 245, 62.5f},   {true, 10000, 2000}, {true, 1e6f, 16000}};
    for (const Case& c : cases) {
        graph.tempoGrid = c.tempo;
        EXPECT_FLOAT_EQ(graph.rulerStep(c.window), c.step) << c.tempo << " " << c.window;
    }
}

class EnvGraphTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        // Plot: 288 x 178 at (6, 6): the padding less 12, and the 10 of the ruler.
        graph = place(new ZREnvGraph(), {0, 0, 300, 200});
        graph->onValueChange = [this](int i, float v) { values.emplace_back(i, v); };
        graph->onGesture = [this](int i, bool begin) { gestures.emplace_back(i, begin); };
        graph->onCurveChange = [this](int c, float v) { curves.emplace_back(c, v); };
    }
    // Rounds a layout point to the pixel that a press can hit.
    qk::Vec2T<int> at(ZREnvGraph::Point p) { return {int(std::lround(p.x)), int(std::lround(p.y))}; }
    // Must be called again after values change, since nodes move with them.
    ZREnvGraph::Layout current() { return graph->layout(graph->area()); }
    ZREnvGraph* graph = nullptr;
    std::vector<std::pair<int, float>> values;
    std::vector<std::pair<int, bool>> gestures;
    std::vector<std::pair<int, float>> curves;
};

TEST_F(EnvGraphTest, LayoutPlacesTheStagesAlongTheTimeWindow) {
    const qk::RectT<float> plot = graph->area();
    EXPECT_EQ(plot, (qk::RectT<float>{6, 6, 288, 178}));
    graph->setValues(10, 0, 20, 0.5f, 10);
    const ZREnvGraph::Layout l = current();
    // The times add up to 40 ms over 288 px, so 7.2 px per ms. The nodes follow from the left edge
    // at 6: 6 + 10 * 7.2 = 78, 6 + 30 * 7.2 = 222 and 6 + 40 * 7.2 = 294. Sustain 0.5 lies at 6 +
    // 178 / 2 = 95.
    EXPECT_FLOAT_EQ(l.pixelsPerMs, 7.2f);
    EXPECT_FLOAT_EQ(l.p1.x, 78);
    EXPECT_FLOAT_EQ(l.p3.x, 222);
    EXPECT_FLOAT_EQ(l.p3.y, 95);
    EXPECT_FLOAT_EQ(l.p5.x, 294);
    graph->setValues(0, 0, 0, 0.5f, 0);
    const ZREnvGraph::Layout zero = current();
    // The window never reaches zero here, so the scale from ms to pixels stays finite and all
    // nodes fall on the left edge.
    EXPECT_FLOAT_EQ(graph->timeWindow(0, 0, 0, 0), 0.001f);
    EXPECT_FLOAT_EQ(zero.p5.x, 6);
}

TEST_F(EnvGraphTest, DraggingTheAttackNodeRescalesALockedAxis) {
    graph->setValues(10, 0, 20, 0.5f, 10);
    press(at(current().p1));
    EXPECT_EQ(graph->dragNode, 0);
    moveTo({150, 40});
    // (150 - 6) / 7.2 ms, clamped by the attack range.
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back().second, 20, 1e-4);
    // Attack went from 10 to 20, so the window is now 50 ms and the scale drops from 7.2 to 5.76
    // during the drag.
    EXPECT_NEAR(current().pixelsPerMs, 288.0f / 50, 1e-4);
    // Automation is ignored while the user drags.
    graph->setValues(1, 0, 1, 0.1f, 1);
    EXPECT_FLOAT_EQ(graph->attack, 20);
    release({150, 40});
    EXPECT_EQ(gestures, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
    EXPECT_EQ(graph->dragNode, -1);
}

TEST_F(EnvGraphTest, SustainNodeEditsDecayAndLevel) {
    graph->setValues(10, 0, 20, 0.5f, 10);
    press(at(current().p3));
    moveTo({200, 50});
    release({200, 50});
    // One move reports two values, decay as index 1 and then sustain as index 2. The pointer is 50
    // - 6 = 44 px below the top, so the level is 1 - 44 / 178.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first, 1);
    EXPECT_EQ(values[1].first, 2);
    EXPECT_NEAR(values[1].second, 1 - 44 / 178.0f, 1e-4);
    // Both parameters get their own begin and end.
    EXPECT_EQ(gestures.size(), 4u);
}

TEST_F(EnvGraphTest, TheStartNodeWinsATie) {
    graph->setValues(0, 0, 200, 0.5f, 40);
    // With start level 1 and no attack time, the start node and the attack node share the top left
    // corner; the hit test must give 3, the start node, rather than 0.
    graph->setEndpoints(1, 0);
    const ZREnvGraph::Layout l = current();
    EXPECT_EQ(graph->nodeAt({l.p1.x, l.p1.y}), 3);
    // The plot ends at y = 184, so this point is below it and hits nothing.
    EXPECT_EQ(graph->nodeAt({150, 190}), -1);
}

TEST_F(EnvGraphTest, DecayHandleDragsDownwardsWhenThePointerRises) {
    float x = 0, y = 0;
    // Writes the handle's position into x and y.
    graph->curveHandlePos(current(), 1, x, y);
    press({int(std::lround(x)), int(std::lround(y))});
    EXPECT_EQ(graph->dragCurve, 1);
    moveTo({int(std::lround(x)), int(std::lround(y)) - 43});
    ASSERT_FALSE(curves.empty());
    // The whole plot height is worth 1.6 of curve, so 43 px up from curve 0 gives about -0.39.
    EXPECT_NEAR(curves.back().second, -1.6f * 43 / 178, 1e-4);
    graph->setCurves(0.5f, 0.5f, 0.5f);
    // Curves set from outside are ignored during the drag, just as values are.
    EXPECT_FLOAT_EQ(graph->attackCurve, 0);
    release({int(std::lround(x)), int(std::lround(y)) - 43});
    EXPECT_EQ(graph->dragCurve, -1);
}

TEST_F(EnvGraphTest, LockAndZoom) {
    const qk::RectT<float> lock = graph->lockRect();
    const qk::Vec2T<int> lockAt{int(lock.x + lock.w / 2), int(lock.y + lock.h / 2)};
    const qk::RectT<float> strip = graph->zoomRect();
    const qk::Vec2T<int> stripAt{int(strip.x + strip.w / 2), int(strip.y + strip.h / 2)};
    press(stripAt);
    moveTo({stripAt.x, stripAt.y - 50});
    release({stripAt.x, stripAt.y - 50});
    // The time axis starts locked, and the strip does nothing until it is unlocked.
    EXPECT_FLOAT_EQ(graph->zoom, 1);
    pause();
    press(lockAt);
    release(lockAt);
    EXPECT_FALSE(graph->timeLocked);
    pause();
    press(stripAt);
    // A third of the plot height doubles the zoom. Integer division makes it 59 px instead of
    // 59.33, hence the loose tolerance below.
    moveTo({stripAt.x, stripAt.y - 178 / 3});
    release({stripAt.x, stripAt.y - 178 / 3});
    EXPECT_NEAR(graph->zoom, 2, 0.05);
    pause();
    press(lockAt);
    release(lockAt);
    EXPECT_TRUE(graph->timeLocked);
    // Locking again drops the zoom back to 1.
    EXPECT_FLOAT_EQ(graph->zoom, 1);
}

TEST_F(EnvGraphTest, SettersClampAndCountLimits) {
    ZREnvGraph::Playhead heads[20];
    // Counts above the limit are cut to it, 20 to 16 here and 5 to 3 for the ghosts.
    graph->setPlayheads(heads, 20);
    EXPECT_EQ(graph->playheadCount, 16);
    ZREnvGraph::EnvShape shapes[5];
    graph->setGhostEnvelopes(shapes, 5);
    EXPECT_EQ(graph->ghostCount, 3);
    graph->setCurves(3, -3, 0.5f);
    EXPECT_FLOAT_EQ(graph->attackCurve, 1);
    EXPECT_FLOAT_EQ(graph->decayCurve, -1);
    graph->setValues(5, 0, 200, 1.5f, 40);
    EXPECT_FLOAT_EQ(graph->sustain, 1);
    graph->setBpm(0);
    // A tempo of zero is raised to 1.
    EXPECT_FLOAT_EQ(graph->bpm, 1);
}

TEST_F(EnvGraphTest, ContextMenuEntriesFollowTheirState) {
    graph->extraMenuLabel = qk::ImmutableString("Loop");
    bool looping = true;
    // The lambda holds a reference to the local, so the variable must outlive every use of the
    // menu.
    graph->extraMenuChecked = [&looping] { return looping; };
    WidgetEvent menu(EventType::ContextMenu);
    graph->invokeEvent(menu);
    ASSERT_NE(graph->contextMenuItems(), nullptr);
    // One entry is the tempo grid's own; the second exists because a label is set.
    EXPECT_EQ(graph->contextMenuItems()->getNumChildren(graph->contextMenuItems()->getRootIndex()), 2);
}

TEST_F(EnvGraphTest, ContextMenuOpensAtThePointerAndRunsItsEntries) {
    graph->extraMenuLabel = qk::ImmutableString("Loop");
    bool looping = true;
    graph->extraMenuChecked = [&looping] { return looping; };
    graph->extraMenuAction = [&looping] { looping = !looping; };
    rightClick({120, 80});
    ZRMenuWindow* menu = menuFor(graph);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNumItems(), 2);
    EXPECT_NEAR(menu->getRect().y, 80, 12);
    chooseRow(menu, 0);
    EXPECT_EQ(menuFor(graph), nullptr);
    EXPECT_TRUE(graph->tempoGrid);
    rightClick({120, 80});
    // Choosing a row closed the first menu, so the pointer has to be fetched again.
    menu = menuFor(graph);
    ASSERT_NE(menu, nullptr);
    chooseRow(menu, 1);
    EXPECT_FALSE(looping);
    // The extra entry runs its own action and leaves the grid as row 0 set it.
    EXPECT_TRUE(graph->tempoGrid);
}

} // namespace
} // namespace zr::test
