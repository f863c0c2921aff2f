/*
 * Checks how a ZRPianoRoll turns its size, options and notes into what it shows and reports. The
 * geometry tests give a roll a rectangle, which lays out the regions and sets the first view, then
 * change fields or call methods and read the result back through the fields and the pixel
 * conversions. Some fields written directly need a call after them to take effect: clampView for
 * the scroll limits, optionsChanged for the layout. Channels, key labels, setters and change
 * reports need no layout, so those tests leave the rectangle out. The last test edits names in a
 * text field the roll opens.
 */
#include "widget_fixture.h"
#include "zr/text/zr_edit_field.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The piano roll's regions, first view, zoom, scroll, channels, key labels
// and markers, read back through its members and conversions.

namespace zr::test {
namespace {

using seq::Tick;
using Rect = qk::RectT<int>;

// Pixels per tick of a new roll: a sixteenth note is 24 pixels wide, so a quarter note takes 96.
constexpr double kDefaultZoom = 24.0 / double(seq::kSixteenthTicks);

seq::RollNote note(int key, Tick pos, Tick len = seq::kSixteenthTicks) {
    seq::RollNote n = seq::defaultRollNote();
    n.key = uint8_t(key);
    n.pos = pos;
    n.len = len;
    return n;
}

void loadNotes(ZRPianoRoll& roll, const std::vector<seq::RollNote>& notes) {
    roll.model->load(notes.data(), int(notes.size()), nullptr, 0);
}

TEST(PianoRollView, NewWidgetShowsKey72AtTheTopAtTheDefaultZoom) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    ASSERT_TRUE(roll.viewReady);
    EXPECT_DOUBLE_EQ(roll.pxPerTick, kDefaultZoom);
    EXPECT_EQ(roll.rowHeight, 14);
    // Rows run downwards from key 131, so key 72 is row 131 - 72 = 59 and the view starts 59 * 14
    // = 826 pixels down. The next two checks pin the row's edges: its last pixel is 13 below the
    // top, and 14 below the top is already key 71.
    EXPECT_EQ(roll.keyAtY(roll.gridRect.y), 72);
    EXPECT_EQ(roll.keyAtY(roll.gridRect.y - 1 + 14), 72);
    EXPECT_EQ(roll.keyAtY(roll.gridRect.y + 14), 71);
    EXPECT_EQ(roll.model, &roll.ownModel);
}

TEST(PianoRollView, FirstViewCentresTheKeyRangeOfTheNotes) {
    ZRPianoRoll roll;
    // The notes must be there before setRect, because the first valid size picks the view from
    // them.
    loadNotes(roll, {note(60, 0), note(67, seq::kQuarterNoteTicks)});
    roll.setRect(0, 0, 800, 600);
    // The middle of keys 60 and 67 is 63.5, which counts as 63 here. The grid is 600 - 75 - 96 =
    // 429 pixels high, so the point tested lies 214.5 pixels below its top.
    EXPECT_EQ(roll.keyAtY(roll.gridRect.y + roll.gridRect.h / 2.0), 63);
    // The view is set once: a later resize keeps it.
    const double before = roll.scrollY;
    roll.setRect(0, 0, 900, 650);
    EXPECT_EQ(roll.scrollY, before);
}

TEST(PianoRollView, RegionsStackUnderTheRuler) {
    struct Case {
        const char* what;
        int height;
        bool swap;
        int laneH, gridH;
    };
    // 70 pixels of toolbar, overview and ruler and a 5-pixel separator
    // above or below the lane; the grid keeps at least 40.
    const Case cases[] = {
        {"room for all", 600, false, 96, 600 - 75 - 96},
        {"the lane shrinks", 175, false, 60, 40},
        {"no room for a lane", 115, false, 0, 40},
        {"less than the minimum grid", 100, false, 0, 25},
        {"lane above the grid", 600, true, 96, 600 - 75 - 96},
    };
    // After the fixed 75 pixels the grid is served first, up to its minimum of 40, and the lane
    // gets at most 96 of the rest. Height 175 leaves 100, so 40 for the grid and 60 for the lane;
    // height 100 leaves 25, all of it for the grid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZRPianoRoll roll;
        // Set before setRect, since this loop makes no later call that would lay the regions out
        // again.
        roll.swapPanels = c.swap;
        roll.setRect(0, 0, 800, c.height);
        EXPECT_EQ(roll.laneRect.h, c.laneH);
        EXPECT_EQ(roll.gridRect.h, c.gridH);
        // The ruler starts right of the 64-pixel key column and stops short of the 14-pixel strip
        // at the right edge. It covers y 40 to 70, where the panels begin.
        EXPECT_EQ(roll.rulerRect, Rect(64, 40, 800 - 64 - 14, 30));
        EXPECT_EQ(roll.keysRect.y, roll.gridRect.y);
        if (c.swap) {
            // At height 600 the lane covers y 70 to 166, the separator 166 to 171 and the grid 171
            // to 600. Unswapped, the grid comes first, from 70 to 499, and the lane runs from 504
            // to 600.
            EXPECT_EQ(roll.laneRect.y, 70);
            EXPECT_EQ(roll.separatorRect.y, 70 + c.laneH);
            EXPECT_EQ(roll.gridRect.y, 70 + c.laneH + 5);
        } else {
            EXPECT_EQ(roll.gridRect.y, 70);
            EXPECT_EQ(roll.separatorRect.y, 70 + c.gridH);
            EXPECT_EQ(roll.laneRect.y, 70 + c.gridH + 5);
        }
    }
}

