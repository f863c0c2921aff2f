/*
 * Drives ZRDocumentTabBar and checks that its tab list, strip children, active index and callback
 * log agree. The fixture pins three tabs to 80 pixels without spacing, so pointer positions follow
 * from the first tab's left edge. Some tests call the bar directly, some send events to a tab's
 * own buttons, and the drag test feeds viewport input and runs a frame after each step. Requests
 * come back through callbacks, and in the drag test the owner's handler does the actual move.
 */
#include "input_fixture.h"
#include "zr/containers/tabs/zr_document_tab_bar.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

// What the bar reported, as "select 1", "close 0", "move 0 1", "context 2".
struct Calls {
    std::vector<std::string> log;
    // The handlers cast the user pointer back without a check, so setCallbacks must be given a
    // Calls object along with them.
    static void select(void* u, int i) { static_cast<Calls*>(u)->log.push_back("select " + std::to_string(i)); }
    static void close(void* u, int i) { static_cast<Calls*>(u)->log.push_back("close " + std::to_string(i)); }
    static void move(void* u, int from, int to) {
        static_cast<Calls*>(u)->log.push_back("move " + std::to_string(from) + " " + std::to_string(to));
    }
    static void context(void* u, int i, ZRWidget*, qk::Vec2T<int>) {
        static_cast<Calls*>(u)->log.push_back("context " + std::to_string(i));
    }
};

// A bar across the top of the 400 x 300 viewport with three tabs of 80
// pixels, a, b and c.
class DocumentTabBarTest : public test::InputFixture {
public:
    void SetUp() override {
        InputFixture::SetUp();
        context->renderTime = 1.0;
        bar = new ZRDocumentTabBar();
        bar->setRect(0, 0, 400, 30);
        panel->addChildRelative(bar, WidgetZRel::Before, nullptr);
        bar->setCallbacks(&calls, &Calls::select, &Calls::close, &Calls::move, &Calls::context);
        bar->getStrip().setSpacing(0);
        // The blocker lives to the end of SetUp, so the first layout already sees the tabs at
        // their final width.
        AnimationBlocker blocker(true);
        for (const char* t : {"a", "b", "c"}) pin(bar->addTab(t, false));
        layout();
    }
    // Replaces the tab's layout params with a fixed width, so that positions don't depend on how
    // wide the font draws a title.
    void pin(int index) {
        LayoutParams p;
        p.setWidth(80);
        bar->tabAt(index)->setLayoutParams(p);
    }
    // Tests that read rectangles need this after a change: the bar is processed and laid out
    // first, then the strip inside it.
    void layout() {
        bar->onProcess({});
        bar->validateLayout();
        bar->getStrip().validateLayout();
    }
    std::string titles() const {
        std::string out;
        for (int i = 0; i < bar->getNumTabs(); ++i) out += std::string(bar->tabAt(i)->getTitle().view());
        return out;
    }
    bool selected(int i) const { return bar->tabAt(i)->getCSSNode().hasClass(makeZRID("selected")); }
    std::string label(int i) const { return std::string(bar->tabAt(i)->getTitleButton().getText().view()); }
    // Hands the event straight to the target at its local point 1,1, so no pointer position has to
    // hit the button.
    static void send(ZRWidget* target, EventType type, MouseButton button) {
        WidgetEvent e = WidgetEvent::at(type, 1, 1, 0);
        e.button = button;
        target->invokeEvent(e);
    }

    ZRDocumentTabBar* bar = nullptr;
    Calls calls;
};

TEST_F(DocumentTabBarTest, MovingKeepsStripAndIndexInStep) {
    struct Case {
        // The target is the index the tab has afterwards: moving 0 to 2 takes a out of "abc",
        // leaving "bc", and puts it back last as "bca". Target 3 and source -1 name no tab and
        // leave the order alone.
        int from, to;
        const char* order;
    } cases[] = {{0, 2, "bca"}, {2, 0, "cab"}, {0, 1, "bac"}, {1, 0, "bac"}, {0, 0, "abc"}, {0, 3, "abc"}, {-1, 0, "abc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // Moves would add up from case to case, so each one starts with a new bar in the order
        // "abc".
        TearDown();
        SetUp();
        bar->moveTab(c.from, c.to);
        EXPECT_EQ(titles(), c.order);
        // The strip holds the tabs in the same order, the end cap last.
        int i = 0;
        ZRWidget* w = bar->getStrip().getFirstChild();
        // After three matches w stands on the fourth child, which must exist and have no sibling
        // after it.
        for (; w != nullptr && i < 3; w = w->getNextSibling(), ++i) EXPECT_EQ(w, bar->tabAt(i)) << i;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getNextSibling(), nullptr);
    }
}

