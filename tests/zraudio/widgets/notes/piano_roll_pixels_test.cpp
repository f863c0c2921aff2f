/*
 * Renders the roll and compares single pixels with expected colours. The fixture fixes the roll's
 * size and gives it a sheet of plainly different colours; a test then changes the model, an option
 * or the gesture state, renders, and probes points that lie on one drawn part. The probes follow
 * from the grid's corner at 64, 70, rows of 14 pixels and 96 pixels a quarter note, so a change to
 * the layout or default zoom moves them. Options and gesture fields written after a first render
 * are followed by optionsChanged or invalidate before the next.
 */
#include "notes_pixel_fixture.h"
#include "zraudio/seq/roll_scales.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <gtest/gtest.h>

#include <string>

// The piano roll drawn by the GL renderer, checked at named points. At
// 400 x 300 the grid spans x 64..385 and y 70..198; at the first view key
// 72 fills rows 70..83, key 71 84..97 and key 70 98..111, and a quarter
// note is 96 pixels wide. Vertical grid lines fall every 12 pixels from
// x 64, so the checked points keep off them.

namespace zr::test {
namespace {

using seq::Tick;
constexpr Tick kQ = seq::kQuarterNoteTicks;

// These repeat the values in kSheet, so a colour has to be changed in both places.
constexpr qk::Color kBack(0x20, 0x20, 0x20), kGrid(0xff, 0xff, 0xff), kNote0(0x40, 0xc0, 0x40),
    kSelected(0xe0, 0x40, 0x40), kGhost(0x80, 0x80, 0x80), kAccent(0xff, 0x80, 0x00), kBlackRow(0x10, 0x10, 0x10),
    kScaleRow(0x30, 0x30, 0x50), kRootRow(0x50, 0x30, 0x30), kWhiteKey(0xe0, 0xe0, 0xe0), kBlackKey(0x08, 0x08, 0x08);

const char* kSheet = ":root { --zr-pianoroll-bg: #202020; --zr-pianoroll-grid: #ffffff;"
                     " --zr-pianoroll-note-0: #40c040; --zr-pianoroll-note-selected: #e04040;"
                     " --zr-pianoroll-ghost: #808080; --zr-pianoroll-accent: #ff8000;"
                     " --zr-pianoroll-row-black: #101010; --zr-pianoroll-row-scale: #303050;"
                     " --zr-pianoroll-row-root: #503030; --zr-pianoroll-key-white: #e0e0e0;"
                     " --zr-pianoroll-key-black: #080808 }";

class PianoRollPixels : public NotesPixelFixture {
protected:
    static constexpr int kW = 400, kH = 300;

    void SetUp() override {
        WidgetRenderFixture::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that call, so it is
        // checked here before root and the viewport are used.
        if (IsSkipped() || HasFatalFailure()) return;
        root->setRect(0, 0, kW, kH);
        viewport().size = viewport().framebufferSize = {kW, kH};
        useSheet(kSheet);
        roll = add<ZRPianoRoll>({0, 0, kW, kH});
        // Square corners let a note fill its whole rectangle, and without highlights the rows keep
        // the plain background the tests compare with.
        roll->roundedNotes = 0;
        roll->noteGridHighlights = 0;
    }
    seq::RollNote note(int key, Tick pos, Tick len) {
        seq::RollNote n = seq::defaultRollNote();
        n.key = uint8_t(key);
        n.pos = pos;
        n.len = len;
        n.vel = 128;
        return n;
    }

