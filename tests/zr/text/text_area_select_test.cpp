/*
 * Checks how pixel positions turn into byte offsets and how clicks, drags, shortcuts and direct
 * calls turn those offsets into a selection. Most tests set a text, run a frame to lay it out, and
 * compute their points from measured text widths, so they do not depend on fixed glyph sizes.
 * Offsets count bytes of the UTF-8 text, and a selection is a start and end pair, with -1, -1 for
 * none. Later tests cover the notifications, the menu states and the speed of scrolling during a
 * drag.
 */
#include "text_area_fixture.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class TextAreaSelect : public TextAreaFixture {
protected:
    // The middle of line `line`, x pixels in.
    qk::Vec2T<int> at(float x, int line) const { return {int(std::lround(x)), line * lineH() + lineH() / 2}; }
    // Sends a left press with the given click count straight to the area. No release follows, so a
    // selection drag may still be running when it returns.
    bool mouseDown(qk::Vec2T<int> p, int count, ModifierKeys modifiers = 0) {
        WidgetEvent e = WidgetEvent::at(EventType::MouseDown, p.x, p.y, modifiers);
        e.count = count;
        e.button = MouseButton::Left;
        return area->invokeEvent(e);
    }
    std::pair<int, int> sel() const { return area->getSelectionRange(); }
};

// The offsets follow from the bytes: "hello world" takes 0 to 11 with its break at 11, the three
// two-byte letters take 12 to 18, and "last" starts at 19. Two of those letters in from 12 gives
// 16.
TEST_F(TextAreaSelect, PointsMapToTheNearestCharacterBoundary) {
    set("hello world\n\xC3\xA9\xC3\xA9\xC3\xA9\nlast");
    frame(400, 200);
    struct Case {
        qk::Vec2T<int> point;
        int offset;
        int line;
    };
    const float h = width("h"), he = width("he");
    const float ee = width("\xC3\xA9\xC3\xA9");
    const Case cases[] = {
        {at(-20, 0), 0, 0},                           // left of the text: the line's first byte
        {at(1, 0), 0, 0},
        {at(h - 1, 0), 1, 0},                         // nearer the boundary after h
        {at(h + (he - h) * 0.3f, 0), 1, 0},
        {at(h + (he - h) * 0.8f, 0), 2, 0},
        {at(h / 2, 0), 1, 0},                         // halfway: after it, as Pango's clicks land
        {at(390, 0), 11, 0},                          // right of it: the end before the break
        {at(ee - 1, 1), 16, 1},                       // never inside a two-byte character
        {at(ee + 1, 1), 16, 1},
        {{1, 3 * lineH() + 40}, 19, 2},               // below the last line: in the last line
        {{3, -30}, 0, 0},                             // above the first line: in the first line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // A start value that no case expects, so a call that leaves the line unset fails.
        int line = -2;
        EXPECT_EQ(area->byteIndexFromPoint(c.point, line), c.offset);
        EXPECT_EQ(line, c.line);
    }
    EXPECT_TRUE(area->isPointOverText(at(2, 0)));
    // A point beside or below the text still maps to an offset, but does not count as being over
    // it.
    EXPECT_FALSE(area->isPointOverText(at(390, 0)));
    EXPECT_FALSE(area->isPointOverText({2, 3 * lineH() + 2}));
}

