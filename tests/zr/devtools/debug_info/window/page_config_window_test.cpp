/*
 * Exercises the configuration page by clicking, typing and setting values in its rows, then
 * reading the options those rows edit. Rows are found by section title and label, since their ids
 * are made from those texts. A test usually opens one section, finds a row in it, changes the
 * value and compares the context's options, the system's IO settings or another row on the same
 * variable. The fixture also installs the factory for the statistics window, which one of the
 * options opens.
 */
#include "page_window.h"

#include "zr/containers/zr_expander.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/zr_check_box.h"
#include "zr/devtools/debug_info/pages/page_config.h"
#include "zr/devtools/debug_info/zr_render_stats.h"
#include "zr/list/zr_list_box.h"
#include "zr/runtime/context.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/render_stats_window_factory.h"
#include "zr/layout/gap_hit_size.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/keysym.h>

// The configuration page in a real window: rows clicked and typed into
// through XTest, and what the options they edit then do.

namespace e2e {
namespace {

class PageConfigConcurrent : public PageWindow<zr::PageConfig> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openWithPage(700, 640, kEmptyScene, 620);
        zr::installRenderStatsWindow();
    }
    // The factory is set through a free function rather than on the fixture, so it is cleared here
    // to keep it from reaching the next test.
    void TearDown() override {
        zr::setRenderStatsWindowFactory(nullptr);
        PageWindow<zr::PageConfig>::TearDown();
    }
    zr::ContextOptions& options() { return context->options; }
    zr::ZRExpander* section(const char* title) {
        return page->findWidget<zr::ZRExpander>(zr::makeZRID(title));
    }
    // Opens only that section, so its rows are on screen.
    zr::ZRExpander* openSection(const char* title) {
        for (zr::ZRWidget* c = page->getList()->getListLayout().getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (auto* e = zr::typedCast<zr::ZRExpander>(c)) e->setValue(0);
        zr::ZRExpander* e = section(title);
        if (e != nullptr) e->setValue(1);
        settle(30);
        return e;
    }
    // Accepts a null section and returns null for it, so a missing section shows up in the
    // caller's check of the row instead of crashing here.
    template <typename W> W* row(zr::ZRWidget* in, const char* label) {
        return in != nullptr ? in->findWidget<W>(zr::makeZRID(label)) : nullptr;
    }
    // A window that is closing can still hang in the tree, so dying ones do not count as open.
    bool hasRenderStatsWindow() {
        for (zr::ZRWidget* c = viewport->root->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (zr::typedCast<zr::RenderStatsWindow>(c) != nullptr && !c->isDying()) return true;
        return false;
    }
};

TEST_F(PageConfigConcurrent, SectionsInOrderWithoutTheSamples) {
    std::vector<std::string> titles;
    for (zr::ZRWidget* c = page->getList()->getListLayout().getFirstChild(); c != nullptr; c = c->getNextSibling())
        titles.emplace_back(c->getText().view());
    EXPECT_EQ(titles, (std::vector<std::string>{"System and Rendering", "Navigation and Focus", "Viewports",
                                                "Animation", "Window", "Layout", "Mouse, Touch and Gamepad Input",
                                                "Scrolling", "Menu", "Button", "Select dropdown", "Tooltip"}));
    // With the sixteen sliders left out, 67 entries stand for 83 rows in all. Adding or removing a
    // bound row changes this number.
    EXPECT_EQ(page->getBindings().entryCount(), 67) << "every row but the sixteen sliders";
}

TEST_F(PageConfigConcurrent, ClickedSwitchesTakeEffectOnTheNextFrames) {
    zr::ZRExpander* system = openSection("System and Rendering");
    ASSERT_NE(system, nullptr);
    auto* stats = row<zr::ZRCheckBox>(system, "Show render stats");
    ASSERT_NE(stats, nullptr);
    EXPECT_FALSE(hasRenderStatsWindow());
    clickOn(stats);
    EXPECT_TRUE(options().showRenderStats) << saveLastFrame("config-stats");
    EXPECT_TRUE(hasRenderStatsWindow()) << "the context opens the statistics window";
    clickOn(stats);
    // Closing needs extra frames before the window is gone or marked as dying.
    settle();
    EXPECT_FALSE(options().showRenderStats);
    EXPECT_FALSE(hasRenderStatsWindow());

    auto* vsync = row<zr::ZRCheckBox>(system, "Vertical sync");
    ASSERT_NE(vsync, nullptr);
    EXPECT_EQ(vsync->getValue(), 1);
    clickOn(vsync);
    // The same click has to reach two places: the shared IO settings and the value the host hands
    // to the native side.
    EXPECT_FALSE(zr::ZRSystem::getIO().verticalSync);
    EXPECT_FALSE(host->verticalSync()) << "the native side reads it from the host";
    // The second click puts vertical sync back on, as the test found it.
    clickOn(vsync);
    EXPECT_TRUE(zr::ZRSystem::getIO().verticalSync);
}

TEST_F(PageConfigConcurrent, RowsOnOneVariableStayInStep) {
    zr::ZRExpander* system = openSection("System and Rendering");
    auto* first = row<zr::ZRCheckBox>(system, "Enable viewports");
    // This row is looked up in a section that is still collapsed, so the test also shows that
    // hidden rows are found and kept up to date.
    auto* second = row<zr::ZRCheckBox>(section("Viewports"), "Enable viewports");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both rows have the same label and therefore the same id. Without this check the lookups
    // could have returned one widget, and the comparison would prove nothing.
    ASSERT_NE(first, second);
    clickOn(first);
    EXPECT_TRUE(options().enableViewports);
    EXPECT_EQ(second->getValue(), 1) << "the other section's row follows";

    zr::ZRExpander* tooltip = openSection("Tooltip");
    auto* die = row<zr::ZRNumberEditFloat>(tooltip, "Die anim duration");
    auto* show = row<zr::ZRNumberEditFloat>(tooltip, "Show anim duration");
    ASSERT_NE(die, nullptr);
    ASSERT_NE(show, nullptr);
    EXPECT_DOUBLE_EQ(die->getValueDouble(), 0.1);
    // The value is set from code, so the change event is sent by hand to make the page write it to
    // the option. Both rows edit tooltipDieAnimDuration, which is why 0.75 then appears in the
    // other one too.
    show->setValueDouble(0.75);
    sendChanged(show);
    EXPECT_DOUBLE_EQ(options().tooltipDieAnimDuration, 0.75);
    EXPECT_DOUBLE_EQ(die->getValueDouble(), 0.75);
}

TEST_F(PageConfigConcurrent, TypedValuesAreClampedToTheRowsRange) {
    zr::ZRExpander* system = openSection("System and Rendering");
    auto* edit = row<zr::ZRNumberEditInt>(system, "Max atlas item size X");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getValue(), 128);
    clickOn(edit);
    // Ctrl+A selects the old 128 so that the digits replace it. Ctrl must be up again before they
    // are typed, or they would arrive as shortcuts.
    holdKey(XK_Control_L, true);
    tapKey(XK_a);
    holdKey(XK_Control_L, false);
    // Types 5000 and confirms with Return. The row's upper limit is 2048, so that is what both the
    // option and the field end up with.
    for (unsigned long key : {XK_5, XK_0, XK_0, XK_0, XK_Return}) tapKey(key);
    settle();
    EXPECT_EQ(options().maxAtlasItemSizeX, 2048) << saveLastFrame("config-clamp");
    EXPECT_EQ(edit->getValue(), 2048);
}

TEST_F(PageConfigConcurrent, GapHitWidthsComeFromTheOptions) {
    zr::ZRExpander* layout = openSection("Layout");
    // The trailing space belongs to the label. The id is made from the exact text, so the lookup
    // would fail without it.
    auto* mouse = row<zr::ZRNumberEditInt>(layout, "Layout gap hit width ");
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->getValue(), 9);
    mouse->setValue(30);
    sendChanged(mouse);
    EXPECT_EQ(options().layoutGapHitWidth, 30);
    EXPECT_EQ(zr::gapHitSizePx(false, qk::DimensionConverter{96, 96}), 30);
    // 192 against a base of 96 doubles the size, so 80 pixels mean a touch width of 40 before
    // scaling. The mouse width of 30 set above does not affect it.
    EXPECT_EQ(zr::gapHitSizePx(true, qk::DimensionConverter{96, 192}), 80) << "touch width, scaled";
}

} // namespace
} // namespace e2e
