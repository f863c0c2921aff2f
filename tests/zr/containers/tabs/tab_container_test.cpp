/*
 * Checks that ZRTabContainer keeps its pages, tab buttons, current index and change reports in
 * agreement. Pages are children of the content root, and adding or removing one there makes the
 * container create or drop its tab. The tests reach the container by page operations, keys,
 * presses, the overflow menu and resource text, then compare the fixture's order string, button
 * values and change count. The scroll test also sets the render clock by hand and calls onProcess
 * to advance it.
 */
#include "support/property_table.h"
#include "tabs_fixture.h"

#include "zr/controls/zr_separator.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/process_props.h"

#include <gtest/gtest.h>

#include <functional>

namespace zr {
namespace {

using TabContainerTest = test::TabsFixture;

// Each case starts from pages a, b and c, runs one operation and compares the whole state. The
// order string lists pages before the bar and tab titles after it, so "xbc|abc" means that page x
// sits behind the tab still titled a.
TEST_F(TabContainerTest, PageOperationsKeepPagesAndTabsInStep) {
    struct Case {
        const char* what;
        std::function<void(test::TabsFixture&, ZRWidget**)> op;
        const char* order;
        int current;
        // Counts from the start of the case, so the first page becoming current already makes it
        // 1. Removing a page adds one even when the current page stays, while inserting or moving
        // adds none although the current index may shift.
        int changes;
    } cases[] = {
        {"the first page becomes current", [](auto&, ZRWidget**) {}, "abc|abc", 0, 1},
        {"a page inserted in the middle gets its tab between",
         [](auto& f, ZRWidget** p) {
             ZRWidget* x = f.page("x");
             f.tc->getContentRoot()->addChildRelative(x, WidgetZRel::After, p[0]);
             // The title comes after the insertion because the tab exists only once the page has
             // been added; setTabTitle returns false for a page it doesn't know.
             f.tc->setTabTitle(x, qk::ImmutableString("x"));
         },
         "axbc|axbc", 0, 1},
        {"a page put first gets the first tab",
         [](auto& f, ZRWidget**) {
             ZRWidget* x = f.page("x");
             // A null reference widget with After means the first place. Page a stays current but
             // slides from index 0 to 1, and that shift is not reported.
             f.tc->getContentRoot()->addChildRelative(x, WidgetZRel::After, nullptr);
             f.tc->setTabTitle(x, qk::ImmutableString("x"));
         },
         "xabc|xabc", 1, 1},
        {"removing the current page selects the next when it was first",
         [](auto& f, ZRWidget** p) { f.tc->getContentRoot()->removeChild(p[0]); }, "bc|bc", 0, 2},
        {"removing the current page selects its previous neighbour",
         [](auto& f, ZRWidget** p) {
             // Three reports are expected here: the first page, the switch to 2, and the removal
             // that falls back to b at index 1.
             f.tc->setValue(2);
             f.tc->getContentRoot()->removeChild(p[2]);
         },
         "ab|ab", 1, 3},
        {"removing a page after the current one keeps it",
         [](auto& f, ZRWidget** p) { f.tc->getContentRoot()->removeChild(p[2]); }, "ab|ab", 0, 2},
        {"movePage moves page and tab forward", [](auto& f, ZRWidget**) { f.tc->movePage(0, 2); }, "bca|bca", 2, 1},
        {"movePage moves page and tab back", [](auto& f, ZRWidget**) { f.tc->movePage(2, 0); }, "cab|cab", 1, 1},
        {"movePage out of range does nothing", [](auto& f, ZRWidget**) { f.tc->movePage(0, 3); }, "abc|abc", 0, 1},
        {"setValue past the end selects the last page", [](auto& f, ZRWidget**) { f.tc->setValue(3); }, "abc|abc", 2,
         2},
        {"setValue(-1) selects the last page", [](auto& f, ZRWidget**) { f.tc->setValue(-1); }, "abc|abc", 2, 2},
        {"setValue with the current index sends nothing", [](auto& f, ZRWidget**) { f.tc->setValue(0); }, "abc|abc",
         0, 1},
        {"replacePage keeps the current place and the tab, silently",
         [](auto& f, ZRWidget** p) { f.tc->replacePage(f.page("x"), p[0]); }, "xbc|abc", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt inside the loop so that neither pages nor the change count carry
        // over from the case before.
        TearDown();
        SetUp();
        // A braced list is evaluated from left to right, so the pages are certain to be added in
        // the order a, b, c.
        ZRWidget* p[3] = {addPage("a"), addPage("b"), addPage("c")};
        c.op(*this, p);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(tc->getCurrentPage(), c.current);
        EXPECT_EQ(changes, c.changes);
        // One digit per tab, 1 for the one switched on: with three pages and current page 2 this
        // becomes "001". A current page of -1 would leave zeros throughout.
        std::string expectedOn(tc->getNumPages(), '0');
        if (c.current >= 0) expectedOn[size_t(c.current)] = '1';
        EXPECT_EQ(buttonValues(), expectedOn);
        // The loop ends when the index passes the last page and the lookup gives null. On the way,
        // the current page must be the one visible page, and looking up a tab by page must give
        // the same button as looking it up by position.
        for (int i = 0; ZRWidget* page = tc->getPageWidgetAtIndex(i); ++i) {
            EXPECT_EQ(page->getVisibility() == Visibility::Visible, i == c.current) << nameOf(page);
            EXPECT_EQ(tc->getTabButtonFromPageWidget(page), tc->getTabButtonAtIndex(i)) << nameOf(page);
        }
        // Pages taken out are ours to delete.
        for (ZRWidget* page : p)
            if (page->getParent() == nullptr) delete page;
    }
}

// A page added without the hooks has no tab; a page added after it takes
// its tab's place from the next page instead.
TEST_F(TabContainerTest, APageAfterOneWithoutATabGetsItsTabBeforeTheNextPagesTab) {
    ZRWidget* a = addPage("a");
    addPage("b");
    ZRWidget* bare = page("w");
    tc->getContentRoot()->addChildRelative(bare, WidgetZRel::After, a, InvokeInfo::Internal);
    ZRWidget* x = page("x");
    // The pages are now a, w, x, b. Since w has no tab to follow, the tab of x is placed before
    // that of b, giving "axb" rather than landing at the end.
    tc->getContentRoot()->addChildRelative(x, WidgetZRel::After, bare);
    tc->setTabTitle(x, qk::ImmutableString("x"));
    EXPECT_EQ(order(), "awxb|axb");
}

TEST_F(TabContainerTest, RemovingTheLastPageLeavesNoCurrentPageAndStillReports) {
    ZRWidget* a = addPage("a");
    ZRButton* tab = tc->getTabButtonAtIndex(0);
    // The tab may be deleted at once or merely be marked as dying, so it is watched through a safe
    // pointer that can be asked after the removal. A plain pointer could dangle by then.
    WidgetSafePtr watch(tab);
    {
        AnimationBlocker blocker(true);
        tc->getContentRoot()->removeChild(a);
    }
    EXPECT_EQ(tc->getCurrentPage(), -1);
    EXPECT_EQ(tc->getCurrentPageWidget(), nullptr);
    // The second report is the change from page 0 to no page. The removed page is not deleted by
    // the container, which is why the test deletes it at the end.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(watch.get() == nullptr || watch->isDying()) << "the tab leaves with its page";
    EXPECT_EQ(tc->getTabButtonAtIndex(0), nullptr);
    delete a;
}

TEST_F(TabContainerTest, LookupsRejectForeignNullAndDyingWidgets) {
    ZRWidget* a = addPage("a");
    ZRWidget stranger;
    ZRButton looseButton;
    EXPECT_EQ(tc->getTabIndexOfPage(nullptr), -1);
    EXPECT_EQ(tc->getTabIndexOfPage(&stranger), -1);
    EXPECT_EQ(tc->getTabIndexOfButton(nullptr), -1);
    EXPECT_EQ(tc->getTabIndexOfButton(&looseButton), -1);
    // With a single page, index 1 is the first one past the end; it and -1 must give null, not the
    // nearest page.
    EXPECT_EQ(tc->getPageWidgetAtIndex(1), nullptr);
    EXPECT_EQ(tc->getPageWidgetAtIndex(-1), nullptr);
    EXPECT_FALSE(tc->setTabTitle(&stranger, qk::ImmutableString("x")));
    EXPECT_TRUE(tc->getTabTitle(&stranger).empty());
    EXPECT_EQ(ZRTabContainer::getTabContainerFromPageWidget(a), tc);
    EXPECT_EQ(ZRTabContainer::getTabContainerFromTabButton(tc->getTabButtonAtIndex(0)), tc);
    // The static lookups start from the widget alone, so one that sits in no container has to give
    // null.
    EXPECT_EQ(ZRTabContainer::getTabContainerFromPageWidget(&stranger), nullptr);
    EXPECT_EQ(tc->getPageWidgetFromTabButton(tc->getTabButtonAtIndex(0)), a);
}

TEST_F(TabContainerTest, KeysSwitchPagesWrappingOnlyWhenAsked) {
    constexpr ModifierKeys kCtrl = modifier::kCtrl, kCmd = modifier::kSuper, kShift = modifier::kShift,
                           kAlt = modifier::kAlt;
    // In the table below, code 102 goes forward and 101 goes back without a modifier, and Shift
    // turns 102 around.
    const Key shoulderL = Key(101), shoulderR = Key(102);
    struct Case {
        Key key;
        ModifierKeys mods;
        bool wrap;
        int from;
        // At the last page, 2, Ctrl+Tab without wrapping is not handled and the page stays; with
        // wrapping it goes to 0. Alt stops Ctrl+Tab and Cmd+Tab, and Tab alone or with Shift is
        // left to others.
        int expected; // -2: not handled
    } cases[] = {
        {Key::Tab, kCtrl, false, 0, 1},          {Key::Tab, kCmd, false, 0, 1},
        {Key::Tab, kCtrl | kShift, false, 1, 0}, {Key::Tab, kCtrl, false, 2, -2},
        {Key::Tab, kCtrl, true, 2, 0},           {Key::Tab, kCtrl | kShift, false, 0, -2},
        {Key::Tab, kCtrl | kShift, true, 0, 2},  {Key::Tab, kCtrl | kAlt, true, 0, -2},
        {Key::Tab, kCmd | kAlt, false, 0, -2},   {Key::Tab, 0, false, 0, -2},
        {Key::Tab, kShift, false, 1, -2},        {shoulderR, 0, false, 0, 1},
        {shoulderR, kShift, false, 1, 0},        {shoulderL, 0, false, 1, 0},
        {shoulderL, 0, false, 0, -2},            {shoulderL, 0, true, 0, 2},
        {Key::Right, kCtrl, true, 0, -2},
    };
    addPage("a");
    addPage("b");
    addPage("c");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " mods " << c.mods << " wrap " << c.wrap
                                        << " from " << c.from);
        tc->setWrapNavigation(c.wrap);
        // The container is shared by the cases, so wrapping and the starting page are set anew
        // before each key.
        tc->setValue(c.from);
        WidgetEvent e(EventType::KeyDown);
        e.key = c.key;
        e.modifierKeys = c.mods;
        e.target = tc;
        const bool handled = tc->onEvent(e);
        EXPECT_EQ(handled, c.expected != -2);
        EXPECT_EQ(tc->getCurrentPage(), c.expected == -2 ? c.from : c.expected);
    }
    // The last case left page 0 current, where Ctrl+Tab would normally go to 1. The refusal can
    // therefore come only from navigation being off.
    tc->setKeyboardNavigation(false);
    WidgetEvent e(EventType::KeyDown);
    e.key = Key::Tab;
    e.modifierKeys = kCtrl;
    EXPECT_FALSE(tc->onEvent(e)) << "navigation off";
}

TEST_F(TabContainerTest, PressingATabSelectsItsPage) {
    addPage("a");
    addPage("b");
    ZRButton* tab = tc->getTabButtonAtIndex(1);
    // The press alone has to switch the page; neither a release nor a click is sent.
    WidgetEvent e = WidgetEvent::at(EventType::MouseDown, 1, 1, 0);
    e.button = MouseButton::Left;
    tab->invokeEvent(e);
    EXPECT_EQ(tc->getCurrentPage(), 1);
    EXPECT_EQ(buttonValues(), "01");
    EXPECT_EQ(changes, 2);
}

TEST_F(TabContainerTest, CloseButtonsCloseTheirOwnTab) {
    addPage("a");
    ZRWidget* b = addPage("b");
    addPage("c");
    // Making b current first means that closing its tab must also choose a new current page.
    // Closing a different tab would not test that.
    tc->setValue(1);
    // The three tabs exist already, so turning this on has to add buttons to present tabs, not
    // just to later ones.
    tc->setTabsClosable(true);
    const ZRID closeId = makeZRID("tab-close");
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(tc->getTabButtonAtIndex(i)->getContentRoot()->findWidget<ZRButton>(closeId), nullptr) << i;
    ZRButton* bTab = tc->getTabButtonAtIndex(1);
    ZRButton* close = bTab->getContentRoot()->findWidget<ZRButton>(closeId);
    WidgetEvent click = WidgetEvent::at(EventType::Click, 1, 1, 0);
    click.button = MouseButton::Left;
    {
        // Keeps the closing from being animated, so that the order can be compared right after the
        // click.
        AnimationBlocker blocker(true);
        close->invokeEvent(click);
    }
    EXPECT_EQ(b->getParent(), nullptr) << "the base takes the page out without deleting it";
    EXPECT_EQ(order(), "ac|ac");
    EXPECT_EQ(nameOf(tc->getCurrentPageWidget()), "a") << "the previous neighbour takes over";
    // Closing only detaches the page, so it belongs to the test from here on.
    delete b;

    tc->setTabsClosable(false);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tc->getTabButtonAtIndex(i)->getContentRoot()->findWidget<ZRButton>(closeId), nullptr) << i;
    ZRButton* late = tc->getTabButtonAtIndex(0);
    // Called twice on purpose: the second call must find the button from the first and add
    // nothing.
    ZRTabContainer::addCloseButtonToTab(late);
    ZRTabContainer::addCloseButtonToTab(late);
    int count = 0;
    for (ZRWidget* w = late->getContentRoot()->getFirstChild(); w != nullptr; w = w->getNextSibling())
        count += w->getID() == closeId;
    EXPECT_EQ(count, 1) << "a tab never gets two close buttons";
}

