/*
 * Drives MidiEditModel directly: clips are loaded from MidiNote and MidiExpr records, edited, and
 * compared through the model's open fields. Loading sorts the notes but numbers them in record
 * order, so an index and an id can name different notes. Drags run between beginGesture and
 * endGesture: each drag call starts again from the notes held in base, and the whole gesture is
 * one undo step.
 */
#include "zraudio/seq/midi_edit_model.h"

#include "midi_test_notes.h"

#include <gtest/gtest.h>

#include <limits>

namespace zr::seq {
namespace {

using test::loadSpans;
using test::Span;
using test::spansOf;

TEST(MidiEditModel, LoadLimitsRenumbersAndAttachesPoints) {
    MidiEditModel m;
    // Both arrays are longer than what load takes: 1,024 of the 2,000 notes, and three points per
    // kept note.
    std::vector<MidiNote> records(2000, MidiNote{10, 5, 64, 90, 50, 3, 1, -7, 2});
    records[0] = {10, 5, 60, 0, 0, 0, 0, 0, 0};
    std::vector<MidiExpr> exprs(4000, MidiExpr{3, 0.5f, 1, 2, 0});
    exprs[0] = {7, 1.f, 0, 0, 0};
    // Kept notes have the indexes 0 to 1023, so a point for note 1024 has no owner and is skipped.
    exprs[1] = {0, 0.f, 1024, 0, 0};
    // State left from earlier work: the undo steps and the changed flag end with the old notes,
    // while the clipboard outlives a load.
    m.clipboard.resize(1);
    m.undoStack.resize(2);
    m.changed = true;
    m.load(records.data(), int(records.size()), 0, exprs.data(), int(exprs.size()));
    ASSERT_EQ(m.notes.size(), 1024u);
    EXPECT_EQ(m.lengthTicks, MidiEditModel::kDefaultLength);
    EXPECT_EQ(m.notes[0].key, 60);
    EXPECT_EQ(m.notes[0].vel, 0);
    EXPECT_EQ(m.notes[0].id, 1u);
    EXPECT_EQ(m.notes[0].expr, (std::vector<ExprPt>{{7, 1.f, 0}}));
    // 3,072 records are read: one for note 0, one skipped, the rest on note 1.
    EXPECT_EQ(m.notes[1].expr.size(), 3070u);
    EXPECT_EQ(m.notes[1].velRange, -7);
    EXPECT_TRUE(m.undoStack.empty());
    EXPECT_EQ(m.clipboard.size(), 1u);
    EXPECT_FALSE(m.changed);

    m.load(records.data(), 1, 77, exprs.data(), 3);
    // Ids run on across loads. The first load used 1 to 1024, so an id held from it can't match a
    // note of the second.
    EXPECT_EQ(m.notes[0].id, 1025u);
    EXPECT_EQ(m.lengthTicks, 77);
    // A null array counts as empty whatever count comes with it.
    m.load(nullptr, 5, -1, exprs.data(), 3);
    EXPECT_TRUE(m.notes.empty());
}

// Stored records are not trusted: a start before 0, a length below 1 or an
// end past the last tick is pulled in, so that ends and the edits that add
// spans to positions stay far from overflow.
TEST(MidiEditModel, LoadKeepsNotesInsideTheTickRange) {
    constexpr long long kMax = MidiEditModel::kMaxTick;
    constexpr long long kTop = std::numeric_limits<long long>::max();
    constexpr long long kBottom = std::numeric_limits<long long>::min();
    struct Case {
        long long pos, len;
        long long wantPos, wantLen;
    };
    // The start is limited first, then the length to the room that is left. A start of kTop
    // becomes kMax - 1, the last one with space for a single tick, and {5, kTop} ends exactly at
    // kMax with the length kMax - 5.
    const Case cases[] = {
        {10, 20, 10, 20},
        {-5, 20, 0, 20},
        {kBottom, kBottom, 0, 1},
        {100, 0, 100, 1},
        {100, -7, 100, 1},
        {kTop, kTop, kMax - 1, 1},
        {kMax - 10, kTop, kMax - 10, 10},
        {5, kTop, 5, kMax - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << " " << c.len);
        MidiEditModel m;
        const MidiNote record{c.pos, c.len, 60, 100, 100, 0, 0, 0, 0};
        // Point positions are relative to the note and may be negative, so they are limited on
        // both sides, to -kMax and kMax.
        const MidiExpr points[] = {{kTop, 1.f, 0, 0, 0}, {kBottom, 2.f, 0, 1, 0}};
        m.load(&record, 1, kTop, points, 2);
        ASSERT_EQ(m.notes.size(), 1u);
        EXPECT_EQ(m.notes[0].pos, c.wantPos);
        EXPECT_EQ(m.notes[0].len, c.wantLen);
        EXPECT_LE(m.notes[0].end(), kMax);
        EXPECT_EQ(m.lengthTicks, kMax);
        EXPECT_EQ(m.notes[0].expr, (std::vector<ExprPt>{{kMax, 1.f, 0}, {-kMax, 2.f, 1}}));
        // Edits that add ends, spans and offsets to positions.
        long long start = 0, end = 0;
        EXPECT_TRUE(m.selectionSpan(start, end));
        EXPECT_EQ(m.hitTest(60, c.wantPos), 0);
        m.addExprPoint(m.notes[0].id, 0, kMax, 3.f, kMax);
        m.selectAll();
        m.duplicateSelected();
        m.duplicateLoop();
        m.moveSelected(0, kMax);
        m.resizeSelected(kMax, false);
        for (const EditNote& n : m.notes) {
            EXPECT_GE(n.pos, 0);
            EXPECT_GE(n.len, 1);
        }
    }
}

TEST(MidiEditModel, SaveWritesNotesAndPointsInOrder) {
    MidiEditModel m;
    const MidiNote records[] = {{50, 5, 64, 1, 2, 3, 0, 4, 5}, {0, 5, 60, 9, 9, 9, 1, -1, 0}};
    // The third field is an index into the records as passed in. Record 0 starts at 50 and sorts
    // to index 1, so its two points are saved last and under note 1.
    const MidiExpr exprs[] = {{1, 0.25f, 0, 1, 0}, {2, 0.5f, 0, 2, 0}, {3, 0.75f, 1, 0, 0}};
    m.load(records, 2, 100, exprs, 3);
    MidiNote out[2];
    ASSERT_EQ(m.save(out, 5), 2);
    EXPECT_EQ(out[0].key, 60);
    EXPECT_EQ(out[1].velRange, 4);
    // The return value is the number written, limited by both the capacity and the notes there
    // are.
    EXPECT_EQ(m.save(out, 1), 1);
    EXPECT_EQ(m.save(nullptr, 1), 0);
    MidiExpr points[3];
    ASSERT_EQ(m.saveExpr(points, 3), 3);
    EXPECT_EQ(points[0].note, 0);
    EXPECT_EQ(points[0].value, 0.75f);
    EXPECT_EQ(points[2].note, 1);
    EXPECT_EQ(points[2].kind, 2);
    ASSERT_EQ(m.saveExpr(points, 2), 2);
    EXPECT_EQ(points[1].pos, 1);
    EXPECT_EQ(m.saveExpr(points, 0), 0);
}

TEST(MidiEditModel, OrderAndQueries) {
    MidiEditModel m;
    // Notes sort by start, then key, and equal ones keep their record order: the two at 0 on key
    // 60 stay 100 long before 50 long.
    loadSpans(m, {{0, 100, 64}, {0, 100, 60}, {0, 50, 60}, {50, 100, 60}});
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{0, 100, 60}, {0, 50, 60}, {0, 100, 64}, {50, 100, 60}}));
    // Tick 60 on key 60 lies in notes 0 and 3, tick 10 in notes 0 and 1. The later index wins,
    // which is the note with the later start if the starts differ.
    EXPECT_EQ(m.hitTest(60, 60), 3);
    EXPECT_EQ(m.hitTest(60, 10), 1);
    EXPECT_EQ(m.hitTest(61, 10), -1);
    // -1 is the start edge, 1 the end edge and 0 neither. A tick outside the note still counts for
    // the nearer edge.
    EXPECT_EQ(m.edgeHit(0, -50, 10), -1);
    EXPECT_EQ(m.edgeHit(0, 95, 10), 1);
    EXPECT_EQ(m.edgeHit(0, 50, 10), 0);
    // Tick 25 is equally far from both edges of this 50 tick note and within 40 of each, so the
    // start wins.
    EXPECT_EQ(m.edgeHit(1, 25, 40), -1);
    EXPECT_EQ(m.edgeHit(-1, 0, 10), 0);
    EXPECT_EQ(m.edgeHit(4, 0, 10), 0);
    long long s = -1, e = -1;
    // With nothing selected the span covers all notes; one selected note narrows it to that note.
    ASSERT_TRUE(m.selectionSpan(s, e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 150);
    m.notes[1].selected = 1;
    m.selectionSpan(s, e);
    EXPECT_EQ(e, 50);
    MidiEditModel empty;
    EXPECT_FALSE(empty.selectionSpan(s, e));
    // Ids follow the records, not the sorted order.
    EXPECT_EQ(m.findIndexById(3), 1);
    EXPECT_EQ(m.findIndexById(9), -1);
}