TEST(PianoRollView, ListKeyboardWidensTheKeysAndRegionsAreFoundByPoint) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    EXPECT_EQ(roll.keysRect.w, 64);
    // The style is a plain field; the key column and the grid's left edge move only when
    // optionsChanged lays the regions out again.
    roll.keyboardStyle = 4;
    roll.optionsChanged();
    EXPECT_EQ(roll.keysRect.w, 96);
    EXPECT_EQ(roll.gridRect.x, 96);
    roll.keyboardStyle = 1;
    roll.optionsChanged();
    EXPECT_EQ(roll.keysRect.w, 64);
    struct Case {
        int x, y;
        ZRPianoRoll::Region region;
    };
    // With the lane at its full 96 pixels the separator covers y 499 to 504, so 70 + 429 + 2 = 501
    // falls inside it. At x 10 a point is in the left column, at 790 in the right strip and at 900
    // outside the 800-pixel widget.
    const Case cases[] = {
        {5, 5, ZRPianoRoll::Toolbar},   {5, 30, ZRPianoRoll::ColorTab}, {100, 30, ZRPianoRoll::HScroll},
        {790, 30, ZRPianoRoll::VZoom},  {100, 50, ZRPianoRoll::Ruler},  {10, 100, ZRPianoRoll::Keys},
        {100, 100, ZRPianoRoll::Grid},  {790, 100, ZRPianoRoll::VScroll},
        {100, 70 + 429 + 2, ZRPianoRoll::Separator}, {10, 550, ZRPianoRoll::LaneHeader},
        {100, 550, ZRPianoRoll::Lane},  {790, 550, ZRPianoRoll::LaneZoom}, {900, 100, ZRPianoRoll::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roll.regionAt(c.x, c.y), c.region) << c.x << ", " << c.y;
    roll.ghostPanelVisible = 1;
    roll.optionsChanged();
    const Rect& g = roll.ghostPanelRect;
    EXPECT_EQ(roll.regionAt(g.x + 1, g.y + 1), ZRPianoRoll::GhostPanel) << "the ghost panel lies over the grid";
}

TEST(PianoRollView, ToolbarButtonsAreFoundByCommand) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    ASSERT_EQ(roll.toolbarItems.size(), 19u);
    // Six buttons, a gap of 8, then the Draw tool.
    EXPECT_EQ(roll.toolbarButtonRect(158), Rect(2 + 6 * 26 + 8, 0, 26, 26));
    // This button is placed from the right edge, 2 pixels in, so its x follows the widget's width:
    // 800 - 28 = 772.
    EXPECT_EQ(roll.toolbarButtonRect(179), Rect(800 - 26 - 2, 0, 26, 26));
    // A command without a button gives an empty rectangle, so callers can ask for one without
    // checking first.
    EXPECT_EQ(roll.toolbarButtonRect(0), Rect());
    EXPECT_EQ(roll.toolbarButtonRect(42), Rect());
}