// A Hebrew line starts at its right end: clicks find its characters where
// they are drawn, and a selected word is filled where it stands.
TEST_F(TextAreaSelect, RightToLeftLinesHitAndFillWhereTheirCharactersAreDrawn) {
    // The first word has two letters of two bytes, so it covers bytes 0 to 4; the whole text has
    // 13 bytes.
    const std::string text = "\xD7\x91\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7"; // בס עמוק
    set(text);
    frame(400, 200);
    const float total = width(text), firstWord = width("\xD7\x91\xD7\xA1");
    EXPECT_EQ(area->byteIndexFromPoint(at(total - 1, 0)), 0);
    // One pixel inside the left edge of the first word, which is its end in reading order. Left of
    // the whole line is likewise the end of the text, and right of it is byte 0.
    EXPECT_EQ(area->byteIndexFromPoint(at(total - firstWord + 1, 0)), 4);
    EXPECT_EQ(area->byteIndexFromPoint(at(-20, 0)), int(text.size()));
    EXPECT_EQ(area->byteIndexFromPoint(at(total + 20, 0)), 0);
    area->setSelection(0, 4);
    // Drops what was recorded earlier, so the single fill expected below belongs to this paint.
    area->clearPaint();
    PaintProps props;
    props.pixelSnap = uint32_t(area->textPixelSnap());
    area->onPaint(nullptr, props, {0, 0, 400, 200});
    ASSERT_EQ(area->fills.size(), 1u);
    // The fill runs from the left edge of the first word to the right end of the line. One pixel
    // of tolerance leaves room for snapping.
    EXPECT_NEAR(area->fills[0].rect.x, total - firstWord, 1.0);
    EXPECT_NEAR(area->fills[0].rect.x + area->fills[0].rect.w, total, 1.0);
}

TEST_F(TextAreaSelect, PointsFarAlongALongLine) {
    const std::string line(10000, 'a');
    set(line + "\nb");
    frame(200, 100);
    // Offsets directly around 4096 are tried besides near and far ones, so an error of one byte
    // there would show. Each point is the measured width of the first k letters.
    for (const int k : {10, 4095, 4096, 4097, 9000, 10000}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(area->byteIndexFromPoint(at(std::round(width(line.substr(0, size_t(k)))), 0)), k);
    }
    EXPECT_EQ(area->byteIndexFromPoint(at(1e6f, 0)), 10000);
}

// Only the rows around the five visible ones have been wrapped, so row 150 has no exact breaks
// yet. The x of 30 is ignored there, and the result is the start of the document line the row maps
// to.
TEST_F(TextAreaSelect, PointsOnLinesNotWrappedYetGiveTheirLineStart) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " with a few words\n";
    area->setWordWrap(true);
    set(text);
    frame(100, 5 * lineH());
    const int offset = area->byteIndexFromPoint(at(30, 150));
    const int doc = area->displayLineToDocLine(150);
    EXPECT_EQ(offset, area->getDocLine(doc)->start);
    EXPECT_EQ(area->getDocLineStr(doc).substr(0, 5), "line ");
}

TEST_F(TextAreaSelect, CenteredTextHitsItsFirstGlyph) {
    set("abc");
    area->setTextAlign(TextAlign::Center);
    frame(300, 100);
    // The line's stored width is unscaled, so it is multiplied by the font scale before the left
    // edge is worked out: a line of 30 px in 300 would start at 135.
    const int lineWidth = int(std::lround(f16->scale * area->getDocLine(0)->width));
    const int left = int(std::lround((300 - lineWidth) * 0.5));
    EXPECT_EQ(area->byteIndexFromPoint(at(float(left + 1), 0)), 0);
    EXPECT_EQ(area->byteIndexFromPoint(at(float(left - 10), 0)), 0);
    EXPECT_TRUE(area->isPointOverText(at(float(left + 1), 0)));
    EXPECT_FALSE(area->isPointOverText(at(float(left - 3), 0)));
}