    ZRPianoRoll* roll = nullptr;
};

TEST_F(PianoRollPixels, NotesSelectionAndGhostNotes) {
    // The first note covers x 64..159 in the row of key 72, the second x 160..255 in the row of
    // key 71. So x 140 is inside the first and left of the second.
    const seq::RollNote notes[] = {note(72, 0, kQ), note(71, kQ, kQ)};
    roll->model->load(notes, 2, nullptr, 0);
    roll->model->setSelected(1, true);
    const seq::RollNote ghost = note(70, 0, kQ);
    roll->model->addGhost("bass", &ghost, 1, 1, false);
    render();
    ASSERT_EQ(roll->gridRect, qk::RectT<int>(64, 70, 322, 129));
    EXPECT_TRUE(near(140, 77, kNote0)) << "a note at full velocity in its colour";
    // The outline is black at alpha 0x70 over the background, not over the note's colour: 32 * (1
    // - 112 / 255) is about 18 a channel.
    EXPECT_TRUE(near(140, 70, over(kBack, qk::Color(0, 0, 0), 0x70))) << "its outline";
    EXPECT_TRUE(near(230, 91, kSelected)) << "a selected note";
    EXPECT_TRUE(near(140, 91, kBack)) << "beside it, the grid";
    EXPECT_TRUE(near(140, 104, kGhost)) << "a ghost note";
    EXPECT_TRUE(near(300, 77, kBack));
    // The ghost stays in the model; only its drawing is switched off.
    roll->showGhosts = 0;
    roll->optionsChanged();
    render();
    EXPECT_TRUE(near(140, 104, kBack)) << "ghost channels hidden";
}

TEST_F(PianoRollPixels, RowAndBeatLines) {
    render();
    // All three mix the same two colours and differ in the weight alone; lines under C rows share
    // the weight of beat lines.
    const qk::Color minor = mixColor(kBack, kGrid, 0.44), major = mixColor(kBack, kGrid, 0.22),
                    bar = mixColor(kBack, kGrid, 0.1);
    // A row's line is the last of its 14 pixel rows: 70 + 13 is 83 and 84 + 13 is 97. x 301 lies
    // between the vertical lines at 292 and 304.
    EXPECT_TRUE(near(301, 83, major)) << "under a C row";
    EXPECT_TRUE(near(301, 97, minor)) << "under other rows";
    EXPECT_TRUE(near(64 + 12, 150, minor)) << "a 32nd line";
    EXPECT_TRUE(near(64 + 96, 150, major)) << "a beat line";
    EXPECT_TRUE(near(64, 150, bar)) << "the bar line";
    EXPECT_TRUE(near(64 + 6, 150, kBack));
}

TEST_F(PianoRollPixels, KeyMarkerShadesTheRowsFromItsTickOn) {
    int major = -1;
    // Looked up by name, so the test does not depend on the scale's place in the table.
    for (int i = 0; i < seq::numRollScales(); ++i)
        if (std::string(seq::rollScale(i).name) == "Major (Ionian)") major = i;
    ASSERT_GE(major, 0);
    seq::RollMarker m;
    m.kind = seq::RollMarker::KeyScale;
    m.pos = 2 * kQ;
    m.scale = int16_t(major);
    roll->model->addMarker(m);
    render();
    struct Case {
        int y;
        qk::Color before, after;
    };
    // Without a scale (and highlights off) no row is shaded; from the
    // marker on C is the root, B in the scale, A# outside it.
    const Case cases[] = {{77, kBack, kRootRow}, {91, kBack, kScaleRow}, {104, kBack, kBlackRow}};
    // Two quarters are 192 pixels, which puts the marker at x 256; the probes at 214 and 294 lie
    // on either side of it.
    for (const Case& c : cases) {
        EXPECT_TRUE(near(64 + 150, c.y, c.before)) << "before the marker, row at " << c.y;
        EXPECT_TRUE(near(64 + 230, c.y, c.after)) << "after the marker, row at " << c.y;
    }
    // With the marker gone, highlights follow the keyboard and no scale: the A# row turns dark,
    // while B goes back to the plain background instead of the scale colour.
    roll->model->removeMarker(0);
    roll->noteGridHighlights = 1;
    roll->optionsChanged();
    render();
    EXPECT_TRUE(near(64 + 230, 104, kBlackRow)) << "highlights shade the black keys' rows";
    EXPECT_TRUE(near(64 + 230, 91, kBack));
}

TEST_F(PianoRollPixels, KeyboardKeys) {
    render();
    EXPECT_TRUE(near(5, 91, kWhiteKey)) << "B";
    EXPECT_TRUE(near(5, 104, kBlackKey)) << "A#";
    EXPECT_TRUE(near(50, 104, kWhiteKey)) << "right of the black key";
    // Set directly in the gesture state, without a pointer press, hence the explicit invalidate.
    roll->gesture.previewKey = 71;
    roll->invalidate();
    render();
    EXPECT_TRUE(near(5, 91, over(kWhiteKey, kAccent, 0x90))) << "a sounding key";
}

TEST_F(PianoRollPixels, PlayheadTimeSelectionAndMarquee) {
    roll->setPlayheadTick(2 * kQ);
    // The middle is 144 pixels into the grid and an eighth of a quarter is 12, so the selection
    // spans 132..156. The probe at 141 is inside it and off the grid lines at 132 and 144.
    roll->model->setTimeSelection(3 * kQ / 2 - kQ / 8, 3 * kQ / 2 + kQ / 8);
    roll->gesture.drag = PianoRollDrag::Marquee;
    roll->gesture.downTick = 0;
    // Rows count down from key 131, so row 59 is key 72 at the top of the view and row 64 starts
    // at y 140. The drag ends 48 pixels right and 30 below that corner: a probe 15 down is inside
    // the marquee, one 40 down is outside.
    roll->gesture.downRow = 59 + 5;
    roll->gesture.dragPos = {64 + 48, 70 + 5 * 14 + 30};
    render();
    EXPECT_TRUE(near(64 + 192, 150, kAccent)) << "the playhead line";
    EXPECT_TRUE(near(64 + 192, 70 - 5, kAccent)) << "the playhead mark in the ruler";
    EXPECT_TRUE(near(64 + 141, 150, over(kBack, kAccent, 0x38))) << "the time selection";
    EXPECT_TRUE(near(64 + 20, 70 + 5 * 14 + 15, over(kBack, kAccent, 0x28))) << "inside the marquee";
    EXPECT_TRUE(near(64 + 20, 70 + 5 * 14 + 40, kBack)) << "below it";
}

TEST_F(PianoRollPixels, TheToolPanelOverTheGrid) {
    roll->openPanel(7);
    render();
    ZRPianoRollPanel* panel = roll->panel;
    ASSERT_NE(panel, nullptr);
    const qk::RectT<int> r = panel->getRect();
    EXPECT_EQ(r.x, roll->gridRect.x + roll->gridRect.w - 24 - r.w) << "at the grid's top right";
    EXPECT_EQ(r.y, roll->gridRect.y + 16);
    // The sheet sets no panel, toolbar or scroll colours, so the expected ones are read from the
    // roll's style. If two of them were equal, a probe could pass on the wrong part.
    const PianoRollStyle& s = roll->style;
    ASSERT_FALSE(s.panelAccent == s.panelBackground || s.panelBackground == s.scrollBackground ||
                 s.toolbarBackground == s.panelBackground)
        << "the checks tell the parts apart";
    // Button and field rectangles are local to the panel, while the probes need the roll's
    // coordinates.
    auto at = [&r](int x, int y) { return qk::Vec2T<int>{r.x + x, r.y + y}; };
    const qk::RectT<int> accept = panel->buttonRect(1), reset = panel->buttonRect(0);
    // Kind 7 opens with field 0 on and field 1 off, so both toggle states show without a click.
    const qk::RectT<int> on = panel->fieldRect(0), off = panel->fieldRect(1);
    const qk::Vec2T<int> title = at(r.w / 2, 3), acceptEdge = at(accept.x + 3, accept.y + 3),
                         resetEdge = at(reset.x + 3, reset.y + 3),
                         onBox = at(on.x + on.w - 8, on.y + on.h / 2),
                         offBox = at(off.x + off.w - 8, off.y + off.h / 2), body = at(r.w / 2, r.h / 2 + 4);
    expectPixels({{title.x, title.y, s.toolbarBackground, "the title bar"},
                  {acceptEdge.x, acceptEdge.y, s.panelAccent, "Accept"},
                  {resetEdge.x, resetEdge.y, s.scrollBackground, "Reset"},
                  {onBox.x, onBox.y, s.panelAccent, "a toggle that is on"},
                  {offBox.x, offBox.y, s.panelBackground, "a toggle that is off"},
                  {body.x, body.y, s.panelBackground, "the panel's body"}});
}

} // namespace
} // namespace zr::test