TEST_F(DocumentTabBarTest, ModifiedMarkPrecedesTheTitleOnce) {
    bar->setTabModified(1, true);
    EXPECT_EQ(label(1), "\xE2\x97\x8F b");
    bar->setTabModified(1, true);
    EXPECT_EQ(label(1), "\xE2\x97\x8F b");
    bar->setTabTitle(1, "beta");
    EXPECT_EQ(label(1), "\xE2\x97\x8F beta");
    bar->setTabModified(1, false);
    EXPECT_EQ(label(1), "beta");
    // Index 7 has no tab; the call has to be harmless, and the tooltip set next still arrives.
    bar->setTabModified(7, true);
    bar->setTabTooltip(0, "path/a");
    EXPECT_EQ(std::string(bar->tabAt(0)->getTitleButton().getTooltipText().view()), "path/a");
}

TEST_F(DocumentTabBarTest, TheActiveIndexFollowsRemovals) {
    bar->setActiveTab(2);
    EXPECT_TRUE(selected(2));
    // Tab c was active at 2 and slides to 1 when a goes, so the index drops by one with it.
    // Removing c itself then leaves -1 rather than picking a neighbour.
    bar->removeTab(0, false);
    EXPECT_EQ(bar->getActiveTab(), 1);
    EXPECT_TRUE(selected(1)) << "the class stays on the same tab";
    EXPECT_EQ(titles(), "bc");
    bar->removeTab(1, false);
    EXPECT_EQ(bar->getActiveTab(), -1);
    // With b alone left, 5 is stored as given, without clamping. Selecting 0 next shows that
    // leaving an index without a tab works too.
    bar->setActiveTab(5);
    EXPECT_EQ(bar->getActiveTab(), 5);
    bar->setActiveTab(0);
    EXPECT_TRUE(selected(0));
}

TEST_F(DocumentTabBarTest, BatchRemovalKeepsTheRestInOrder) {
    bar->addTab("d", false);
    bar->addTab("e", false);
    bar->setActiveTab(1);
    bar->removeTabsBatch({});
    EXPECT_EQ(titles(), "abcde");
    EXPECT_EQ(bar->getActiveTab(), 1);
    // Indices count positions before the batch, in ascending order: 1 takes b, the second 1 is
    // skipped, 3 takes d, 2 comes too late after 3, and 9 has no tab. The active tab b is among
    // those removed, hence -1.
    bar->removeTabsBatch({1, 1, 3, 2, 9});
    EXPECT_EQ(titles(), "ace") << "repeated and out-of-order indices are skipped";
    EXPECT_EQ(bar->getActiveTab(), -1);
}

TEST_F(DocumentTabBarTest, PressesAndClicksReachTheCallbacks) {
    ZRDocumentTab* b = bar->tabAt(1);
    // The callbacks just log, so b stays at index 1 after "close 1" and can be used for the
    // remaining steps.
    send(&b->getTitleButton(), EventType::MouseDown, MouseButton::Middle);
    EXPECT_EQ(calls.log, std::vector<std::string>{"close 1"});
    EXPECT_EQ(bar->getPressIndex(), -1) << "a middle press that closes records nothing";
    calls.log.clear();
    send(&b->getTitleButton(), EventType::MouseDown, MouseButton::Left);
    EXPECT_EQ(calls.log, std::vector<std::string>{"select 1"});
    EXPECT_EQ(bar->getPressIndex(), 1);
    send(&b->getTitleButton(), EventType::MouseUp, MouseButton::Left);
    EXPECT_EQ(bar->getPressIndex(), -1);
    calls.log.clear();
    send(&b->getCloseButton(), EventType::MouseDown, MouseButton::Left);
    EXPECT_TRUE(calls.log.empty()) << "a press on the close button selects nothing";
    send(&b->getCloseButton(), EventType::Click, MouseButton::Left);
    EXPECT_EQ(calls.log, std::vector<std::string>{"close 1"});
    calls.log.clear();
    WidgetEvent menu(EventType::ContextMenu);
    bar->tabAt(2)->getTitleButton().invokeEvent(menu);
    EXPECT_EQ(calls.log, std::vector<std::string>{"context 2"});
}