TEST(PianoRollView, VerticalScrollStaysInsideTheRows) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    // Writing the field skips the limits, which are applied by clampView. The 132 rows are 1848
    // pixels high and the grid 429, so the largest scroll is 1419.
    roll.scrollY = 1e9;
    roll.clampView();
    EXPECT_EQ(roll.scrollY, 132.0 * roll.rowHeight - roll.gridRect.h);
    roll.scrollY = -50;
    roll.clampView();
    EXPECT_EQ(roll.scrollY, 0);
    // All rows fit: no scrolling at all.
    ZRPianoRoll tall;
    // The fixed parts and the lane take 171 pixels, which leaves a grid of 1977 for 1848 pixels of
    // rows. The largest scroll would then be negative and has to become 0.
    tall.setRect(0, 0, 800, 132 * 14 + 300);
    tall.scrollY = 300;
    tall.clampView();
    EXPECT_EQ(tall.scrollY, 0);
}

TEST(PianoRollView, HorizontalZoomKeepsTheTickUnderTheMouseAndStopsAtItsLimits) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    const double x = roll.gridRect.x + 300;
    // Starting a whole note in leaves room on the left, so the limit at tick 0 cannot disturb the
    // anchor.
    roll.scrollTick = double(seq::kWholeNoteTicks);
    const double under = roll.scrollTick + 300 / roll.pxPerTick;
    // The point 300 pixels in is 12.5 sixteenths from the left edge at 24 pixels each and 8.33 at
    // 36, so the view has to start about 4.17 sixteenths later to hold the tick in place.
    roll.zoomHorizontal(1.5, x);
    EXPECT_NEAR(roll.scrollTick + 300 / roll.pxPerTick, under, 1);
    roll.zoomHorizontal(1000, x);
    EXPECT_DOUBLE_EQ(roll.pxPerTick, 600.0 / double(seq::kSixteenthTicks));
    // The lower limit depends on the grid's width: zoomed out fully, the grid spans 4000 quarter
    // notes. The upper limit is a fixed 600 pixels for a sixteenth.
    roll.zoomHorizontal(1e-9, x);
    EXPECT_DOUBLE_EQ(roll.pxPerTick, roll.gridRect.w / (4000.0 * double(seq::kQuarterNoteTicks)));
    const double limit = roll.pxPerTick;
    roll.zoomHorizontal(0, x);
    roll.zoomHorizontal(-2, x);
    EXPECT_EQ(roll.pxPerTick, limit) << "non-positive factors are ignored";
}

TEST(PianoRollView, VerticalZoomAlwaysMovesAndKeepsTheRowUnderTheMouse) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    roll.rowHeight = 5;
    // 5 * 1.05 = 5.25 would round back to 5, and small wheel steps would never get away from the
    // smallest row.
    roll.zoomVertical(1.05, roll.gridRect.y);
    EXPECT_EQ(roll.rowHeight, 6) << "a factor too small to round still grows by one pixel";
    roll.zoomVertical(0.9, roll.gridRect.y);
    EXPECT_EQ(roll.rowHeight, 5);
    roll.zoomVertical(0.5, roll.gridRect.y);
    EXPECT_EQ(roll.rowHeight, 5) << "the smallest row";
    roll.rowHeight = 14;
    // With row 40 at the top, 100 pixels down is 660 / 14 = 47.1, so row 47 or key 84. At 28
    // pixels a row the same place is 1320 pixels down, and the scroll has to become 1220.
    roll.scrollY = 40 * 14;
    const double y = roll.gridRect.y + 100;
    const int key = roll.keyAtY(y);
    roll.zoomVertical(2, y);
    EXPECT_EQ(roll.rowHeight, 28);
    EXPECT_EQ(roll.keyAtY(y), key);
    // 28 * 4 = 112 stops at the largest row, 48.
    roll.zoomVertical(4, y);
    EXPECT_EQ(roll.rowHeight, 48);
}

