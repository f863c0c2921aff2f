/*
 * Checks the event viewer page by comparing the text it logs with exact expected lines. The
 * fixture opens a small scene with the page beside it, attaches a reader to the page's sink and
 * throws away what opening the window logged. A test then acts, by pointer or by invoking an event
 * directly, and drains the lines with taken(). Draining is what ties a line to an action, so a
 * skipped or extra taken() shifts what the following expectation sees.
 */
#include "page_window.h"

#include "zr/devtools/debug_info/pages/page_events.h"
#include "zr/devtools/debug_info/zr_debug_window.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The event viewer in a real window: clicks through XTest on the
// application's widgets and on the page's own.

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

// The second button has no id on purpose, so it can be reached just as the sibling after
// app_button. A widget placed between the two would change what unnamed() returns.
const char* const kScene = "ZRButton\n"
                           "\tid app_button\n"
                           "\ttext Play\n"
                           "\tlp\n\t\twidth 120\n\t\theight 30\n"
                           "ZRButton\n"
                           "\ttext Unnamed\n"
                           "\tlp\n\t\twidth 120\n\t\theight 30\n";

class PageEventViewerConcurrent : public PageWindow<zr::PageEventViewer> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        // A fatal assertion leaves just the function it is in, so the failure has to be asked for
        // before going on to use a window or page that may not exist.
        if (HasFatalFailure()) return;
        openWithPage(640, 420, kScene, 300);
        if (HasFatalFailure()) return;
        reader = std::make_unique<SinkReader>(page->getSink());
        // Shown as a tab is: from hidden to visible.
        page->setVisibility(zr::Visibility::Gone);
        page->setVisibility(zr::Visibility::Visible);
        settle();
        // Drops the lines that showing the page produced, so that a test's first taken() starts
        // from nothing.
        taken();
    }
    // The lines since the last call; the pointer's hover changes only when
    // asked for.
    Lines taken(bool withHover = false) {
        // Hover lines that are filtered out are gone, not kept for the next call. They have still
        // used up their numbers in the log.
        Lines out;
        for (std::string& line : reader->taken())
            if (withHover || line.find("HoverChanged") == std::string::npos) out.push_back(std::move(line));
        return out;
    }
    void clickWidget(zr::ZRWidget* w) {
        // Aims at the middle in window pixels: a 120 by 30 button at (10, 20) is clicked at (70,
        // 35).
        const qk::RectT<int> r = w->getRectInRoot(false);
        click(r.x + r.w / 2, r.y + r.h / 2);
        settle();
    }
    zr::ZRWidget* unnamed() { return widget("app_button")->getNextSibling(); }
    zr::ZRWidget* own(const char* id) { return page->findWidget<zr::ZRWidget>(zr::makeZRID(id)); }

    std::unique_ptr<SinkReader> reader;
};

TEST_F(PageEventViewerConcurrent, LogsClicksElsewhereButNoneOfItsOwn) {
    ASSERT_TRUE(page->isListening());
    clickWidget(widget("app_button"));
    // Moving the pointer onto the button takes number 0 and the click takes number 1, which is why
    // hover lines are asked for here.
    EXPECT_EQ(taken(true), (Lines{"0: HoverChanged (ZRButton) id: (unavailable)", "1: Click (ZRButton) id: (unavailable)"}))
        << "no press, no release" << saveLastFrame("events");
    clickWidget(unnamed());
    // The number jumps from 1 to 4 because taken() left out the hover lines in between. A widget
    // without an id ends in "id: " with nothing behind it, unlike the placeholder shown for
    // app_button.
    EXPECT_EQ(taken(), Lines{"4: Click (ZRButton) id: "}) << "no id, nothing after it";

    clickWidget(page->getLogWidget());
    clickWidget(own("clear"));
    EXPECT_TRUE(taken().empty()) << "the page's own widgets are left out";

    // The pause button is a toggle with value 1 while paused, so the same click further down
    // resumes logging.
    clickWidget(own("pause"));
    ASSERT_EQ(own("pause")->getValue(), 1);
    clickWidget(widget("app_button"));
    EXPECT_TRUE(taken().empty()) << "paused";
    clickWidget(own("pause"));
    clickWidget(widget("app_button"));
    const Lines resumed = taken();
    ASSERT_EQ(resumed.size(), 1u);
    // Text and number are compared apart, since the number depends on how many hover lines came
    // before. The part from the first colon on is fixed; the part before it must be the entry
    // count less one, as numbering starts at 0.
    EXPECT_EQ(resumed[0].substr(resumed[0].find(':')), ": Click (ZRButton) id: (unavailable)");
    EXPECT_EQ(resumed[0].substr(0, resumed[0].find(':')), std::to_string(page->getSink().getEntryCount() - 1))
        << "the count goes on where it was";
}