TEST_F(DocumentTabBarTest, DraggingAsksTheOwnerToMoveOncePerSlot) {
    // The owner moves the tab as the bar asks.
    bar->setCallbacks(
        this, nullptr, nullptr,
        [](void* u, int from, int to) {
            // Here the user pointer is the fixture, not calls. The layout at the end gives the bar
            // current tab rectangles before the next mouse move.
            auto* self = static_cast<DocumentTabBarTest*>(u);
            self->calls.log.push_back("move " + std::to_string(from) + " " + std::to_string(to));
            self->bar->moveTab(from, to);
            self->layout();
        },
        nullptr);
    const int x0 = bar->tabRect(0).x;
    io().invokeMouseButton(vp, {x0 + 40, 15}, MouseButton::Left, true, 0);
    frame();
    EXPECT_EQ(bar->getPressIndex(), 0);
    io().invokeMouseMove(vp, {x0 + 43, 15}, 0);
    frame();
    EXPECT_FALSE(bar->isDragging()) << "below six units";
    // These three points lie within the second slot, 80 to 160, so a single request is expected.
    // At 205 the pointer is in the third slot, and the request starts from 1 because the tab has
    // already moved there.
    for (int x : {x0 + 90, x0 + 115, x0 + 118}) {
        io().invokeMouseMove(vp, {x, 15}, 0);
        frame();
    }
    EXPECT_TRUE(bar->isDragging());
    EXPECT_EQ(calls.log, std::vector<std::string>{"move 0 1"});
    io().invokeMouseMove(vp, {x0 + 205, 15}, 0);
    frame();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"move 0 1", "move 1 2"}));
    io().invokeMouseButton(vp, {x0 + 205, 15}, MouseButton::Left, false, 0);
    frame();
    EXPECT_EQ(titles(), "bca");
    EXPECT_FALSE(bar->isDragging());
}

TEST_F(DocumentTabBarTest, DropSlotsAndVisibility) {
    const int x0 = bar->tabRect(0).x;
    EXPECT_EQ(bar->dropIndexAt(x0 + 10), 0);
    // Position 50 is still over the first tab, which spans 0 to 80, yet it gives slot 1: the slot
    // changes inside a tab, not at its edge.
    EXPECT_EQ(bar->dropIndexAt(x0 + 50), 1);
    EXPECT_EQ(bar->dropIndexAt(x0 + 390), 2) << "right of all tabs: the last index";
    EXPECT_TRUE(bar->tabFullyVisible(0));
    EXPECT_FALSE(bar->tabFullyVisible(3));
    EXPECT_EQ(bar->tabWidth(1), 80);
    EXPECT_EQ(bar->tabWidth(3), -1);
    EXPECT_EQ(bar->tabRect(1).x, x0 + 80);
    EXPECT_EQ(bar->tabLayoutParamsWidth(1), 80);
    EXPECT_EQ(bar->tabRect(9).w, 0);
    EXPECT_TRUE(bar->stripScrollSettled());
}

TEST_F(DocumentTabBarTest, TheEndCapKeepsItsEightUnits) {
    ZRWidget* cap = bar->getStrip().getLastChild();
    ASSERT_NE(cap->getLayoutParams(), nullptr);
    EXPECT_EQ(cap->getLayoutParams()->getWidth(), 8);
    // The stored width stays in unscaled units, so a scale of 2 must not turn it into 16.
    bar->onUIScaleChanged(2.0f);
    EXPECT_EQ(cap->getLayoutParams()->getWidth(), 8);
}

TEST_F(DocumentTabBarTest, ANewTabGrowsFromNothingOverItsSlotTime) {
    const int index = bar->addTab("d", true);
    EXPECT_TRUE(bar->tabAnimating(index));
    EXPECT_EQ(bar->tabLayoutParamsWidth(index), 0);
    // The animation follows renderTime, so the test sets the clock by hand before each update: the
    // width is sampled at 1.09 and the growth must be over by 1.2.
    context->renderTime = 1.0;
    AnimationManager::current().update();
    context->renderTime = 1.09;
    AnimationManager::current().update();
    const int mid = bar->tabLayoutParamsWidth(index);
    context->renderTime = 1.2;
    AnimationManager::current().update();
    EXPECT_FALSE(bar->tabAnimating(index));
    EXPECT_EQ(bar->tabLayoutParamsWidth(index), -1) << "back to its natural width";
    const int natural = bar->tabAt(index)->getPreferredSize(SizeConstraints()).prefWidth;
    // A natural width of 1 or less leaves no whole number strictly between 0 and it, so the
    // halfway check is skipped.
    if (natural > 1) {
        EXPECT_GT(mid, 0);
        EXPECT_LT(mid, natural);
    }
    AnimationBlocker blocker(true);
    const int blocked = bar->addTab("e", true);
    EXPECT_FALSE(bar->tabAnimating(blocked)) << "shown at full width at once";
}

} // namespace
} // namespace zr
