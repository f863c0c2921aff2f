/*
 * Exercises the log widget from the sink's lines to the row widgets on screen: selection and
 * copying, clearing, font zoom, colours, wrapping, shortcuts, scrolling and reflected properties.
 * A logged line must be drained from the sink's staging area and frames must run before it can be
 * seen as a row, which the fixture's append does in one go. Rows exist as widgets just near the
 * view, so several tests read the row source instead of the widgets. The last test logs from
 * several threads and lets the message handler bring the lines over.
 */
#include "log_widget_fixture.h"
#include "support/property_table.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/message_handler_private.h"
#include "zr/text/zr_text_area.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zr::test {
namespace {

class LogWidgetTest : public LogWidgetFixture {};

TEST_F(LogWidgetTest, LinesBecomeRowsWithTextAreas) {
    append({"first", "second", "third"});
    ASSERT_EQ(rowCount(), 3);
    // A row widget wraps its text area as first child; later tests reach the displayed text by the
    // same path.
    ZRVirtualListRow* row = widget->getRowWidget(1);
    ASSERT_NE(row, nullptr);
    auto* area = typedCast<ZRTextArea>(row->getFirstChild());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getText().view(), "second");
    EXPECT_TRUE(area->getWordWrap());
    EXPECT_GT(row->getRect().h, 0);
}

TEST_F(LogWidgetTest, SelectAllCopiesEveryLineWithoutTrailingNewline) {
    append({"only"});
    widget->textSelectAll();
    EXPECT_EQ(widget->textSelectGetText().view(), "only");
    append({"two", "three"});
    // Selecting again after the append brings the two new rows into the selection. Newlines stand
    // between rows, with none after the last.
    widget->textSelectAll();
    EXPECT_EQ(widget->textSelectGetText().view(), "only\ntwo\nthree");
    EXPECT_TRUE(widget->textSelectCopyToClipboard());
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "only\ntwo\nthree");
}