TEST_F(TextAreaSelect, DoubleAndTripleClickSelectWordsAndLines) {
    set("foo_bar.baz   end\nnext line");
    frame(600, 100);
    // A point over the first quarter of a character: its offset is the
    // character's own.
    const auto x = [&](std::string_view prefix, std::string_view ch) { return width(prefix) + width(ch) * 0.25f; };
    struct Case {
        qk::Vec2T<int> point;
        int count;
        std::pair<int, int> selection;
    };
    // The click counts repeat in threes: 4 and 7 act like 1, 5 like 2, and 6 like 3. The first
    // line has 17 bytes and its break makes 18, where the second line starts.
    const Case cases[] = {
        {at(x("foo_", "b"), 0), 2, {0, 7}},              // foo_bar
        {at(x("foo_bar", "."), 0), 2, {7, 8}},           // the full stop alone
        {at(x("foo_bar.baz ", " "), 0), 2, {11, 14}},    // the run of spaces
        {at(x("foo_bar.baz   ", "e"), 0), 2, {14, 17}},
        {at(x("foo", "_"), 0), 3, {0, 18}},              // the line with its break
        {at(x("next", " "), 1), 3, {18, 27}},            // the last line up to the end
        {at(x("fo", "o"), 0), 5, {0, 7}},                // 5: a double click
        {at(x("fo", "o"), 0), 6, {0, 18}},               // 6: a triple click
        {at(x("fo", "o"), 0), 4, {2, 2}},                // 4 and 7: single clicks
        {at(x("foo_ba", "r"), 0), 7, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " at " << c.point.x);
        // Ends the drag left over from the previous case, as no release is sent between them.
        area->mouseSelectStop();
        EXPECT_TRUE(mouseDown(c.point, c.count));
        EXPECT_EQ(sel(), c.selection);
    }
}

TEST_F(TextAreaSelect, TripleClickTakesTheDocumentLineAcrossWrappedRows) {
    area->setWordWrap(true);
    set("one two three four five six\nnext");
    frame(int(width("one two")) + 6, 200);
    // With at least four rows, and "next" taking one of them, the third row clicked below still
    // belongs to the first document line.
    ASSERT_GT(area->getNumDisplayLines(), 3);
    EXPECT_TRUE(mouseDown(at(2, 2), 3));
    // The 27 bytes of the sentence and its break, although the click hit a single row.
    EXPECT_EQ(sel(), (std::pair<int, int>{0, 28}));
}

TEST_F(TextAreaSelect, DragAndShiftClickExtendFromTheAnchor) {
    set("alpha beta gamma");
    frame(600, 100);
    // Removes the anchor, so the shift-click has nothing to extend and starts at its own point,
    // byte 6.
    area->setSelection(-1, -1);
    EXPECT_TRUE(mouseDown(at(width("alpha "), 0), 1, modifier::kShift)) << "no anchor: a new selection";
    EXPECT_EQ(sel(), (std::pair<int, int>{6, 6}));
    EXPECT_TRUE(area->mouseSelectUpdate(at(width("alpha beta"), 0)));
    EXPECT_EQ(sel(), (std::pair<int, int>{6, 10}));
    EXPECT_TRUE(area->mouseSelectUpdate(at(width("al"), 0)));
    // The anchor at 6 stays while the moving end crosses it; the range is reported with the
    // smaller offset first.
    EXPECT_EQ(sel(), (std::pair<int, int>{2, 6}));
    WidgetEvent up = WidgetEvent::at(EventType::MouseUp, 0, 0, 0);
    EXPECT_TRUE(area->invokeEvent(up));
    EXPECT_FALSE(area->isMouseSelecting());
    // The selection is 2 to 6 with its anchor at 6. Extending from the other end would give 2 to
    // 14 instead.
    EXPECT_TRUE(mouseDown(at(width("alpha beta gam"), 0), 1, modifier::kShift));
    EXPECT_EQ(sel(), (std::pair<int, int>{6, 14})) << "shift-click extends from the anchor";
    // Double click then drag extends by whole words from the word.
    area->mouseSelectStop();
    EXPECT_TRUE(mouseDown(at(width("alpha be"), 0), 2));
    EXPECT_TRUE(area->mouseSelectUpdate(at(width("alpha beta gam"), 0)));
    EXPECT_EQ(sel(), (std::pair<int, int>{6, 14}));
}