TEST_F(PageEventViewerConcurrent, HiddenItHearsNothing) {
    page->setVisibility(zr::Visibility::Gone);
    // Asked without settling first: hiding has to stop the listening at once, not a frame later.
    EXPECT_FALSE(page->isListening());
    clickWidget(widget("app_button"));
    EXPECT_TRUE(taken().empty());
    page->setVisibility(zr::Visibility::Visible);
    settle();
    EXPECT_TRUE(page->isListening());
    clickWidget(widget("app_button"));
    // Number 0 shows that the click made while hidden was not counted. No hover line comes first
    // because the pointer was already resting on the button.
    EXPECT_EQ(taken(), Lines{"0: Click (ZRButton) id: (unavailable)"});
}

// Text of up to 24 characters is shown whole and longer text is cut to 24 with three dots added.
// The 30-character case ends after "x", and the case of exactly 24 guards the boundary.
TEST_F(PageEventViewerConcurrent, ChangesShowValueAndShortenedText) {
    zr::ZRWidget* button = widget("app_button");
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"short", "'short'"},
        {"abcdefghijklmnopqrstuvwxyz0123", "'abcdefghijklmnopqrstuvwx...'"},
        {"abcdefghijklmnopqrstuvwx", "'abcdefghijklmnopqrstuvwx'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        button->setText(qk::ImmutableString(c.text));
        zr::WidgetEvent changed(zr::EventType::Changed);
        // The event is built by hand instead of coming from input, so its target has to be filled
        // in before it is dispatched.
        changed.target = button;
        button->invokeEvent(changed);
        const Lines lines = taken();
        ASSERT_EQ(lines.size(), 1u);
        const std::string tail = std::string(", value: 0.00 (") + c.shown + ")";
        // Compares the end of the line, as the number at its start differs from case to case.
        EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
    }
}

TEST_F(PageEventViewerConcurrent, NothingInsideTheDebugWindowOrAnotherViewerIsLogged) {
    auto* debug = new zr::ZRDebugWindow();
    viewport->root->addChildRelative(debug, zr::WidgetZRel::Before, nullptr);
    auto* other = new zr::PageEventViewer();
    root->addChildRelative(other, zr::WidgetZRel::Before, nullptr);
    settle();
    // The filter is asked directly first, about widgets in two different subtrees; the click on
    // the pin latch below then shows that the listening path obeys it too.
    EXPECT_FALSE(page->allowLog(debug->inspectLatch()));
    EXPECT_FALSE(page->allowLog(other->getLogWidget()));
    EXPECT_FALSE(page->allowLog(nullptr));
    EXPECT_TRUE(page->allowLog(widget("app_button")));
    zr::ZRWidget loose;
    EXPECT_FALSE(page->allowLog(&loose)) << "not in a tree";
    zr::WidgetEvent click(zr::EventType::Click);
    debug->pinLatch()->invokeEvent(click);
    EXPECT_TRUE(taken().empty());
    // The test deletes both widgets itself while the window they were added to is still open.
    delete debug;
    delete other;
}

TEST(PageEventViewerNames, EveryKindHasItsName) {
    EXPECT_EQ(zr::PageEventViewer::getEventTypeStr(zr::EventType::Click), "Click");
    EXPECT_EQ(zr::PageEventViewer::getEventTypeStr(zr::EventType::KeyChar), "KeyChar");
    EXPECT_EQ(zr::PageEventViewer::getEventTypeStr(zr::EventType::Custom), "Custom");
    // A value cast from an integer that matches no named kind must still give a printable text.
    EXPECT_EQ(zr::PageEventViewer::getEventTypeStr(zr::EventType(26)), "[UNKNOWN]");
}

} // namespace
} // namespace e2e