TEST_F(LogWidgetTest, SelectionByRowsSurvivesRowsLeavingTheView) {
    // Line numbers match row indexes, 0 to 1999, so the expected texts below can be read off the
    // positions.
    append({"line number 0"});
    std::vector<std::string> lines;
    for (int i = 1; i < 2000; ++i) lines.push_back("line number " + std::to_string(i));
    for (const std::string& l : lines) {
        LogMsg msg;
        msg.text = qk::ImmutableString(l);
        sink->log(msg);
    }
    sink->drainStaged();
    settle();
    // Row 2 must have no widget at this point; otherwise the cases below would not show that
    // selected text can be had for rows out of view.
    ASSERT_EQ(widget->getRowWidget(2), nullptr) << "the view sits at the bottom, rows " << widget->firstVisibleRow()
                                                << ".." << widget->lastVisibleRow();
    struct Case {
        LogWidgetTextPos start, stop;
        const char* text;
    };
    // The stop column is exclusive and -1 means the end of the line. In "line number 2" column 5
    // is where "number" starts, and stopping at column 4 of row 4 keeps "line". "line number " is
    // 12 characters long, so column 12 of row 1998 gives "1998". A start after the stop yields the
    // same text as the two swapped.
    const Case cases[] = {
        {{2, 5}, {4, 4}, "number 2\nline number 3\nline"},
        {{4, 4}, {2, 5}, "number 2\nline number 3\nline"}, // dragged upwards
        {{3, 5}, {3, 11}, "number"},
        {{3, 5}, {3, -1}, "number 3"},
        {{1998, 12}, {1999, -1}, "1998\nline number 1999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        widget->textSelect(c.start, c.stop);
        EXPECT_EQ(widget->textSelectGetText().view(), c.text);
    }
}

TEST_F(LogWidgetTest, ClearingTheDisplayKeepsTheSinkLines) {
    append({"a", "b"});
    widget->clearLogDisplay();
    settle();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(sink->getEntryCount(), 2u);
    append({"c"});
    ASSERT_EQ(rowCount(), 1);
    EXPECT_EQ(widget->getMemLogSource().getRowText(0).view(), "c");
    // Clearing moves just the point from which the source shows lines, so resetting it brings back
    // "a" and "b" ahead of "c".
    widget->getMemLogSource().resetToStart();
    EXPECT_EQ(rowCount(), 3);
}

TEST_F(LogWidgetTest, SuperWheelZoomsTheFontOnly) {
    append({"zoom"});
    const float size = widget->getFontSpec().getSize();
    const int64_t scrollBefore = widget->getScrollInfo().y.position;
    auto wheel = [&](float dy, ModifierKeys mods) {
        WidgetEvent e(EventType::Wheel);
        e.wheelDeltaY = dy;
        e.modifierKeys = mods;
        return widget->invokeEvent(e);
    };
    // A delta of 24 is one step: -24 doubles the zoom and +24 halves it. From 2.0 two steps of +24
    // give 1.0 and then 0.5.
    EXPECT_TRUE(wheel(-24, modifier::kSuper));
    EXPECT_FLOAT_EQ(widget->getFontZoom(), 2.0f);
    // The font spec is read after frames have run, so that the new zoom has reached the style.
    settle();
    EXPECT_FLOAT_EQ(widget->getFontSpec().getSize(), size * 2);
    EXPECT_TRUE(wheel(24, modifier::kSuper));
    EXPECT_TRUE(wheel(24, modifier::kSuper));
    EXPECT_FLOAT_EQ(widget->getFontZoom(), 0.5f);
    // Ten halvings from 0.5 and then twenty doublings run well past both ends, so the zoom has to
    // stop at its limits.
    for (int i = 0; i < 10; ++i) wheel(24, modifier::kSuper);
    EXPECT_FLOAT_EQ(widget->getFontZoom(), ZRLogWidget::kMinZoom);
    for (int i = 0; i < 20; ++i) wheel(-24, modifier::kSuper);
    EXPECT_FLOAT_EQ(widget->getFontZoom(), ZRLogWidget::kMaxZoom);
    EXPECT_EQ(widget->getScrollInfo().y.position, scrollBefore) << "zooming does not scroll";

    widget->setEnableWheelZoom(false);
    wheel(24, modifier::kSuper);
    EXPECT_FLOAT_EQ(widget->getFontZoom(), ZRLogWidget::kMaxZoom);
}

TEST_F(LogWidgetTest, ColorizeRebuildsRowsWithAndWithoutColour) {
    append({"careful"}, LogLevel::Warning);
    // Gives "?" when the row has no widget or its child is not a text area, so that a missing row
    // fails the comparison with a readable value.
    auto areaText = [&](int r) {
        ZRVirtualListRow* row = widget->getRowWidget(r);
        auto* area = row != nullptr ? typedCast<ZRTextArea>(row->getFirstChild()) : nullptr;
        return area != nullptr ? std::string(area->getText().view()) : std::string("?");
    };
    const std::string stored(sink->getEntry(0).text.view());
    EXPECT_EQ(stored, "\x1b[33mcareful\x1b[0m") << "the sink colours what it stores";
    EXPECT_EQ(areaText(0), "\x1b[33m" + stored + "\x1b[0m") << "the row colours by level again";
    // The switch also reaches the sink, so lines logged from here on are stored without codes,
    // while the entry already stored keeps the ones it has.
    widget->setColorize(false);
    settle();
    EXPECT_FALSE(sink->colorize);
    EXPECT_EQ(areaText(0), stored) << "stored colour codes stay";
    append({"plain"}, LogLevel::Warning);
    EXPECT_EQ(areaText(1), "plain");
}

TEST_F(LogWidgetTest, WordWrapReachesEveryRow) {
    append({"x", "y"});
    // The rows already exist with wrapping on, so the change has to reach their text areas as well
    // as rows made later.
    widget->setWordWrap(false);
    settle();
    for (int r = 0; r < 2; ++r) {
        auto* area = typedCast<ZRTextArea>(widget->getRowWidget(r)->getFirstChild());
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->getWordWrap());
    }
}

TEST_F(LogWidgetTest, FindShortcutOpensTheBoxAndCloseShutsIt) {
    append({"hello"});
    WidgetEvent find(EventType::Shortcut);
    // A shortcut event carries the id of its command in value, so the id is cast to that field's
    // signed type.
    find.value = int32_t(makeZRID("find"));
    EXPECT_TRUE(widget->invokeEvent(find));
    settle();
    EXPECT_TRUE(widget->isSearchBoxVisible());
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(makeZRID("close"));
    EXPECT_TRUE(widget->invokeEvent(close));
    EXPECT_FALSE(widget->isSearchBoxVisible());
    EXPECT_FALSE(widget->invokeEvent(close)) << "with the box closed Escape falls through";
}