TEST(MidiEditModel, OverlapsTrimAroundTheWinner) {
    MidiEditModel m;
    loadSpans(m, {{0, 300, 60}, {100, 100, 60, true}, {120, 20, 60}, {150, 100, 60}, {150, 100, 61}});
    m.notes[2].expr.push_back({1, 1.f, 0});
    m.resolveOverlapsForSelection();
    // The selected note at 100 to 200 wins on its key. The long note keeps only its part before
    // 100, and its tail after 200 is not split off; the note at 120 is covered and goes; the one
    // at 150 starts at 200 with 50 ticks left. The array isn't sorted again here, so 200 stands
    // before 150.
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{0, 100, 60}, {100, 100, 60, true}, {200, 50, 60}, {150, 100, 61}}));
    m.resolveOverlaps(99);
    EXPECT_EQ(m.notes.size(), 4u);
}

TEST(MidiEditModel, HistoryKeeps256Steps) {
    MidiEditModel m;
    for (int i = 0; i < 300; ++i)
        m.setLengthTicks(i + 1);
    // The oldest 44 of the 300 steps are dropped, and undo still returns to the newest earlier
    // length.
    EXPECT_EQ(m.undoStack.size(), 256u);
    m.undo();
    EXPECT_EQ(m.lengthTicks, 299);
    m.redo();
    EXPECT_EQ(m.lengthTicks, 300);
    m.undo();
    // A new edit after an undo discards the redo steps, which no longer follow from the current
    // state.
    m.setLengthTicks(5);
    EXPECT_TRUE(m.redoStack.empty());
    m.setLengthTicks(-3);
    EXPECT_EQ(m.lengthTicks, 1);
    size_t steps = m.undoStack.size();
    m.setLengthTicks(1);
    EXPECT_EQ(m.undoStack.size(), steps);
}

