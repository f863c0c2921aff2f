/*
 * Drives a ZRTextSelectArea with mouse presses, moves and releases at root coordinates and checks
 * which part of each text widget ends up selected. FakeSource joins the area from onProcess, hands
 * its presses to it and keeps the range the area sets, which the tests read back. FakeScroller
 * records the scroll position asked of it. The fixture stacks three sources in one area; after a
 * move, a test runs frame() before it reads the selections. The scroll speed test needs no widgets
 * and checks the step formula alone.
 */
#include "support/runtime_fixture.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_text_area.h"
#include "zr/text/zr_text_select_area.h"
#include "zr/widget/process_props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zr::test {
namespace {

using Range = std::pair<int, int>;
// A negative start means no selection at all, which differs from an empty range such as {3, 3}.
constexpr Range kNone{-1, -1};

// A text widget of fixed-width characters (10 px each) that joins the area
// while processed and hands its presses to it, as the text widgets do; a
// double click selects the word under the pointer.
class FakeSource : public ZRWidget, public TextSelectSource {
public:
    static constexpr int kCharWidth = 10;
    explicit FakeSource(std::string t) : text(std::move(t)) { setFlag(wflag::kTextSelectPress, true); }

    qk::ImmutableString getText() const override { return qk::ImmutableString(text); }
    void onProcess(const ProcessProps&) override { addToTextSelectAreaInContext(); }
    // Clicks are only counted. Everything but a mouse down on this very widget returns false, so
    // shortcuts and other events stay unhandled here.
    bool onEvent(const WidgetEvent& e) override {
        if (e.type == EventType::Click) ++clicks;
        if (e.type != EventType::MouseDown || e.target != this) return false;
        const int o = offsetAt({e.targetX, e.targetY});
        if (e.count == 2) {
            // Widens from the offset to the nearest space or text end on both sides: in "bravo two
            // six" offset 7 gives 6..9. An offset with spaces on both sides would give an empty
            // range.
            int s = o, end = o;
            while (s > 0 && text[size_t(s) - 1] != ' ')
                --s;
            while (end < length() && text[size_t(end)] != ' ')
                ++end;
            selection = {s, end};
            // The area gets the whole word as its starting range, so a later drag can extend it
            // but not shrink it below the word.
            return invokeAreaSelectStart(s, end, false);
        }
        return invokeAreaSelectStart(o, (e.modifierKeys & modifier::kShift) != 0);
    }

    ZRWidget* getTextSelectSourceWidget() override { return this; }
    void textSelectAll() override { selection = {0, length()}; }
    void textSelectNone() override { selection = kNone; }
    int textSelectGetTextOffset(qk::Vec2T<int> p) override { return offsetAt(p); }
    // The offset is clamped to the text's length, so one past the end gives an empty range at the
    // end and not a reversed one.
    void textSelectOffsetToEnd(int o) override { selection = {std::min(o, length()), length()}; }
    // Stores the smaller offset first, so a call with 8 and 2 is kept as {2, 8} and the tests can
    // compare ranges whatever the drag's direction.
    void textSelectSet(int a, int b) override { selection = {std::min(a, b), std::max(a, b)}; }
    // Writes both ends even when it returns false; they are then -1. An empty range such as {3, 3}
    // still returns true.
    bool textSelectGet(int& a, int& b) override {
        a = selection.first;
        b = selection.second;
        return a >= 0;
    }

    int length() const { return int(text.size()); }
    // Rounds to the nearest gap between characters: x 24 gives offset 2, x 25 gives 3. A point
    // above the widget gives 0 and one below it gives the text's length, whatever its x, so a drag
    // that leaves the widget vertically selects up to an end.
    int offsetAt(qk::Vec2T<int> p) const {
        if (p.y < 0) return 0;
        if (p.y >= getRect().h) return length();
        return std::clamp((p.x + kCharWidth / 2) / kCharWidth, 0, length());
    }