TEST(PianoRollView, RangesQuickZoomsAndFit) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    const int g = roll.gridRect.w;
    roll.zoomToRange(seq::kWholeNoteTicks, 3 * seq::kWholeNoteTicks);
    EXPECT_DOUBLE_EQ(roll.pxPerTick, g / double(2 * seq::kWholeNoteTicks));
    EXPECT_EQ(roll.scrollTick, double(seq::kWholeNoteTicks));
    roll.zoomToRange(5, 5);
    EXPECT_EQ(roll.scrollTick, double(seq::kWholeNoteTicks)) << "an empty range is ignored";
    // The view ran from whole note 1 to 3, with its centre at 2. Four whole notes around that
    // centre start at 2 - 2 = 0.
    roll.doQuickZoom(2);
    EXPECT_DOUBLE_EQ(roll.pxPerTick, g / double(4 * seq::kWholeNoteTicks));
    EXPECT_EQ(roll.scrollTick, 0) << "the old centre stays in the middle, clamped at 0";
    loadNotes(roll, {note(40, 0), note(90, 7 * seq::kWholeNoteTicks)});
    roll.zoomToFit();
    EXPECT_DOUBLE_EQ(roll.pxPerTick, g / double(roll.model->lengthTicks()));
    EXPECT_EQ(roll.keyAtY(roll.gridRect.y + roll.gridRect.h / 2.0), 65);
    // This zoom shows the pattern from its start with one whole note of space after it.
    roll.doQuickZoom(4);
    EXPECT_EQ(roll.scrollTick, 0);
    EXPECT_DOUBLE_EQ(roll.pxPerTick, g / double(seq::kWholeNoteTicks + roll.model->lengthTicks()));
}

TEST(PianoRollView, TicksAndKeysFromPixels) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    roll.scrollTick = double(seq::kQuarterNoteTicks);
    EXPECT_EQ(roll.xToTick(roll.gridRect.x), seq::kQuarterNoteTicks);
    EXPECT_NEAR(double(roll.xToTick(roll.gridRect.x + 24)), double(seq::kQuarterNoteTicks + seq::kSixteenthTicks), 1);
    EXPECT_EQ(roll.xToTick(-1e6), 0) << "never before tick 0";
    // Points above or below the rows give the nearest key, 131 or 0, so the result can be used as
    // a key without a range check.
    EXPECT_EQ(roll.keyAtY(-1e6), 131);
    EXPECT_EQ(roll.keyAtY(1e6), 0);
    // Half a screen past the end of the pattern.
    loadNotes(roll, {note(60, 20 * seq::kWholeNoteTicks)});
    EXPECT_EQ(roll.contentTicks(), roll.model->lengthTicks() + roll.viewTicks() / 2);
}

TEST(PianoRollView, PlayheadPagesTheViewOnlyWhilePlaying) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    // At 24 pixels a sixteenth, 800 pixels hold fewer than 34 sixteenths, so this tick is far
    // outside the view. The extra quarter note tells a jump to the bar's start from a jump to the
    // playhead itself.
    const Tick far = 10 * seq::kWholeNoteTicks + seq::kQuarterNoteTicks;
    roll.setPlayheadTick(far);
    EXPECT_EQ(roll.playheadTick, far);
    EXPECT_EQ(roll.scrollTick, 0) << "stopped: the view stays";
    roll.playing = true;
    roll.setPlayheadTick(far + 1);
    EXPECT_EQ(roll.scrollTick, double(10 * seq::kWholeNoteTicks)) << "the start of the playhead's bar";
    // Playing alone does not move the view: with autoScroll at 0 even a playhead 20 bars further
    // on leaves it.
    roll.autoScroll = 0;
    roll.setPlayheadTick(30 * seq::kWholeNoteTicks);
    EXPECT_EQ(roll.scrollTick, double(10 * seq::kWholeNoteTicks));
}

TEST(PianoRollView, ScaleRoundTripRestoresTheRowHeight) {
    ZRPianoRoll roll;
    roll.setRect(0, 0, 800, 600);
    roll.rowHeight = 13;
    roll.rowHeightExact = 13;
    // Row 20 is at the top. Scaling the offset itself would give 260 * 1.5 = 390, which is 19.5
    // rows of 20 pixels, so the scroll has to follow the rounded row height.
    roll.scrollY = 20 * 13;
    const double zoom = roll.pxPerTick;
    roll.invokeUIScaleUpdate(1.5f, false);
    EXPECT_EQ(roll.rowHeight, 20) << "19.5 rounds up";
    EXPECT_EQ(roll.scrollY, 20.0 * 20) << "the same row stays at the top";
    EXPECT_DOUBLE_EQ(roll.pxPerTick, zoom * 1.5);
    // The argument is the scale itself and not a factor on the current one: 1.0 undoes the 1.5.
    roll.invokeUIScaleUpdate(1.0f, false);
    EXPECT_EQ(roll.rowHeight, 13);
    EXPECT_DOUBLE_EQ(roll.pxPerTick, zoom);
}