TEST(MidiEditModel, DragsRecomputeFromTheBase) {
    MidiEditModel m;
    loadSpans(m, {{100, 100, 60, true}, {300, 100, 60}});
    auto start = m.notes;
    m.beginGesture();
    // A second begin inside an open gesture adds no further step.
    m.beginGesture();
    EXPECT_EQ(m.undoStack.size(), 1u);
    m.dragMoveFromBase(0, 150);
    // The moved note now covers 250 to 350, so the other one loses its first 50 ticks. The next
    // drag brings them back, since it starts from the base again.
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{250, 100, 60, true}, {350, 50, 60}}));
    m.dragMoveFromBase(100, -500);
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{0, 100, 127, true}, {300, 100, 60}}));
    // A mark to show that a drag with the same arguments as the last one leaves the notes alone: a
    // recompute from the base would put the old velocity back.
    m.notes[0].vel = 3;
    m.dragMoveFromBase(100, -500);
    EXPECT_EQ(m.notes[0].vel, 3);
    // A positive amount lengthens the note. The start would go to 100 - 250, stops at 0, and the
    // end stays at 200.
    m.dragResizeFromBase(250, true);
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{0, 200, 60, true}, {300, 100, 60}}));
    m.dragResizeFromBase(-500, false);
    EXPECT_EQ(m.notes[0].len, 1);
    // A factor of 0 is raised to a small positive one, so the start at 100 lands on 1 and not on
    // the anchor.
    m.stretchSelectedFromBase(0, 0);
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{1, 1, 60, true}, {300, 100, 60}}));
    // 300 + (100 - 300) * 2.5 is -200, which is limited to 0; the length is still scaled in full
    // to 250.
    m.stretchSelectedFromBase(300, 2.5);
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{0, 250, 60, true}, {300, 100, 60}}));
    m.endGesture();
    EXPECT_TRUE(m.base.empty());
    EXPECT_EQ(m.undoStack.size(), 1u);
    m.undo();
    EXPECT_EQ(m.notes, start);
}