    std::string text;
    Range selection = kNone;
    int clicks = 0;
};

// A widget that scrolls over a fixed range without moving its children.
class FakeScroller : public ZRWidget {
public:
    FakeScroller(int64_t maxY, int64_t y) {
        info.y.max = maxY;
        info.y.position = y;
    }
    ScrollInfo getScrollInfo() const override { return info; }
    // Stores the position as given, without clamping to the maximum, so the tests see the exact
    // amount the caller worked out.
    void scrollTo(qk::Vec2T<int64_t> p, bool) override {
        info.x.position = p.x;
        info.y.position = p.y;
    }
    ScrollInfo info;
};

// Three text widgets stacked in a select area of 400 x 300 at the root's
// origin, each 300 x 30 with 10 px between them.
class TextSelectAreaTest : public RuntimeFixture {
protected:
    // The closing frame() processes the sources once, so they have already joined the area when a
    // test body starts.
    void SetUp() override {
        RuntimeFixture::SetUp();
        root = std::make_unique<ZRWidget>();
        root->setRect(0, 0, 400, 300);
        area = new ZRTextSelectArea();
        area->setRect(0, 0, 400, 300);
        root->addChildRelative(area, WidgetZRel::Before, nullptr);
        const char* texts[] = {"alpha one", "bravo two six", "charlie three"};
        for (int i = 0; i < 3; ++i)
            sources.push_back(add(new FakeSource(texts[i]), {0, i * 40, 300, 30}));
        frame();
    }
    // The widgets are destroyed before the base fixture takes down what it set up in its own
    // SetUp.
    void TearDown() override {
        root.reset();
        RuntimeFixture::TearDown();
    }
    // The parent takes over the widget and the returned pointer is only borrowed. A test that
    // wants to delete a widget early has to call removeChild first.
    template <class W> W* add(W* w, qk::RectT<int> r, ZRWidget* parent = nullptr) {
        w->setRect(r);
        (parent != nullptr ? parent : area)->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    // Sources join the area from onProcess, so each is invalidated for the root's processing to
    // reach it again. Both the area and every entry of sources must still be alive here.
    void frame() {
        for (FakeSource* s : sources)
            s->invalidate();
        area->invalidate();
        root->invokeProcess();
    }
    // The root point at character c of source i.
    qk::Vec2T<int> at(int i, int c) const {
        // x lies on the gap before character c and y in the middle of the 30 px height, so
        // offsetAt gives back exactly c.
        return sources[size_t(i)]->convertToRoot(qk::Vec2T<int>{c * FakeSource::kCharWidth, 15});
    }
    // The widget under the point is looked up first, as the mouse down call takes the hit widget
    // along with the point.
    void press(qk::Vec2T<int> p, int count = 1, ModifierKeys modifiers = 0) {
        ZRWidget* hit = root->getWidgetAt(p, true, nullptr);
        ZRWidget::invokeMouseDown(root.get(), p, hit, MouseButton::Left, count, modifiers, false);
    }
    void move(qk::Vec2T<int> p) { ZRWidget::invokeMouseMove(root.get(), p, 0, false); }
    void release(qk::Vec2T<int> p) { ZRWidget::invokeMouseUp(root.get(), p, MouseButton::Left, 0, false); }
    // The frame runs before the release, so the selection is brought up to date while the button
    // is still down.
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to) {
        press(from);
        move(to);
        frame();
        release(to);
    }
    // One range per source, in the order they were added, which is also top to bottom.
    std::vector<Range> selections() const {
        std::vector<Range> out;
        for (FakeSource* s : sources)
            out.push_back(s->selection);
        return out;
    }
    std::string selectedText() const { return std::string(area->textSelectGetText().view()); }