TEST(PianoRollView, KeyLabelsAreCreatedByTheFirstRealLabel) {
    ZRPianoRoll roll;
    // Key 200 is outside 0 to 131, and an empty or null label has nothing to store, so none of the
    // three calls creates the table.
    roll.setKeyLabel(200, "high");
    roll.setKeyLabel(5, "");
    roll.setKeyLabel(5, nullptr);
    EXPECT_TRUE(roll.keyLabels.empty());
    roll.setKeyLabel(5, "Kick drum with a very long name");
    ASSERT_EQ(roll.keyLabels.size(), 132u);
    EXPECT_STREQ(roll.keyLabel(5), "Kick drum with a very l") << "23 characters";
    EXPECT_STREQ(roll.keyLabel(6), "");
    EXPECT_STREQ(roll.keyLabel(132), "");
    // Once the table exists, null clears a label.
    roll.setKeyLabel(5, nullptr);
    EXPECT_STREQ(roll.keyLabel(5), "");
}

TEST(PianoRollView, ChannelsStepAndLocate) {
    ZRPianoRoll roll;
    std::vector<int> picked;
    roll.onChannelSelect = [&picked](int i) { picked.push_back(i); };
    ZRPianoRoll::Channel list[5];
    const uint8_t withNotes[5] = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i)
        list[i].hasNotes = withNotes[i];
    roll.setChannels(list, 5, 0);
    struct Case {
        int from, delta;
        bool withNotes;
        int to;
    };
    const Case cases[] = {
        {0, 1, true, 1}, {1, 1, true, 3}, {3, 1, true, 3}, {3, 1, false, 4}, {4, 1, false, 4}, {4, -1, true, 3},
        {1, -1, true, 1}, {0, -1, false, 0},
    };
    // Steps that ask for notes skip channels without them, and no step wraps: from 3 there is
    // nothing further up, so the channel stays and the callback is not called. Setting
    // currentChannel directly does not call it either.
    for (const Case& c : cases) {
        roll.currentChannel = c.from;
        picked.clear();
        roll.stepChannel(c.delta, c.withNotes);
        EXPECT_EQ(roll.currentChannel, c.to) << c.from << " by " << c.delta;
        EXPECT_EQ(picked.size(), c.to == c.from ? 0u : 1u);
    }
    roll.currentChannel = 2;
    picked.clear();
    roll.locateChannel();
    EXPECT_EQ(roll.currentChannel, 1) << "the first channel with notes";
    EXPECT_EQ(picked, std::vector<int>{1});
    roll.locateChannel();
    EXPECT_EQ(picked.size(), 1u) << "a channel with notes stays";
    // Channel 9 is refused without a callback although one is asked for; channel 4 is taken, and
    // false keeps the callback quiet.
    roll.setChannel(9, true);
    roll.setChannel(4, false);
    EXPECT_EQ(roll.currentChannel, 4);
    EXPECT_EQ(picked.size(), 1u);
}

TEST(PianoRollView, SettersIgnoreOutOfRangeValues) {
    ZRPianoRoll roll;
    roll.setTool(10);
    roll.setSnap(17);
    roll.setLaneTarget(7);
    roll.setLaneTarget(100);
    EXPECT_EQ(roll.tool, ZRPianoRoll::Draw);
    EXPECT_EQ(roll.snap, ZRPianoRoll::SnapLine);
    EXPECT_EQ(roll.laneTarget, 1);
    // Target 100 was refused above because the model had no lane of its own; after this one is
    // added it is accepted.
    roll.model->addLane(7, "Mod wheel", 0, false);
    roll.setLaneTarget(100);
    EXPECT_EQ(roll.laneTarget, 100);
    // The root wraps around the twelve notes, so -1 becomes 11, while a scale index beyond the
    // table becomes -1.
    roll.setScale(-1, 9999);
    EXPECT_EQ(roll.scaleRoot, 11);
    EXPECT_EQ(roll.scaleIndex, -1);
    roll.setChannels(nullptr, -3, 0);
    roll.setBackgroundWaveform(nullptr, -1, 100);
    EXPECT_TRUE(roll.channels.empty());
    EXPECT_TRUE(roll.waveform.empty());
    // Starts at 1 so that the 0 expected below shows toolScore writes the length even when it
    // returns no notes.
    Tick ticks = 1;
    EXPECT_TRUE(roll.toolScore(3, &ticks).empty());
    EXPECT_EQ(ticks, 0);
}

