/*
 * Drives a ZRTextAreaScroll through layout passes, scrolling, wheel and shortcut events, and
 * checks how the container and its inner text area share the work. The container keeps the scroll
 * position, range and bars, while the text area stays at the size of the view and shifts its text
 * by contentOffset. The fixture needs a fake backend and a current context before the widget is
 * built. Tests set the text, run frame() to lay it out, and only then read sizes or scroll.
 */
#include "platform_fonts.h"
#include "support/fake_backend.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_text_area_scroll.h"
#include "zr/widget/inflate_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zr::test {
namespace {

std::string numberedLines(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

// A scrolling text area in 16 px DejaVu Sans from the fixed font set, in
// a current context (fonts resolve through it).
class TextAreaScrollTest : public PlatformFontFixture {
protected:
    void SetUp() override {
        PlatformFontFixture::SetUp();
        // The backend is installed before the context is created, and the context is made current
        // before the widget exists and gets its font.
        ProcessEnv::ms_processEnv.backend = &backend;
        context = ZRSystem::createContext(nullptr);
        ASSERT_NE(context, nullptr);
        ZRSystem::setCurrentContext(context);
        scroll = std::make_unique<ZRTextAreaScroll>();
        setFontSize(16.0f);
    }
    void TearDown() override {
        // The widget goes first, while its context still exists and is current. The backend
        // pointer is cleared last, as it points to a member of this fixture and the static would
        // otherwise outlive it.
        scroll.reset();
        ZRSystem::destroyContext(context);
        ZRSystem::setCurrentContext(nullptr);
        ProcessEnv::ms_processEnv.backend = nullptr;
        PlatformFontFixture::TearDown();
    }
    // Sets the font of the container, which is the size before zoom. The text area's own font size
    // is this size times the zoom factor.
    void setFontSize(float px) {
        FontSpec spec;
        spec.setFontFamily("DejaVu Sans");
        spec.setSize(px);
        scroll->setFontSpec(spec);
    }
    // Runs one layout pass at the given size. The explicit invalidation asks for a new layout even
    // when the rectangle is the same as in the previous call.
    void frame(int w, int h) {
        scroll->setRect(0, 0, w, h);
        scroll->getTextArea().invalidateLayout(3);
        scroll->invokeProcess();
    }
    ZRTextAreaRoot& root() { return scroll->getTextArea(); }
    int lineH() { return root().getLineHeightPixels(); }
    // Sends a wheel event to the container, not to the text area, and returns whether it was
    // consumed.
    bool wheel(float dy, ModifierKeys modifiers) {
        WidgetEvent e(EventType::Wheel);
        e.wheelDeltaY = dy;
        e.modifierKeys = modifiers;
        return scroll->invokeEvent(e);
    }

    FakeBackend backend;
    Context* context = nullptr;
    std::unique_ptr<ZRTextAreaScroll> scroll;
};

TEST_F(TextAreaScrollTest, TheTextAreaStaysViewportSizedAndTheRangeFollowsTheText) {
    struct Case {
        int lines, width, height;
    };
    // The cases cover text shorter than the view, text taller than it, a larger view and a very
    // long text, so both outcomes of isScrollable() can occur.
    const Case cases[] = {{1, 200, 100}, {5, 200, 100}, {40, 200, 100}, {40, 300, 400}, {1000, 150, 90}};
    for (const Case& c : cases) {
        scroll->setText(qk::ImmutableString(numberedLines(c.lines)));
        frame(c.width, c.height);
        // Bars, content size and range are checked after a second pass, so what the first pass
        // measured has had a chance to settle.
        frame(c.width, c.height);
        ASSERT_GT(lineH(), 0);
        const qk::RectT<int> view = root().getRect();
        const int textH = c.lines * lineH();
        SCOPED_TRACE(std::to_string(c.lines) + " lines in " + std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(view.x, 0);
        EXPECT_EQ(view.y, 0);
        EXPECT_LE(view.w, c.width);
        // The bars are always shown by default and take their room.
        EXPECT_EQ(view.w, c.width - scroll->getVerticalScrollBar().getRect().w);
        EXPECT_EQ(view.h, c.height - scroll->getHorizontalScrollBar().getRect().h) << "never as tall as its text";
        EXPECT_EQ(scroll->getContentSize().y, textH + root().getPadding().top + root().getPadding().bottom);
        EXPECT_EQ(scroll->getPageSize(), (qk::Vec2T<int>{view.w, view.h}));
        // The last line can be scrolled out from under the horizontal bar.
        EXPECT_EQ(scroll->getScrollInfo().y.max, std::max(textH - view.h, 0));
        EXPECT_EQ(scroll->getScrollInfo().y.isScrollable(), textH > view.h);
    }
}

// With 100000 lines, moving the widget or measuring all the text would be costly. The offset must
// therefore change inside the text area, while its rectangle stays at y 0.
TEST_F(TextAreaScrollTest, ScrollingMovesTheTextNotTheTextArea) {
    scroll->setText(qk::ImmutableString(numberedLines(100000)));
    frame(200, 100);
    frame(200, 100);
    // The count is cumulative, so the work caused by the jump to row 5000 is the difference from
    // this value.
    const int64_t measuredBefore = root().getTotalMeasureCount();
    const int target = 5000 * lineH();
    scroll->scrollTo({0, target}, true);
    frame(200, 100);
    EXPECT_EQ(root().getRect().y, 0);
    EXPECT_EQ(root().contentOffset.y, target);
    EXPECT_EQ(root().getVisibleRect().y, target);
    EXPECT_LT(root().getTotalMeasureCount() - measuredBefore, 100) << "only lines near the view are measured";
}

TEST_F(TextAreaScrollTest, AnElasticOverscrollKeepsTheTextAtItsLimit) {
    scroll->setText(qk::ImmutableString(numberedLines(50)));
    frame(200, 100);
    frame(200, 100);
    const int64_t max = scroll->getScrollInfo().y.max;
    ASSERT_GT(max, 0);
    struct Case {
        int64_t position;
        int offset;
    };
    // Above the start, inside the range and past the end: with a maximum of 500, positions -20, 40
    // and 530 would give text offsets 0, 40 and 500.
    const Case cases[] = {{-20, 0}, {40, 40}, {max + 30, int(max)}};
    for (const Case& c : cases) {
        // With false as the second argument a position outside the range is kept as given, which
        // the last check of the loop relies on.
        scroll->scrollTo({0, c.position}, false);
        frame(200, 100);
        EXPECT_EQ(root().contentOffset.y, c.offset) << c.position;
        EXPECT_EQ(root().getVisibleRect().y, c.offset) << c.position;
        EXPECT_EQ(scroll->getScrollInfo().y.position, c.position) << "the overscroll itself is the container's";
    }
}

// Narrowing adds rows above the view, so an unchanged pixel position would show an earlier
// paragraph. The text area has to move its offset by the added rows, and the container's position,
// range and bar must agree with it afterwards.
TEST_F(TextAreaScrollTest, ARewrapAboveTheViewKeepsTheVisibleTextInPlace) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "paragraph " + std::to_string(i) + " has enough words to wrap onto several rows\n";
    scroll->setText(qk::ImmutableString(text));
    scroll->setWordWrap(true);
    frame(400, 120);
    frame(400, 120);
    scroll->scrollTo({0, 60 * lineH()}, true);
    frame(400, 120);
    frame(400, 120);
    // Divides the top pixel by the row height to get a display row, then maps that to its
    // paragraph. It is evaluated anew at each call, so the same formula serves before and after
    // the rewrap.
    const auto topDocLine = [&] { return root().displayLineToDocLine(root().getVisibleRect().y / lineH()); };
    const int before = topDocLine();
    // Makes sure several paragraphs lie above the view; without them there would be nothing to
    // correct.
    ASSERT_GT(before, 5);

    // Narrower: every paragraph above the view takes more rows.
    frame(220, 120);
    frame(220, 120);
    frame(220, 120);
    EXPECT_EQ(topDocLine(), before) << "the same paragraph stays at the top";
    const ScrollInfo& info = scroll->getScrollInfo();
    EXPECT_EQ(info.y.position, root().getVisibleRect().y) << "the container follows the text area";
    EXPECT_EQ(info.y.max, std::max<int64_t>(root().getPaddedTextSize().y - root().getRect().h, 0));
    EXPECT_DOUBLE_EQ(scroll->getVerticalScrollBar().getValueDouble(), double(info.y.position));
}

TEST_F(TextAreaScrollTest, SuperWheelZoomsTheFontInHalvingsAndDoublings) {
    setFontSize(8.0f);
    struct Step {
        float dy;
        float size;
    };
    // +12 halves, -12 doubles; one pixel is the floor and 8 x the ceiling.
    const Step steps[] = {{12, 4}, {12, 2}, {12, 1}, {12, 1}, {-12, 2}, {-36, 16}, {-12, 32}, {-12, 64}, {-12, 64}};
    // The steps run on from each other. The size changes by 2 to the power of -dy / 12, so -36
    // takes 2 px to 16 px in one event, and a repeated step at either limit leaves the size alone.
    for (const Step& s : steps) {
        EXPECT_TRUE(wheel(s.dy, modifier::kSuper)) << "the zoom wheel is always consumed";
        EXPECT_FLOAT_EQ(root().getFontSpec().getSize(), s.size) << "after " << s.dy;
    }
    EXPECT_FLOAT_EQ(scroll->getFontZoom(), 8.0f);
    // The container still has its 8 px font; only the zoom of 8 makes it 64.
    EXPECT_FLOAT_EQ(scroll->calculateZoomedFontSize(scroll->getFontSpec()), 64.0f);
    scroll->setFontZoom(0.0f);
    // Zero is raised to the smallest zoom, 1/8, which is the 1 px floor for the 8 px font used
    // above.
    EXPECT_FLOAT_EQ(scroll->getFontZoom(), 0.125f);
}

// Zooming needs super alone: neither a wheel without modifiers nor one with super and shift
// together may change the factor.
TEST_F(TextAreaScrollTest, APlainWheelIsNoZoom) {
    scroll->setText(qk::ImmutableString(numberedLines(3)));
    frame(200, 100);
    wheel(12, 0);
    wheel(12, modifier::kSuper | modifier::kShift);
    EXPECT_FLOAT_EQ(scroll->getFontZoom(), 1.0f);
}

TEST_F(TextAreaScrollTest, ACopyShortcutOnTheContainerReachesTheTextArea) {
    scroll->setText(qk::ImmutableString("copy me"));
    frame(200, 100);
    root().textSelectSet(0, 4);
    // Clearing the clipboard first means that "copy" can only come from the event sent below.
    ZRSystem::setClipboardText("");
    WidgetEvent copy(EventType::Shortcut);
    // A shortcut event names its command by the ID of a string, carried in the value field as an
    // int32_t.
    copy.value = int32_t(makeZRID("copy"));
    EXPECT_TRUE(scroll->invokeEvent(copy));
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "copy");
    WidgetEvent other(EventType::Shortcut);
    other.value = int32_t(makeZRID("paste"));
    EXPECT_FALSE(scroll->invokeEvent(other)) << "the text area takes no paste";
}

// The container takes the text area's keywords and passes them on, and adds font-zoom as its own.
TEST_F(TextAreaScrollTest, KeywordsAndPropertiesReachTheTextArea) {
    Logger logger{qk::ImmutableString("test"), LogLevel::Trace};
    ZRNode node;
    ASSERT_TRUE(node.readStringData("T\n"
                                    "\tline-height 1.5\n"
                                    "\ttab-spaces 4\n"
                                    "\twrap 1\n"
                                    "\tellipsis-mode: \"start\"\n"
                                    "\ttext-format: \"ansi\"\n"
                                    "\tfont-zoom 2\n",
                                    NodeReadFlags::None, logger));
    InflateInfo info;
    info.node = node.getFirstChild();
    info.logger = &logger;
    scroll->onInflate(info);
    EXPECT_FLOAT_EQ(root().getLineHeight(), 1.5f);
    EXPECT_EQ(root().getTabSpaces(), 4);
    EXPECT_TRUE(root().getWordWrap());
    EXPECT_EQ(root().getEllipsisMode(), TextEllipsisMode::Start);
    EXPECT_EQ(root().getTextFormatType(), TextFormatType::Ansi);
    EXPECT_FLOAT_EQ(scroll->getFontZoom(), 2.0f);
    // The fixture's 16 px times the zoom of 2: the keyword takes effect on the inner font at once,
    // without a frame.
    EXPECT_FLOAT_EQ(root().getFontSpec().getSize(), 32.0f);

    std::vector<std::string> names;
    const PropertyList& props = ZRTextAreaScroll::staticTypeProperties().ownProps;
    for (int i = 0; i < props.count(); ++i)
        names.emplace_back(props.get(i)->keyword.view());
    // Only presence is checked here, so the order of the list and further properties in it do not
    // matter.
    for (const char* name : {"squeezable", "multiline", "wrap", "text-select", "overflow-ellipsis", "ellipsis-mode",
                             "use-select-area", "line-height", "tab-spaces", "context-highlight", "text-format",
                             "font-zoom"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace
} // namespace zr::test
