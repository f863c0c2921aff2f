#include "child_process.h"
#include "window_app.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/devtools/debug_info/zr_log_widget_search_box.h"
#include "zr/runtime/log_msg.h"
#include "zr/runtime/log_sink_memory.h"
#include "zr/text/zr_edit_field.h"
#include "zr/text/zr_text_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <X11/keysym.h>

// The log widget in a real window: the user drags a selection across rows
// with XTest, copies it with Ctrl+C for another program to read from the
// CLIPBOARD, and finds a line through the search box.

namespace e2e {
namespace {

const char* const kLog = "ZRLogWidget\n"
                         "\tid log\n"
                         "\tlp\n\t\twidth 380\n\t\theight 200\n";

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRLogWidget { font-family: monospace; font-size: 14px }"
                           "ZRTextArea { color: #f0f0f0 }";

std::string clipboardOfTheServer() {
    return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
}

// Red clearly above green and blue: the active match's highlight over the
// dark background, which no text pixel has.
bool reddish(uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    return r > g + 50 && r > b + 50;
}

class LogWidgetWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerDevtoolsWidgets();
        open(400, 220, kLog, kSheet);
        if (HasFatalFailure()) return;
        log = zr::typedCast<zr::ZRLogWidget>(widget("log"));
        ASSERT_NE(log, nullptr);
        sink = std::make_unique<zr::LogSinkMemory>(zr::LogLevel::Trace);
        log->setLogSink(sink.get());
        zr::ZRWidget::setFocusedWidget(log, 0);
        // The list takes the new source (a reset) before any line arrives.
        settle();
    }
    void TearDown() override {
        if (log != nullptr) log->setLogSink(nullptr);
        WindowApp::TearDown();
    }
    void append(const std::vector<std::string>& lines) {
        for (const std::string& text : lines) {
            zr::LogMsg msg;
            msg.text = qk::ImmutableString(text);
            msg.level = zr::LogLevel::Info;
            sink->log(msg);
        }
        sink->drainStaged();
        settle();
    }
    zr::ZRTextArea* rowArea(int row) {
        zr::ZRVirtualListRow* w = log->getRowWidget(row);
        return w != nullptr ? zr::typedCast<zr::ZRTextArea>(w->getFirstChild()) : nullptr;
    }
    // A window point on the first display line of a row where the row's
    // own hit test gives that byte offset.
    qk::Vec2T<int> pointAt(int row, int offset) {
        zr::ZRTextArea* area = rowArea(row);
        EXPECT_NE(area, nullptr) << "row " << row;
        if (area == nullptr) return {};
        const qk::RectT<int> r = area->getRectInRoot();
        const int y = area->getLineHeightPixels() / 2;
        for (int x = 0; x < r.w; ++x)
            if (area->byteIndexFromPoint({x, y}) == offset) return {r.x + x, r.y + y};
        ADD_FAILURE() << "no point for offset " << offset << " in row " << row;
        return {};
    }
    void chord(unsigned long modifier, unsigned long keysym) {
        holdKey(modifier, true);
        tapKey(keysym);
        holdKey(modifier, false);
        settle(2);
    }
    // Frames over that much of the process clock, for what animates: the
    // search box's drawer and the scrolling to a match.
    void pass(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i)
            step(1.0 / 60);
    }
    void type(const std::string& text) {
        for (char c : text)
            tapKey(static_cast<unsigned long>(c));
        settle();
    }
    // Pixels of the highlight's colour in a row's band.
    int reddishPixels(int row) {
        zr::ZRTextArea* area = rowArea(row);
        if (area == nullptr) return -1;
        const qk::RectT<int> r = area->getRectInRoot();
        const Screenshot shot = capture();
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                n += reddish(shot.at(x, y)) ? 1 : 0;
        return n;
    }

    zr::ZRLogWidget* log = nullptr;
    std::unique_ptr<zr::LogSinkMemory> sink;
};

TEST_F(LogWidgetWindowConcurrent, DraggedSelectionAcrossRowsIsCopied) {
    append({"alpha one", "bravo two", "charlie three", "delta four", "echo five"});
    ASSERT_NE(rowArea(4), nullptr) << saveLastFrame("rows");
    const qk::Vec2T<int> from = pointAt(1, 6), to = pointAt(3, 5);
    if (HasFailure()) return;

    // From "two" in the second line down to the middle of the fourth.
    pointerTo(from.x, from.y);
    settle(2);
    button(1, true);
    settle(2);
    pointerTo((from.x + to.x) / 2, (from.y + to.y) / 2);
    settle(2);
    pointerTo(to.x, to.y);
    settle(2);
    button(1, false);
    settle(2);

    EXPECT_EQ(std::string(log->textSelectGetText().view()), "two\ncharlie three\ndelta") << saveLastFrame("drag");
    chord(XK_Control_L, XK_c);
    EXPECT_EQ(clipboardOfTheServer(), "two\ncharlie three\ndelta");
}

TEST_F(LogWidgetWindowConcurrent, SearchBoxFindsHighlightsAndScrollsToTheMatch) {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(i == 5 ? "a needle in the log" : "line " + std::to_string(i));
    append(lines);
    pass(0.5);
    ASSERT_GT(log->firstVisibleRow(), 5) << "the view follows the newest lines; " << saveLastFrame("bottom");

    chord(XK_Control_L, XK_f);
    pass(1.0);
    ASSERT_TRUE(log->isSearchBoxVisible()) << saveLastFrame("find");
    zr::ZRLogWidgetSearchBox* box = log->getSearchBox();
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), box->getFindField()) << "typing goes to the find field";
    type("needle");
    pass(1.5);

    const zr::LogSearcher& searcher = log->getSearcher();
    ASSERT_EQ(searcher.getResults().size(), 1u);
    EXPECT_EQ(searcher.getResults()[0].row, 5);
    EXPECT_EQ(searcher.getResults()[0].offset, 2);
    EXPECT_EQ(searcher.getActiveResult(), 0);
    EXPECT_EQ(std::string(box->getCountLabel()->getText().view()), "1 of 1");
    EXPECT_LE(log->firstVisibleRow(), 5) << saveLastFrame("scrolled");
    EXPECT_GE(log->lastVisibleRow(), 5);
    // Scrolled below the search box, not under it.
    ASSERT_NE(rowArea(5), nullptr);
    EXPECT_GE(rowArea(5)->getRectInRoot().y, log->getRectInRoot().y + log->visibleSearchBoxHeight());

    // The active match is drawn in the highlight's second colour; a line
    // without a match has none of it.
    EXPECT_GT(reddishPixels(5), 20) << saveLastFrame("highlight");
    EXPECT_EQ(reddishPixels(6), 0) << saveLastFrame("highlight");

    // Escape closes the box and gives the keys back to the log.
    tapKey(XK_Escape);
    pass(1.0);
    EXPECT_FALSE(log->isSearchBoxVisible());
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), log);
    EXPECT_TRUE(searcher.getResults().empty());
}

} // namespace
} // namespace e2e