TEST_F(TabContainerTest, AlignmentPicksTheEdgeClassAndAxes) {
    struct Case {
        Align align;
        const char* cls;
        LayoutAxis barAxis;
        bool reversed;
    } cases[] = {
        {Align::Left, "tab-left", LayoutAxis::Y, true},
        {Align::Top, "tab-top", LayoutAxis::X, true},
        {Align::Right, "tab-right", LayoutAxis::Y, false},
        {Align::Bottom, "tab-bottom", LayoutAxis::X, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        // The cases run on one container, so each call must also take off the class left by the
        // one before; the inner loop checks the other three.
        tc->setTabAlignment(c.align);
        EXPECT_EQ(std::string(tc->getButtonEdgeClass().view()), c.cls);
        EXPECT_TRUE(tc->getCSSNode().hasClass(makeZRID(c.cls)));
        EXPECT_EQ(tc->getTabButtonLayout()->getAxis(), c.barAxis);
        EXPECT_EQ(tc->getRootLayout()->getReverseLayoutOrder(), c.reversed);
        for (const Case& other : cases) {
            if (other.align != c.align) {
                EXPECT_FALSE(tc->getCSSNode().hasClass(makeZRID(other.cls))) << other.cls;
            }
        }
    }
}

TEST_F(TabContainerTest, ShrinkModeLendsTheDistributionAndGivesItBack) {
    tc->setTabDistribution(LayoutDistribution::Preferred);
    tc->setTabOverflowMode(TabOverflowMode::Shrink);
    // While shrinking, the layout uses an equal share, but the getter still reports the value that
    // was asked for. A value set in this state is only remembered, and reaches the layout on the
    // return to Scroll.
    EXPECT_EQ(tc->getTabButtonLayout()->getMainAxisDistribution(), LayoutDistribution::EqualAvailable);
    EXPECT_EQ(tc->getTabDistribution(), LayoutDistribution::Preferred);
    tc->setTabDistribution(LayoutDistribution::Available);
    EXPECT_EQ(tc->getTabButtonLayout()->getMainAxisDistribution(), LayoutDistribution::EqualAvailable);
    tc->setTabOverflowMode(TabOverflowMode::Scroll);
    EXPECT_EQ(tc->getTabButtonLayout()->getMainAxisDistribution(), LayoutDistribution::Available)
        << "the value set while shrinking comes back";
}

TEST_F(TabContainerTest, TabExtentKeepsWithinTheWidthLimits) {
    addPage("a");
    ZRButton* tab = tc->getTabButtonAtIndex(0);
    // Measured with a cap of 0, which means no cap. The cases are built from this width so that
    // they hold for whatever font is in use.
    const int natural = [&] {
        tc->setMaxTabWidth(0);
        return tab->getPreferredSize(SizeConstraints()).prefWidth;
    }();
    struct Case {
        TabOverflowMode mode;
        int minWidth, maxWidth;
        // Taking a natural width of 50 as an example, Shrink with a floor of 90 gives 90 under a
        // cap of 110, but 70 under a cap of 70: the cap wins over the floor. Scroll ignores the
        // floor, so the same floor and a cap of 70 leave 50.
        int expected; // -1: the natural width
    } cases[] = {
        {TabOverflowMode::Scroll, 80, 0, -1},
        // Without a cap the floor cannot rise above the tab's own measure.
        {TabOverflowMode::Shrink, natural + 40, 0, -1},
        {TabOverflowMode::Shrink, natural + 40, natural + 60, natural + 40},
        {TabOverflowMode::Shrink, natural + 40, natural + 20, natural + 20},
        {TabOverflowMode::Scroll, natural + 40, natural + 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.minWidth << " " << c.maxWidth);
        tc->setTabOverflowMode(c.mode);
        tc->setMinTabWidth(c.minWidth);
        tc->setMaxTabWidth(c.maxWidth);
        const PreferredSize size = tab->getPreferredSize(SizeConstraints());
        EXPECT_EQ(size.prefWidth, c.expected < 0 ? natural : c.expected);
        // The minimum equals the preferred width, so the limits bind both values and not just the
        // preferred one.
        EXPECT_EQ(size.minWidth, size.prefWidth);
    }
    // Above 2, half of the width is at least 1. A half of 0 would switch the cap off instead of
    // testing it.
    if (natural > 2) {
        tc->setTabOverflowMode(TabOverflowMode::Scroll);
        tc->setMaxTabWidth(natural / 2);
        EXPECT_EQ(tab->getPreferredSize(SizeConstraints()).prefWidth, natural / 2) << "a wide label is capped";
    }
}

TEST_F(TabContainerTest, OverflowMenuListsThePagesAndPicksOne) {
    addPage("a");
    addPage("b");
    addPage("c");
    tc->rebuildOverflowMenuSource();
    MenuItemSource& items = tc->getOverflowButton()->getItems();
    // This must stop the test on failure, because the steps below take the second child of the
    // root.
    ASSERT_EQ(items.getNumChildren(items.getRootIndex()), 3);
    ItemIndex second = items.getIndexChild(1, items.getRootIndex());
    EXPECT_EQ(std::string(items.getString(second, 0).view()), "b");
    // The click carries the index of the chosen item; entry 1 stands for page 1, as entries follow
    // page order.
    WidgetEvent click(EventType::Click, second);
    tc->getOverflowButton()->invokeEvent(click);
    EXPECT_EQ(tc->getCurrentPage(), 1);
}

TEST_F(TabContainerTest, ResourceTextBuildsPagesAndAppliesTheValueAfterThem) {
    auto* holder = new ZRWidget();
    holder->setRect(0, 0, 400, 300);
    panel->addChildRelative(holder, WidgetZRel::Before, nullptr);
    // The value line comes before the pages, at a point where there is no page 2 to select. The
    // loader therefore has to hold it until the children are built. The second page gives no title
    // and should get "Tab".
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(holder, "ZRTabContainer\n"
                                                                     "\tvalue 2\n"
                                                                     "\talign left\n"
                                                                     "\twrap-navigation 1\n"
                                                                     "\ttab-overflow dropdown\n"
                                                                     "\tmax-tab-width 120\n"
                                                                     "\ttabs-closable true\n"
                                                                     "\tZRWidget\n"
                                                                     "\t\ttab-title One\n"
                                                                     "\tZRWidget\n"
                                                                     "\tZRWidget\n"
                                                                     "\t\ttab-title Three\n"));
    auto* loaded = typedCast<ZRTabContainer>(holder->getFirstChild());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getNumPages(), 3);
    EXPECT_EQ(loaded->getCurrentPage(), 2);
    EXPECT_EQ(loaded->getTabAlignment(), Align::Left);
    EXPECT_TRUE(loaded->getWrapNavigation());
    EXPECT_EQ(loaded->getTabOverflowMode(), TabOverflowMode::Dropdown);
    EXPECT_EQ(loaded->getMaxTabWidth(), 120);
    EXPECT_TRUE(loaded->getTabsClosable());
    EXPECT_EQ(std::string(loaded->getTabButtonAtIndex(0)->getText().view()), "One");
    EXPECT_EQ(std::string(loaded->getTabButtonAtIndex(1)->getText().view()), "Tab");
    EXPECT_EQ(std::string(loaded->getTabButtonAtIndex(2)->getText().view()), "Three");
    // The tab's own value must be on as well, not just the container's current index.
    EXPECT_EQ(loaded->getTabButtonAtIndex(2)->getValue(), 1);
}