    std::unique_ptr<ZRWidget> root;
    // Borrowed, like the pointers in sources: root owns the tree, so a test that deletes one of
    // these must also clear its pointer here.
    ZRTextSelectArea* area = nullptr;
    std::vector<FakeSource*> sources;
};

// Membership is renewed at each processing. The direct onProcess call below runs outside the
// area's own processing, so the source finds no area in the context and drops out; the next
// frame() brings it back.
TEST_F(TextSelectAreaTest, SourcesJoinTheAreaTheyAreProcessedIn) {
    EXPECT_EQ(area->getSourceCount(), 3);
    for (FakeSource* s : sources)
        EXPECT_EQ(s->getTextSelectArea(), area);
    // A source processed with no area being processed leaves its area.
    sources[1]->onProcess(ProcessProps{});
    EXPECT_EQ(sources[1]->getTextSelectArea(), nullptr);
    EXPECT_EQ(area->getSourceCount(), 2);
    frame();
    EXPECT_EQ(area->getSourceCount(), 3);
    EXPECT_TRUE(TextSelectArea::contextState().empty()) << "the area popped itself";
}

TEST_F(TextSelectAreaTest, DragsAcrossSourcesSelectEachSourcesPart) {
    struct Case {
        const char* what;
        qk::Vec2T<int> from, to;
        std::vector<Range> selections;
        const char* text;
    };
    // The sources cover y 0..29, 40..69 and 80..109. The point at y 35 is thus in the first gap,
    // below source 0, where offsetAt gives its length 9. The cases run on the same area, so each
    // press must also clear what the case before selected.
    const Case cases[] = {
        {"down over three", at(0, 2), at(2, 4), {{2, 9}, {0, 13}, {0, 4}}, "pha one\nbravo two six\nchar"},
        {"from the second up into the first", at(1, 3), at(0, 2), {{2, 9}, {0, 3}, kNone}, "pha one\nbra"},
        {"from the last up to the first", at(2, 4), at(0, 1), {{1, 9}, {0, 13}, {0, 4}},
         "lpha one\nbravo two six\nchar"},
        {"inside one source", at(1, 8), at(1, 2), {kNone, {2, 8}, kNone}, "avo tw"},
        {"below the last source", at(1, 3), {150, 250}, {kNone, {3, 13}, {0, 13}}, "vo two six\ncharlie three"},
        // Above a source the moving end stays with the source before.
        {"into the gap above a source", at(0, 5), {150, 35}, {{5, 9}, kNone, kNone}, " one"},
    };
    for (const Case& c : cases) {
        drag(c.from, c.to);
        EXPECT_FALSE(area->isMouseSelecting()) << c.what;
        EXPECT_EQ(selections(), c.selections) << c.what;
        EXPECT_EQ(selectedText(), c.text) << c.what;
    }
}

// The first frame gives source 1 its whole text and source 2 its first four characters. The second
// must take both back to no selection, not merely shorten source 0 to 2..5.
TEST_F(TextSelectAreaTest, MovingBackShrinksWhatWasSelectedOnTheWay) {
    press(at(0, 2));
    move(at(2, 4));
    frame();
    move(at(0, 5));
    frame();
    release(at(0, 5));
    EXPECT_EQ(selections(), (std::vector<Range>{{2, 5}, kNone, kNone}));
    EXPECT_EQ(selectedText(), "pha");
}

TEST_F(TextSelectAreaTest, APlainClickClearsTheSelectionEverywhere) {
    drag(at(0, 2), at(2, 4));
    ASSERT_TRUE(area->hasTextSelection());
    press(at(1, 4));
    release(at(1, 4));
    EXPECT_FALSE(area->hasTextSelection());
    EXPECT_EQ(selections(), (std::vector<Range>{kNone, kNone, kNone}));
    EXPECT_EQ(selectedText(), "");
}

// The fixed end stays where the earlier drag began, at offset 2 of source 0. The shift press moves
// only the other end, from source 2 to offset 5 of source 1, and source 2 loses its part.
TEST_F(TextSelectAreaTest, ShiftPressMovesTheMovingEndOnlyWhenThereIsASelection) {
    press(at(1, 5), 1, modifier::kShift);
    release(at(1, 5));
    EXPECT_EQ(selections(), (std::vector<Range>{kNone, kNone, kNone})) << "no selection: a new empty one";

    drag(at(0, 2), at(2, 4));
    press(at(1, 5), 1, modifier::kShift);
    frame();
    release(at(1, 5));
    EXPECT_EQ(selections(), (std::vector<Range>{{2, 9}, {0, 5}, kNone}));
    EXPECT_EQ(selectedText(), "pha one\nbravo");
}

TEST_F(TextSelectAreaTest, ADoubleClickWordStaysSelectedWhileThePointerMoves) {
    // "bravo two six": the word "two" is 6..9.
    press(at(1, 7));
    release(at(1, 7));
    press(at(1, 7), 2);
    struct Step {
        int c;
        Range selection;
    };
    // The word stays in the range and the pointer moves whichever end it passes: 11 is beyond 9
    // and gives 6..11, 2 is before 6 and gives 2..9, and 7 and 8 lie inside and leave 6..9.
    const Step steps[] = {{8, {6, 9}}, {11, {6, 11}}, {2, {2, 9}}, {7, {6, 9}}};
    for (const Step& s : steps) {
        move(at(1, s.c));
        frame();
        EXPECT_EQ(sources[1]->selection, s.selection) << "pointer at " << s.c;
    }
    release(at(1, 7));
    EXPECT_EQ(selectedText(), "two") << "the word survives the release";
}

TEST_F(TextSelectAreaTest, SelectAllAndCopyJoinTheTexts) {
    // The known clipboard text makes a failed copy visible: it has to return false and leave
    // "before" in place.
    ZRSystem::setClipboardText("before");
    EXPECT_FALSE(area->textSelectCopyToClipboard()) << "nothing selected";
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "before");