TEST_F(TextAreaSelect, SelectionOperationsAndNotifications) {
    set("some text");
    // Clears earlier entries, so the counts below cover this test's calls alone.
    area->events.clear();
    area->textSelectAll();
    EXPECT_EQ(sel(), (std::pair<int, int>{0, 9}));
    area->textSelectAll();
    EXPECT_EQ(area->events.size(), 1u) << "only changes notify";
    // The ends come in reverse order and are swapped.
    area->textSelectSet(7, 2);
    EXPECT_EQ(sel(), (std::pair<int, int>{2, 7}));
    EXPECT_EQ(area->getSelection().view(), "me te");
    // Runs from the end of the text, 9, to the given offset. The range keeps 20 as it is, and only
    // the extracted string is cut to the text.
    area->textSelectOffsetToEnd(20);
    EXPECT_EQ(sel(), (std::pair<int, int>{9, 20}));
    EXPECT_EQ(area->getSelection().view(), "") << "limited to the text";
    area->textSelectNone();
    int s = 0, e = 0;
    EXPECT_FALSE(area->textSelectGet(s, e));
    EXPECT_EQ(s, -1);
    // Four changes: select all, the set, the extension to 20 and the clearing. The repeated select
    // all added none.
    EXPECT_EQ(area->events.size(), 4u);
    // Copy with no selection empties the clipboard.
    ZRSystem::setClipboardText("old");
    WidgetEvent copy(EventType::Shortcut);
    copy.value = int32_t(makeZRID("copy"));
    EXPECT_TRUE(area->invokeEvent(copy));
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "");
    area->textSelectSet(0, 4);
    EXPECT_TRUE(area->invokeEvent(copy));
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "some");
    WidgetEvent all(EventType::Shortcut);
    all.value = int32_t(makeZRID("selectall"));
    EXPECT_TRUE(area->invokeEvent(all));
    EXPECT_EQ(sel(), (std::pair<int, int>{0, 9}));
    // Switching selection off drops the selection and the drag.
    area->setTextSelectable(false);
    EXPECT_EQ(sel(), (std::pair<int, int>{-1, -1}));
    EXPECT_FALSE(mouseDown(at(3, 0), 1));
    area->textSelectAll();
    EXPECT_EQ(sel(), (std::pair<int, int>{-1, -1}));
}

TEST_F(TextAreaSelect, ContextMenuStatesFollowTheSelection) {
    set("text");
    // Masks out other flags, so only the disabled state is compared. The vector also fixes the
    // number and order of the entries: copy is the first and select all the third.
    const auto flags = [&] {
        std::vector<uint32_t> out;
        for (const auto& item : area->prepareContextMenu())
            out.push_back(item.flags & ZRTextArea::kMenuDisabled);
        return out;
    };
    EXPECT_EQ(flags(), (std::vector<uint32_t>{0x20, 0, 0})) << "copy is off without a selection";
    area->textSelectSet(1, 3);
    EXPECT_EQ(flags(), (std::vector<uint32_t>{0, 0, 0}));
    area->textSelectSet(2, 2);
    EXPECT_EQ(flags(), (std::vector<uint32_t>{0x20, 0, 0})) << "an empty selection copies nothing";
    set("");
    EXPECT_EQ(flags(), (std::vector<uint32_t>{0x20, 0, 0x20})) << "nothing to select";
}

TEST(TextAreaScrollSpeed, GrowsWithTheSquareOfTheDistance) {
    EXPECT_EQ(ZRTextArea::getSelectionScrollSpeed(50, 0, 100, 96, 1.0 / 60), 0);
    EXPECT_EQ(ZRTextArea::getSelectionScrollSpeed(101, 0, 100, 96, 1.0 / 60), 1) << "at least one pixel";
    // A distance equal to the fourth argument, 96, gives 200, and twice that distance gives four
    // times as much, 800. The sign tells the direction, negative before the start of the range. At
    // distance 1 the square falls far below a pixel and is raised to 1.
    EXPECT_EQ(ZRTextArea::getSelectionScrollSpeed(100 + 96, 0, 100, 96, 1.0 / 60), 200);
    EXPECT_EQ(ZRTextArea::getSelectionScrollSpeed(-96 * 2, 0, 100, 96, 1.0 / 60), -800);
}

} // namespace
} // namespace zr::test