TEST(MidiEditModel, CopyDragMovesSelectedCopies) {
    MidiEditModel m;
    loadSpans(m, {{0, 100, 60, true}, {0, 100, 64}});
    m.notes[0].expr.push_back({5, 1.f, 1});
    m.beginGesture();
    // From here the drag moves selected copies with fresh ids and the same points, and the sources
    // stay put unselected.
    m.startCopyDrag();
    m.dragMoveFromBase(2, 200);
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{0, 100, 60}, {0, 100, 64}, {200, 100, 62, true}}));
    EXPECT_EQ(m.notes[2].id, 3u);
    EXPECT_EQ(m.notes[2].expr.size(), 1u);
    m.endGesture();
    m.undo();
    EXPECT_EQ(m.notes.size(), 2u);
}

TEST(MidiEditModel, ExpressionPoints) {
    MidiEditModel m;
    loadSpans(m, {{0, 100, 60}});
    const uint32_t id = m.notes[0].id;
    // Kinds run from 0 to 2. Neither a kind outside them nor an unknown id may leave an undo step.
    m.addExprPoint(id, 3, 0, 1.f, 0);
    m.addExprPoint(77, 0, 0, 1.f, 0);
    EXPECT_TRUE(m.undoStack.empty());
    m.addExprPoint(id, 1, 50, 0.5f, 0);
    m.addExprPoint(id, 0, 80, 0.25f, 0);
    m.addExprPoint(id, 0, -20, 0.75f, 0);
    // Within the reach of 5 this meets the point at 80, which takes the new value but keeps its
    // position.
    m.addExprPoint(id, 0, 75, 2.f, 5);
    EXPECT_EQ(m.notes[0].expr, (std::vector<ExprPt>{{0, 0.75f, 0}, {80, 2.f, 0}, {50, 0.5f, 1}}));
    m.setExprPointValue(id, 2, 9.f);
    // Index 3 is past the end, and there are no points of kind 2 to clear below. Neither adds a
    // step, so the count is four adds, one value and one removal.
    m.setExprPointValue(id, 3, 9.f);
    m.removeExprPoint(id, 0);
    m.clearExpr(id, 2);
    EXPECT_EQ(m.notes[0].expr, (std::vector<ExprPt>{{80, 2.f, 0}, {50, 9.f, 1}}));
    EXPECT_EQ(m.undoStack.size(), 6u);
    m.clearExpr(id, 0);
    EXPECT_EQ(m.notes[0].expr.size(), 1u);

    // A note holds 64 points over all kinds. One of kind 1 is there already, so 63 of these 70
    // fit.
    for (int i = 0; i < 70; ++i)
        m.addExprPoint(id, 2, i * 10, 0.f, 0);
    EXPECT_EQ(m.notes[0].expr.size(), 64u);
    // Changing a point that exists still works on a full note, since nothing is added.
    m.addExprPoint(id, 2, 0, 5.f, 0);
    EXPECT_EQ(m.notes[0].expr[1].value, 5.f);
}

} // namespace
} // namespace zr::seq