    // A source that is Gone is left out of the selection and of the joined text, so no third line
    // and no trailing line break appear.
    sources[2]->setVisibility(Visibility::Gone);
    area->textSelectAll();
    EXPECT_EQ(selectedText(), "alpha one\nbravo two six");
    EXPECT_TRUE(area->textSelectCopyToClipboard());
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "alpha one\nbravo two six");

    area->textSelectNone();
    EXPECT_EQ(selections(), (std::vector<Range>{kNone, kNone, kNone}));
}

TEST_F(TextSelectAreaTest, ATextAreaWithMarkupIsCopiedAsShown) {
    auto* marked = add(new ZRTextArea(), {0, 200, 300, 30});
    marked->setTextFormatType(TextFormatType::BBCode);
    marked->setText(qk::ImmutableString("[b]bold[/b] plain"));
    // This widget is not in sources, so frame() would not invalidate it.
    marked->invalidate();
    frame();
    ASSERT_EQ(marked->getTextSelectArea(), area);
    area->textSelectAll();
    EXPECT_EQ(selectedText(), "alpha one\nbravo two six\ncharlie three\nbold plain")
        << "offsets are into the text without its tags";
}

// With one source left, the first and the last source are the same one. No frame() may run here,
// as the removed sources would join again when processed.
TEST_F(TextSelectAreaTest, SelectAllOfOneSourceReachesItsEnd) {
    sources[1]->removeFromTextSelectArea();
    sources[2]->removeFromTextSelectArea();
    area->textSelectAll();
    EXPECT_EQ(selectedText(), "alpha one");
}

// The shortcuts are sent to sources, which return false for them, so a true result shows that the
// event went on to the area. The value carries the shortcut's id, made from its name.
TEST_F(TextSelectAreaTest, ShortcutsOnTheAreaSelectAllAndCopy) {
    WidgetEvent all(EventType::Shortcut);
    all.value = int32_t(makeZRID("selectall"));
    EXPECT_TRUE(sources[0]->invokeEvent(all));
    WidgetEvent copy(EventType::Shortcut);
    copy.value = int32_t(makeZRID("copy"));
    EXPECT_TRUE(sources[1]->invokeEvent(copy));
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "alpha one\nbravo two six\ncharlie three");
}

TEST_F(TextSelectAreaTest, APressOnTheAreaBetweenSourcesStartsASelection) {
    auto* box = add(new ZRBoxLayout(LayoutAxis::Y), {0, 200, 400, 100});
    (void)box;
    // The press lands in the box, below all sources, so the fixed end is the end of the last
    // source, 13. Dragging up to its offset 3 gives 3..13.
    drag({150, 250}, at(2, 3));
    EXPECT_EQ(selections(), (std::vector<Range>{kNone, kNone, {3, 13}}));
}

TEST_F(TextSelectAreaTest, ReleasingOverThePressedWidgetStillClicksIt) {
    auto* button = add(new FakeSource("button"), {0, 200, 100, 30});
    button->setFlag(wflag::kTextSelectPress, true);
    button->removeFromTextSelectArea();
    // Not a source: a widget that lets a press start an area selection.
    struct Plain : ZRWidget {
        int clicks = 0;
        bool onEvent(const WidgetEvent& e) override {
            // Returning false for every event leaves the press unhandled, so the area can take it.
            clicks += e.type == EventType::Click;
            return false;
        }
    };
    auto* plain = add(new Plain(), {200, 200, 100, 30});
    plain->setFlag(wflag::kTextSelectPress, true);
    press({250, 215});
    EXPECT_TRUE(area->isMouseSelecting());
    // The area holds the capture, so the release goes to it and not to the widget under the
    // pointer. The click on that widget must be sent all the same.
    EXPECT_EQ(ZRWidget::getCapturedWidget(), area);
    EXPECT_EQ(area->onGetMouseCursor().kind, int32_t(MouseCursorKind::Text)) << "the I-beam while dragging";
    release({251, 215});
    EXPECT_EQ(plain->clicks, 1);
    EXPECT_EQ(area->onGetMouseCursor().kind, MouseCursor().kind);
}

TEST_F(TextSelectAreaTest, DeletingTheAreaMidDragLeavesNothingBehind) {
    // Worked out up front, because at() reads sources, which are gone by the time of the release.
    const qk::Vec2T<int> end = at(1, 4);
    press(at(0, 2));
    move(end);
    frame();
    ASSERT_TRUE(area->isMouseSelecting());
    root->removeChild(area);
    delete area;
    area = nullptr;
    // The sources were children of the area and went with it. From here frame() cannot be used, as
    // it needs the area, so the root is processed directly.
    sources.clear();
    EXPECT_TRUE(TextSelectArea::contextState().empty());
    release(end);
    root->invokeProcess();
}

