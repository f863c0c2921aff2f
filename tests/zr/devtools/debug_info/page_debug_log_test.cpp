/*
 * Tests the debug log page against the program-wide memory sink rather than the fixture's own
 * sink. Lines logged there are drained and shown in the page's log widget, and the page's buttons
 * are driven by events sent to widgets found by id. Clearing affects one page's view, while the
 * sink keeps its lines for pages opened later.
 */
#include "log_widget_fixture.h"
#include "zr/devtools/debug_info/pages/page_debug_log.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// The page over the context's own memory sink.
class PageDebugLogTest : public LogWidgetFixture {
protected:
    void SetUp() override {
        LogWidgetFixture::SetUp();
        registerDefaultWidgets();
        page = new PageDebugLog();
        page->setRect(0, 0, 400, 300);
        root->addChildRelative(page, WidgetZRel::Before, nullptr);
        settle();
    }
    // Draining moves the staged line into the sink's entries and the frames afterwards update the
    // page, so callers can check rows at once.
    void log(const char* text) {
        LogMsg msg;
        msg.text = qk::ImmutableString(text);
        ZRSystem::getMemoryLogSink()->log(msg);
        ZRSystem::getMemoryLogSink()->drainStaged();
        settle();
    }
    ZRLogWidget* pageLog() { return page->getLogWidget(); }
    void click(const char* id) {
        WidgetEvent e(EventType::Click);
        page->findWidget<ZRWidget>(makeZRID(id))->invokeEvent(e);
    }

    PageDebugLog* page = nullptr;
};

TEST_F(PageDebugLogTest, ShowsTheContextLogAndClearHidesIt) {
    ASSERT_NE(pageLog(), nullptr);
    ASSERT_NE(ZRSystem::getMemoryLogSink(), nullptr);
    EXPECT_EQ(pageLog()->getLogSink(), ZRSystem::getMemoryLogSink());
    log("before");
    // The sink is shared with the rest of the program and may already hold lines, so the count is
    // remembered and not assumed to be 1.
    const int shown = pageLog()->getMemLogSource().getRowCount();
    EXPECT_GE(shown, 1);
    click("clear");
    settle();
    EXPECT_EQ(pageLog()->getMemLogSource().getRowCount(), 0);
    log("after");
    ASSERT_EQ(pageLog()->getMemLogSource().getRowCount(), 1);
    EXPECT_EQ(pageLog()->getMemLogSource().getRowText(0).view(), "after");

    PageDebugLog second;
    ASSERT_NE(second.getLogWidget(), nullptr);
    // The new page counts the lines from before the clear plus "after", so the clear removed
    // nothing from the sink.
    EXPECT_EQ(second.getLogWidget()->getMemLogSource().getRowCount(), shown + 1) << "a new page shows every line";
}

TEST_F(PageDebugLogTest, ShowsWhatTheProgramLoggedBeforeItOpened) {
    ZRSystem::getLogger().log(LogLevel::Warning, qk::ImmutableString("No JACK server is running"));
    settle();
    PageDebugLog later;
    const ItemSourceMemLogSink& rows = later.getLogWidget()->getMemLogSource();
    bool found = false;
    // Searches all rows for a part of the text, since other lines may surround it and the logger
    // may add to the message.
    for (int r = 0; r < rows.getRowCount(); ++r)
        found = found || rows.getRowText(r).view().find("No JACK server is running") != std::string_view::npos;
    EXPECT_TRUE(found);
}

TEST_F(PageDebugLogTest, WrapStartsOnAndSwitches) {
    ZRWidget* wrap = page->findWidget<ZRWidget>(makeZRID("wrap"));
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->getValue(), 1);
    EXPECT_TRUE(pageLog()->getWordWrap());
    wrap->setValue(0);
    EXPECT_FALSE(pageLog()->getWordWrap());
}

} // namespace
} // namespace zr::test
