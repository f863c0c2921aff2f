/*
 * Feeds mouse presses, moves and releases into a wavetable view in sample mode and checks what it
 * reports. The fixture hooks the view's callbacks so that each one appends a line of text to a
 * shared list, and a test compares the whole list, which fixes the order of the calls as well as
 * their values. Hit tests are asked directly, while panning and zooming are read back from the
 * view's start and end. SetUp gives every test a new view with the play window at 0.25 to 0.75.
 */
#include "widget_input_fixture.h"
#include "zraudio/widgets/zr_wavetable_view.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The sample picture's pointer input. The view's content is 200 x 100
// pixels from (6, 6): a position p along the view lies at x = 6 + 200 p.

namespace zr::test {
namespace {

constexpr ModifierKeys kAltKey = 4;

class WavetableSampleInput : public WidgetInputFixture {
protected:
    // The base SetUp has to run first, because add() puts the view on the pad made there. A size
    // of 212 x 112 leaves 200 x 100 of content inside a border of 6.
    void SetUp() override {
        WidgetInputFixture::SetUp();
        view = add<ZRWavetableView>({0, 0, 212, 112});
        view->sampleMode = true;
        // The view is given a bare pointer into the fixture's vector, so samples must not be
        // resized while a test runs.
        view->sampleData = samples.data();
        view->sampleFrames = int(samples.size());
        view->setSampleWindow(0.25f, 0.75f);
        view->onMarkerGesture = [this](int m, bool begin) {
            note("marker " + std::to_string(m) + (begin ? " begin" : " end"));
        };
        view->onWindowChange = [this](int m, float v) {
            note("window " + std::to_string(m) + " " + fixed(v));
        };
        view->onThresholdGesture = [this](bool begin) { note(begin ? "threshold begin" : "threshold end"); };
        view->onThresholdChange = [this](float v) { note("threshold " + fixed(v)); };
    }
    // Adding 0.5 before the cast rounds to the nearest pixel for positions from 0 up: 0.265 gives
    // 6 + 53 = 59.
    static int xAt(float p) { return int(6 + 200 * p + 0.5f); }
    // Three decimals hide float rounding, so positions can be compared as text.
    static std::string fixed(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", double(v));
        return text;
    }
    void note(const std::string& line) { heard.push_back(line); }
    // With a length of 1000 the slices lie at 0, 0.1, 0.5 and 0.9. The array is constant, so a
    // reported move or removal does not change where the next press finds a slice.
    void useSlices() {
        view->slices = kSlices;
        view->sliceCount = 4;
        view->sliceLength = 1000;
        view->onSliceMove = [this](int s, float p) { note("slice " + std::to_string(s) + " " + fixed(p)); };
        view->onSliceAdd = [this](float p) { note("add " + fixed(p)); };
        view->onSliceRemove = [this](int s) { note("remove " + std::to_string(s)); };
    }