TEST_F(LogWidgetTest, ScrollToAFarRowReachesIt) {
    for (int i = 0; i < 500; ++i) {
        LogMsg msg;
        msg.text = qk::ImmutableString("row " + std::to_string(i));
        sink->log(msg);
    }
    sink->drainStaged();
    settle();
    // The scroll takes a number of frames to arrive. The loop stops after 70 so that a scroll that
    // never ends fails the next check instead of hanging the test.
    widget->scrollToTextPos({3, 0});
    for (int i = 0; i < 70 && widget->isScrollPending(); ++i) runFrame();
    EXPECT_FALSE(widget->isScrollPending());
    EXPECT_NE(widget->getRowWidget(3), nullptr);
    EXPECT_LE(widget->firstVisibleRow(), 3);
    EXPECT_GE(widget->lastVisibleRow(), 3);
}

TEST_F(LogWidgetTest, ReflectedSwitchesFollowTheTable) {
    expectPropertyTable(
        ZRLogWidget::staticTypeProperties(), ZRListViewVirtual::staticTypeProperties(),
        {{"word-wrap", "Word Wrap", "Wrap long lines in the log widget.", PropertyKind::Bool},
         {"colorize", "Colorize", "Interpret ANSI color codes in log messages.", PropertyKind::Bool},
         {"wheel-zoom", "Mouse Wheel Zoom", "Zoom font size with the mouse wheel.", PropertyKind::Bool}},
        "ZRLogWidget");
    const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
    // Sets a property from text, as a resource or an inspector would supply it, and returns
    // whether the property took the value.
    const auto set = [&](const char* key, const char* text) {
        const PropertyContext c = props.context.getChildContext(props.ownProps.getProp(key), 0);
        return c.property->setFromVariant(c, ZRValue(qk::ImmutableString(text)));
    };
    const auto read = [&](const char* key) {
        const PropertyContext c = props.context.getChildContext(props.ownProps.getProp(key), 0);
        return c.property->getString(c, false).toString();
    };
    for (const char* key : {"word-wrap", "colorize", "wheel-zoom"}) {
        SCOPED_TRACE(key);
        const std::string before = read(key);
        // Flips each switch from whatever it currently is, so no default is assumed: "true" gets
        // "no" and must read "false", otherwise "YES" must read "true". The capitals show that the
        // words are accepted in upper case too.
        ASSERT_TRUE(set(key, before == "true" ? "no" : "YES"));
        EXPECT_EQ(read(key), before == "true" ? "false" : "true");
        const PropertyContext c = props.context.getChildContext(props.ownProps.getProp(key), 0);
        // A null value is refused, and the checks after the loop still find each property equal to
        // its getter. That also shows that each key is tied to the right member.
        EXPECT_FALSE(c.property->setFromVariant(c, ZRValue()));
    }
    EXPECT_EQ(widget->getWordWrap(), read("word-wrap") == "true");
    EXPECT_EQ(widget->getColorize(), read("colorize") == "true");
    EXPECT_EQ(widget->getEnableWheelZoom(), read("wheel-zoom") == "true");
}

TEST(LogWidgetConcurrent, LinesFromFourThreadsReachTheView) {
    // Plain fixture use inside a concurrent suite: the threads only log.
    class Body : public LogWidgetFixture {
    public:
        // The base test class leaves this pure virtual, so it needs a body before the class can be
        // instantiated. The work is in run(), which calls SetUp and TearDown itself because the
        // test framework does not run this object.
        void TestBody() override {}
        void run() {
            SetUp();
            Logger logger(qk::ImmutableString("Threads"), LogLevel::Trace);
            logger.addSink(sink.get(), false);
            std::vector<std::thread> threads;
            // The thread number is captured by value, since the loop changes it while threads
            // start. The logger is captured by reference and outlives the threads because they are
            // joined below.
            for (int t = 0; t < 4; ++t)
                threads.emplace_back([&logger, t] {
                    for (int i = 0; i < 50; ++i) logger.logPrintf(LogLevel::Info, "t%d-%d", t, i);
                });
            for (std::thread& th : threads) th.join();
            // Lines from other threads arrive by way of messages to this thread, so each round
            // handles messages and then runs frames. It ends once all 4 x 50 = 200 rows are there,
            // or after five rounds.
            for (int i = 0; i < 5 && rowCount() < 200; ++i) {
                MessageHandlerPrivate::current()->processMessages();
                settle();
            }
            EXPECT_EQ(rowCount(), 200);
            // The row count alone would miss one line lost and another doubled; 200 distinct texts
            // in 200 rows rule that out.
            std::set<std::string> seen;
            for (int r = 0; r < rowCount(); ++r) seen.insert(std::string(widget->getMemLogSource().getRowText(r).view()));
            EXPECT_EQ(seen.size(), 200u) << "every line once";
            TearDown();
        }
    } body;
    body.run();
}

} // namespace
} // namespace zr::test