// Only the tab strip takes widgets from its node; "content" and "root" nodes
// set properties of their part and build nothing inside it, whichever
// reader builds the container.
TEST_F(TabContainerTest, OnlyTheTabsPartBuildsTheWidgetsUnderItsNode) {
    using Loader = bool (*)(ZRWidget*, std::string_view);
    // Both readers are run over the same text, since each could treat the nodes of inner parts in
    // its own way. The lambdas capture nothing and so convert to plain function pointers, which
    // can be compared to label the trace.
    const Loader loaders[] = {
        [](ZRWidget* w, std::string_view t) { return autowidgetLoadStringData(w, t); },
        [](ZRWidget* w, std::string_view t) { return ZRSystem::getWidgetsReader()->loadStringData(w, t); },
    };
    struct Case {
        const char* part;
        ZRWidget* (*of)(ZRTabContainer&);
        bool builds;
    };
    const Case cases[] = {
        {"tabs", [](ZRTabContainer& c) -> ZRWidget* { return c.getTabButtonLayout(); }, true},
        {"content", [](ZRTabContainer& c) { return c.getContentRoot(); }, false},
        {"root", [](ZRTabContainer& c) -> ZRWidget* { return c.getRootLayout(); }, false},
    };
    for (const Loader load : loaders)
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (load == loaders[0] ? " by reflection" : " by the widgets reader"));
        auto* holder = new ZRWidget();
        holder->setRect(0, 0, 400, 300);
        panel->addChildRelative(holder, WidgetZRel::Before, nullptr);
        // The part's node holds an id and a separator; a page follows at container level. The id
        // must reach the part in each case, while the separator may be built only under "tabs".
        const std::string text = std::string("ZRTabContainer\n\t") + c.part +
                                 "\n\t\tid part\n\t\tZRSeparator\n\t\t\tid stray\n\tZRWidget\n\t\ttab-title One\n";
        ASSERT_TRUE(load(holder, text));
        auto* loaded = typedCast<ZRTabContainer>(holder->getFirstChild());
        ASSERT_NE(loaded, nullptr);
        ZRWidget* part = c.of(*loaded);
        EXPECT_EQ(part->getID(), makeZRID("part")) << "the node's own keys still apply";
        int separators = 0;
        // Matching both type and id keeps separators that the container may own itself out of the
        // count.
        for (ZRWidget* w = part->getFirstChild(); w != nullptr; w = w->getNextSibling())
            separators += typedCast<ZRSeparator>(w) != nullptr && w->getID() == makeZRID("stray") ? 1 : 0;
        EXPECT_EQ(separators, c.builds ? 1 : 0);
        // A stray separator under "content" would otherwise count as a page and make this 2.
        EXPECT_EQ(loaded->getNumPages(), 1);
        // Ends this holder before the next of the six runs adds its own to the same panel.
        holder->die();
    }
}