TEST(PianoRollView, ChangesReachTheOwnerOnceAndNotDuringAGesture) {
    ZRPianoRoll roll;
    int changes = 0;
    roll.onChange = [&changes] { ++changes; };
    roll.model->addNote(note(60, 0), false);
    roll.model->beginGesture("Move");
    roll.afterModelChange();
    EXPECT_EQ(changes, 0) << "an open gesture waits";
    roll.model->endGesture();
    // The first call reports the edit and clears the model's changed flag; the second finds the
    // flag clear and stays silent.
    roll.afterModelChange();
    roll.afterModelChange();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(roll.model->changed);
    seq::PianoRollModel outside;
    roll.setModel(&outside);
    EXPECT_EQ(roll.model, &outside);
    // Null returns the roll to its own model. This also matters for lifetime here, since outside
    // is destroyed before roll.
    roll.setModel(nullptr);
    EXPECT_EQ(roll.model, &roll.ownModel);
}

class PianoRollMarkers : public WidgetFixture {};

TEST_F(PianoRollMarkers, MarkerNamesAreEditedInPlace) {
    auto* roll = new ZRPianoRoll();
    roll->setRect(0, 0, 800, 600);
    roll->setScale(2, 1);
    // A key and scale marker takes its root and scale from the roll's current setting, 2 and 1.
    // The last argument decides whether the name is opened for editing at once.
    roll->addMarkerAt(seq::kWholeNoteTicks, seq::RollMarker::KeyScale, "Bridge", false);
    ASSERT_EQ(roll->model->markers.size(), 1u);
    EXPECT_EQ(roll->model->markers[0].root, 2);
    EXPECT_EQ(roll->model->markers[0].scale, 1);
    roll->addMarkerAt(2 * seq::kWholeNoteTicks, seq::RollMarker::Plain, "Intro", true);
    ASSERT_NE(roll->textEdit, nullptr);
    EXPECT_EQ(std::string(roll->textEdit->getText().data(), roll->textEdit->getText().size()), "Intro");
    // Two whole notes are 32 sixteenths or 768 pixels, and with the 64-pixel key column the field
    // starts near x 832. It stays at its marker even past the widget's right edge.
    EXPECT_EQ(roll->textEdit->getRect().x, roll->gridRect.x + int(2 * seq::kWholeNoteTicks * roll->pxPerTick));
    // Taken after the marker was added, so the check below counts the rename alone as one undo
    // step.
    const size_t undo = roll->model->undoStack.size();
    roll->textEdit->setText(qk::ImmutableString("Verse"));
    roll->commitTextEdit(true);
    EXPECT_EQ(roll->textEdit, nullptr);
    EXPECT_STREQ(roll->model->markers[1].name, "Verse");
    EXPECT_EQ(roll->model->undoStack.size(), undo + 1);
    // A marker deleted while its name was being edited is left alone.
    roll->startTextEdit(1, 1, {0, 0, 100, 20}, "Outro");
    // The open field remembers index 1, but only marker 0 is left afterwards. The commit has to
    // check the index again, or it would write past the end of the list.
    roll->model->removeMarker(1);
    roll->commitTextEdit(true);
    EXPECT_EQ(roll->model->markers.size(), 1u);
    EXPECT_STREQ(roll->model->markers[0].name, "Bridge");
    // Key labels through the same field; cancelling keeps the old text.
    roll->startTextEdit(2, 36, {0, 0, 100, 20}, "Kick");
    roll->commitTextEdit(true);
    roll->startTextEdit(2, 36, {0, 0, 100, 20}, "Snare");
    // False closes the field without storing its text.
    roll->commitTextEdit(false);
    EXPECT_STREQ(roll->keyLabel(36), "Kick");
    delete roll;
}

} // namespace
} // namespace zr::test