    static constexpr int kSlices[4] = {0, 100, 500, 900};
    std::vector<float> samples = std::vector<float>(1000, 0.5f);
    ZRWavetableView* view = nullptr;
    std::vector<std::string> heard;
};

// The markers stand at x = 56 and 62 and reach 7 px, also above and below the content. Where both
// are in reach the nearer one wins: x = 62 gives the end marker although the start is only 6 px
// off. At x = 59 both are 3 px away and the start is taken.
TEST_F(WavetableSampleInput, MarkerHitsPreferTheStartWithinReach) {
    view->setSampleWindow(0.25f, 0.28f); // markers 6 px apart
    struct Case {
        int x, y, marker;
    } cases[] = {
        {xAt(0.25f), 50, 0},       {xAt(0.25f) - 7, 50, 0}, {xAt(0.25f) - 8, 50, -1},
        {xAt(0.28f), 50, 1},       {xAt(0.265f), 50, 0},    {xAt(0.28f) + 7, 50, 1},
        {xAt(0.25f), 6 - 7, 0},    {xAt(0.25f), 6 - 8, -1}, {xAt(0.25f), 106 + 7, 0},
        {xAt(0.25f), 106 + 8, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->markerAt({c.x, c.y}), c.marker) << c.x << "," << c.y;
}

// Each marker stops 0.01 short of the other. The end marker stops at 0.260, not at 0.750, because
// the view only reports a new position: nobody stores the 0.740 here, so the start is still at
// 0.25 for the second drag.
TEST_F(WavetableSampleInput, MarkerDragsStayApartAndSnap) {
    press(xAt(0.25f), 50);
    move(xAt(0.9f), 50);
    release(xAt(0.9f), 50);
    press(xAt(0.75f), 50);
    move(xAt(0.1f), 50);
    release(xAt(0.1f), 50);
    EXPECT_EQ(heard, (std::vector<std::string>{"marker 0 begin", "window 0 0.740", "marker 0 end",
                                               "marker 1 begin", "window 1 0.260", "marker 1 end"}));
    // A snap inside 0..1 replaces the position; one outside is ignored.
    float snapTo = 0.5f;
    // The snap function reads snapTo by reference, so the test can change its answer in the middle
    // of a drag. The first move asks for 0.3 and gets 0.500, the second is answered with 2 and
    // keeps its own 0.350.
    view->snapMarker = [&](int, float) { return snapTo; };
    heard.clear();
    press(xAt(0.25f), 50);
    move(xAt(0.3f), 50);
    snapTo = 2;
    move(xAt(0.35f), 50);
    release(xAt(0.35f), 50);
    EXPECT_EQ(heard, (std::vector<std::string>{"marker 0 begin", "window 0 0.500", "window 0 0.350",
                                               "marker 0 end"}));
}

TEST_F(WavetableSampleInput, LockedMarkersLetThePressPan) {
    view->markersLocked = true;
    view->setSampleView(0.25f, 0.75f);
    // The start marker now sits at the content's left edge.
    ASSERT_EQ(view->markerAt({6, 50}), 0);
    press(6, 50);
    move(26, 50);
    release(26, 50);
    EXPECT_TRUE(heard.empty());
    EXPECT_NEAR(view->viewStart, 0.2f, 1e-4f);
}

TEST_F(WavetableSampleInput, SlicesMoveAndAltPressesAddOrRemove) {
    useSlices();
    // Slice 0 is never hit; the nearest within six units wins.
    EXPECT_EQ(view->sliceAt({xAt(0.0f), 50}), -1);
    EXPECT_EQ(view->sliceAt({xAt(0.1f) + 6, 50}), 1);
    EXPECT_EQ(view->sliceAt({xAt(0.1f) + 7, 50}), -1);
    EXPECT_EQ(view->sliceAt({xAt(0.5f) - 2, 50}), 2);
    press(xAt(0.5f), 50);
    move(xAt(0.6f), 50);
    release(xAt(0.6f), 50);
    // With Alt held, a press on a slice removes it and a press on an empty place adds one there.
    // Both act without any movement.
    press(xAt(0.9f), 50, MouseButton::Left, kAltKey);
    release(xAt(0.9f), 50, MouseButton::Left, kAltKey);
    press(xAt(0.7f), 50, MouseButton::Left, kAltKey);
    release(xAt(0.7f), 50, MouseButton::Left, kAltKey);
    EXPECT_EQ(heard, (std::vector<std::string>{"slice 2 0.600", "remove 3", "add 0.700"}));
    // Slices take the press before the window's markers do.
    view->setSampleWindow(0.1f, 0.75f);
    // Slice 1 and the start marker now share x = 26. Had the marker taken the press, "marker 0
    // begin" would be in the list; a slice that is pressed but not moved reports nothing.
    heard.clear();
    press(xAt(0.1f), 50);
    release(xAt(0.1f), 50);
    EXPECT_TRUE(heard.empty());
}

TEST_F(WavetableSampleInput, ThresholdLineDragsFromTheBottom) {
    view->threshold = 0.5f; // the line at y = 56
    EXPECT_TRUE(view->thresholdAt({100, 60}));
    EXPECT_FALSE(view->thresholdAt({100, 61}));
    // The press lands 3 px above the line, yet the value follows the pointer itself and not the
    // grab offset: y = 81 gives (106 - 81) / 100 = 0.25. Below the content it stops at 0.
    press(100, 53);
    move(100, 81);
    move(100, 150);
    release(100, 150);
    EXPECT_EQ(heard, (std::vector<std::string>{"threshold begin", "threshold 0.250", "threshold 0.000",
                                               "threshold end"}));
}

TEST_F(WavetableSampleInput, DraggingPansSidewaysAndZoomsUpAndDown) {
    struct Case {
        int dx, dy;
        float start, end;
    } cases[] = {
        {50, 0, 0.125f, 0.625f},  // a quarter of the width right shows earlier audio
        {-50, 0, 0.375f, 0.875f}, // and left later
        {0, 50, 0.0f, 1.0f},      // down by half the height doubles the span
        {0, -50, 0.375f, 0.625f}, // up halves it about the pressed point
        {-400, 0, 0.5f, 1.0f},    // never past the end
    };
    for (const Case& c : cases) {
        view->setSampleView(0.25f, 0.75f);
        // The press at the middle stays clear of the window's markers, which this view puts at the
        // content's two edges. The last case would shift by a whole unit; the view stops at the
        // end and keeps its span of 0.5.
        press(xAt(0.5f), 56);
        move(xAt(0.5f) + c.dx, 56 + c.dy);
        release(xAt(0.5f) + c.dx, 56 + c.dy);
        EXPECT_NEAR(view->viewStart, c.start, 1e-4f) << c.dx << "," << c.dy;
        EXPECT_NEAR(view->viewEnd, c.end, 1e-4f) << c.dx << "," << c.dy;
    }
    // A locked view or no audio leaves the press alone.
    view->setSampleViewLocked(true);
    press(xAt(0.5f), 56);
    move(xAt(0.5f) + 50, 56);
    release(xAt(0.5f) + 50, 56);
    // Locking shows the whole sample again, although the last case left the view at 0.5 to 1.
    EXPECT_EQ(view->viewStart, 0.0f);
    EXPECT_EQ(view->viewEnd, 1.0f);
}

} // namespace
} // namespace zr::test