TEST_F(TextSelectAreaTest, ASourceThatGoesMidDragEndsTheDrag) {
    press(at(0, 2));
    move(at(2, 4));
    frame();
    FakeSource* last = sources[2];
    // Dropped from the list first, since the next frame() would otherwise invalidate a deleted
    // widget. The drag's moving end was in this source, so the whole drag ends and the other two
    // lose their selection.
    sources.pop_back();
    area->removeChild(last);
    delete last;
    frame();
    EXPECT_FALSE(area->isMouseSelecting());
    EXPECT_EQ(selections(), (std::vector<Range>{kNone, kNone}));
    release(at(1, 0));
}

TEST_F(TextSelectAreaTest, SwitchingTheAreaOffDetachesItsSources) {
    area->setSelectAreaActive(false);
    // The sources are let go at once, before any frame. After switching back on they return only
    // when they are next processed.
    EXPECT_EQ(area->getSourceCount(), 0);
    frame();
    EXPECT_EQ(sources[0]->getTextSelectArea(), nullptr) << "an inactive area takes no sources";
    area->setSelectAreaActive(true);
    frame();
    EXPECT_EQ(area->getSourceCount(), 3);
}

TEST_F(TextSelectAreaTest, AnAreaWithoutChildrenAsksForAHundredUnitsSquare) {
    ZRTextSelectArea empty;
    const PreferredSize p = empty.onCalculatePreferredContentSize(SizeConstraints{});
    EXPECT_EQ(p, (PreferredSize{0, 100, 10000, 0, 100, 10000, 0}));
}

TEST(TextSelectAreaSpeed, GrowsWithTheSquareOfTheDistancePastTheBand) {
    struct Case {
        int position, low, high;
        unsigned dpi;
        double seconds;
        int step;
    };
    // The step is the distance past the band in inches, squared, times 12000 and the seconds. At
    // 124 that is 24 px or a quarter inch: 0.0625 x 12000 x 0.1 = 75. At 101 the result is about
    // 0.65, raised to one pixel so that the scrolling never stalls just outside the band.
    const Case cases[] = {
        {50, 10, 100, 96, 0.5, 0},      // inside the band
        {10, 10, 100, 96, 0.5, 0},      // on its edges
        {100, 10, 100, 96, 0.5, 0},
        {196, 10, 100, 96, 0.5, 6000},  // an inch past: 12000 x dt
        {-86, 10, 100, 96, 0.5, -6000}, // before the band: negative
        {101, 10, 100, 96, 0.5, 1},     // just past: at least one pixel
        {9, 10, 100, 96, 0.5, -1},
        {196, 10, 100, 192, 0.5, 1500}, // twice the density: a quarter
        {124, 10, 100, 96, 0.1, 75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextSelectArea::selectionScrollStep(c.position, c.low, c.high, c.dpi, c.seconds), c.step)
            << c.position << " in " << c.low << ".." << c.high;
}

TEST_F(TextSelectAreaTest, DragPastTheEdgeScrollsTheNearestScrollerThatCanMove) {
    // The scroll step depends on the time between frames, so it is fixed here to get an exact
    // position.
    context->renderDeltaTime = 0.1;
    auto* outer = add(new FakeScroller(100, 0), {0, 0, 400, 300});
    // The inner scroller starts at its maximum and cannot go further down, so the search has to
    // pass it and settle on the outer one.
    auto* inner = add(new FakeScroller(50, 50), {0, 0, 400, 300}, outer);
    auto* text = add(new FakeSource("scrolled text"), {0, 0, 300, 30}, inner);
    sources.push_back(text);
    frame();
    press(at(3, 1));
    // 24 px below the band that ends 10 px inside the scrollers' bottom.
    move({150, 314});
    frame();
    EXPECT_EQ(inner->info.y.position, 50) << "already at its end";
    // The same numbers as the last row of the speed table: 24 px past the band in 0.1 s gives 75,
    // which is still under the outer maximum of 100.
    EXPECT_EQ(outer->info.y.position, 75);
    EXPECT_EQ(area->getScrollTarget(), outer);
    EXPECT_EQ(text->selection, (Range{1, 13}));
    release({150, 314});
}

} // namespace
} // namespace zr::test