TEST_F(TabContainerTest, ScrollTweenRevealsATabOnTheRenderClock) {
    tc->setTabDistribution(LayoutDistribution::Preferred);
    {
        AnimationBlocker blocker(true);
        for (const char* n : {"a", "b", "c", "d", "e", "f"}) {
            addPage(n);
            LayoutParams p;
            p.setWidth(150);
            p.setHeight(24);
            // The tab just added has the last index, so the fixed size goes to it before the next
            // page arrives.
            tc->getTabButtonAtIndex(tc->getNumPages() - 1)->setLayoutParams(p);
        }
        tc->getTabButtonLayout()->setSpacing(0);
        layout();
    }
    const int range = tc->getTabButtonLayout()->getOverflowRange();
    // Six tabs of 150 make 900 and the strip shows 400, so it can scroll by 500.
    ASSERT_EQ(range, 6 * 150 - 400);
    // The clock is set before the call because the tween starts from it. Asking for the scroll
    // moves nothing yet: the position is still 0 until onProcess runs at a later time.
    context->renderTime = 5.0;
    tc->scrollTabIntoView(5);
    ASSERT_TRUE(tc->isScrollTweenActive());
    EXPECT_EQ(tc->getTabButtonLayout()->getOverflowScroll(), 0);
    // Halfway through 0.18 seconds the position must lie strictly between the ends; at 5.18 it
    // must be exactly at the range, with the tween finished.
    context->renderTime = 5.09;
    tc->onProcess({});
    const int mid = tc->getTabButtonLayout()->getOverflowScroll();
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, range);
    context->renderTime = 5.18;
    tc->onProcess({});
    EXPECT_FALSE(tc->isScrollTweenActive());
    EXPECT_EQ(tc->getTabButtonLayout()->getOverflowScroll(), range);
}

TEST(TabOverflowKeywords, AnEightBitTable) {
    test::expectKeywords(VirtualEnumInfoT<TabOverflowMode>::instance(),
                         {{"scroll", 0}, {"dropdown", 1}, {"shrink", 2}}, test::kUnsigned8);
    // Value 3 is one past the last keyword and must give -1.
    EXPECT_EQ(VirtualEnumInfoT<TabOverflowMode>::instance().getIndexFromValue(3), -1);
}

} // namespace
} // namespace zr
