/*
 * Drives docking with short operation strings and compares the tree that results with an expected
 * text. run() turns a string into calls on the container and its windows with animations blocked,
 * and clears emptied layouts after each step so that the next one finds a finished tree.
 * dockTreeText then renders the container, as in "x[x13[a] root]". Further tests look at one
 * operation more closely, among them expanding a group, closing a tab, refused docks and
 * undocking.
 */
#include "support/runtime_fixture.h"
#include "zr/containers/dock/dock_tree_text.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/window_settings.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_animation_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>
#include <memory>
#include <string>

namespace zr {
namespace {

// A dock container of 800 x 600 beside floating windows a, b, c, d under
// one root; operations are written "La" (dock a to the left), "Tb", "Rc",
// "Bd" and "-a" (take a out of the tree).
class DockContainerTest : public test::RuntimeFixture {
protected:
    // Table tests call this and TearDown again for each case, so everything is built afresh. The
    // tree owns the widgets made here; dock and windows only point into it.
    void SetUp() override {
        RuntimeFixture::SetUp();
        root = std::make_unique<ZRWidget>();
        root->setRect(0, 0, 1200, 800);
        dock = new ZRDockContainer();
        dock->setRect(0, 0, 800, 600);
        root->addChildRelative(dock, WidgetZRel::Before, nullptr);
        for (char n : std::string("abcd")) {
            auto* w = new ZRDockWindow();
            w->setText(qk::ImmutableString(std::string(1, n)));
            w->setRect(900, 10, 200, 150);
            root->addChildRelative(w, WidgetZRel::Before, nullptr);
            windows[n] = w;
        }
    }
    // Widgets go first, while the runtime they were made in is still up.
    void TearDown() override {
        root.reset();
        RuntimeFixture::TearDown();
    }
    // "Gab" puts b into a tab group with a (the group made when a has none).
    void group(ZRDockWindow* into, ZRDockWindow* page) {
        ZRDockTabContainer* g = ZRDockTabContainer::getFromWindow(into);
        if (g == nullptr) {
            g = new ZRDockTabContainer();
            // The group takes the window's place before the window becomes its page; the other way
            // round, that place in the parent would be lost.
            into->getParent()->replaceChild(g, into, InvokeInfo::Internal);
            g->addDockWindow(into);
        }
        if (ZRWidget* parent = page->getParent()) parent->removeChild(page);
        g->addDockWindow(page);
    }
    // An operation is two characters long, or three for G and the lower-case docks, which skip the
    // extra one themselves: "LaGab-b" is read as La, Gab, -b. Window letters must be a to d, since
    // indexing the map with another would insert a null pointer.
    void run(const std::string& ops) {
        AnimationBlocker blocker(true);
        for (size_t i = 0; i + 1 < ops.size(); i += 2) {
            ZRDockWindow* w = windows[ops[i + 1]];
            if (ops[i] == 'G') group(w, windows[ops[i + 2]]), ++i;
            // "lba": b docks onto the left of a; r, t, b and c likewise.
            if (const char* at = std::strchr("lrtbc", ops[i]); at != nullptr && ops[i] != 0) {
                constexpr DockSlot kSlot[] = {DockSlot::Left, DockSlot::Right, DockSlot::Top, DockSlot::Bottom,
                                              DockSlot::Center};
                accepted.push_back(w->dockTo(windows[ops[i + 2]], kSlot[at - "lrtbc"]));
                ++i;
            }
            if (ops[i] == 'u') w->undock(false, {});
            switch (ops[i]) {
            case 'L': dock->dockWindowToSide(w, DockSlot::Left); break;
            case 'R': dock->dockWindowToSide(w, DockSlot::Right); break;
            case 'T': dock->dockWindowToSide(w, DockSlot::Top); break;
            case 'B': dock->dockWindowToSide(w, DockSlot::Bottom); break;
            case '-':
                // Taken out of the tree, the window goes back under the root, which lets a later
                // step dock it again, as in "La-aTa", and has TearDown free it.
                if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
                w->setDockedState(false);
                root->addChildRelative(w, WidgetZRel::Before, nullptr);
                break;
            }
            // Emptied layouts wait for the end of a frame, and no frame runs here, so they are
            // deleted by hand before the next step.
            if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
                animations->deletePendingWidgets();
        }
    }

    static std::string nameOfCurrent(ZRTabContainer* tabs) {
        ZRWidget* page = tabs->getCurrentPageWidget();
        return page != nullptr ? std::string(page->getText().view()) : "";
    }

    std::unique_ptr<ZRWidget> root;
    ZRDockContainer* dock = nullptr;
    std::map<char, ZRDockWindow*> windows;
    std::vector<bool> accepted;
};

TEST_F(DockContainerTest, SequencesOfSideDocksAndRemovalsShapeTheTree) {
    // x is a row and y a column, with children in order; braces hold a tab group. A second dock on
    // the same side lands outside the first: LaLb gives b, a, root. A dock across the axis wraps
    // the whole tree, so LaTb makes y[y7[b] x[x13[a] root]], and taking a out again leaves a row
    // of one, which collapses to y[y7[b] root].
    struct Case {
        const char* ops;
        const char* tree;
    } cases[] = {
        {"", "root"},
        {"La", "x[x13[a] root]"},
        {"Ra", "x[root x14[a]]"},
        {"Ta", "y[y7[a] root]"},
        {"Ba", "y[root y11[a]]"},
        {"LaLb", "x[x13[b] x13[a] root]"},
        {"LaRb", "x[x13[a] root x14[b]]"},
        {"LaLbTc", "y[y7[c] x[x13[b] x13[a] root]]"},
        {"LaBb", "y[x[x13[a] root] y11[b]]"},
        {"La-a", "root"},
        {"LaLb-a", "x[x13[b] root]"},
        {"LaTb-a", "y[y7[b] root]"},
        {"LaTb-b", "x[x13[a] root]"},
        {"LaTb-a-b", "root"},
        {"LaTbRc-a", "x[y[y7[b] root] x14[c]]"},
        {"La-aTa", "y[y7[a] root]"},
        {"LaGab", "x[x13[{a b}] root]"},
        {"LaGabGac", "x[x13[{a b c}] root]"},
        {"LaGab-b", "x[x13[a] root]"},
        {"LaGab-a", "x[x13[b] root]"},
        {"LaGabGac-a", "x[x13[{b c}] root]"},
        {"LaGab-a-b", "root"},
        {"LaRcGab-c", "x[x13[{a b}] root]"},
        {"Lalba", "x[x13[b a] root]"},
        {"Larba", "x[x13[a b] root]"},
        {"Latba", "x[y13[b a] root]"},
        {"Labba", "x[y13[a b] root]"},
        {"Lacba", "x[x13[{a b}] root]"},
        {"LaLbtcb", "x[y13[c b] x13[a] root]"},
        {"Lalbatcb", "x[x13[y[c b] a] root]"},
        {"Lacbarca", "x[x13[{a b} c] root]"},
        {"Lacbacca", "x[x13[{a b c}] root]"},
        {"Lalbaub", "x[x13[a] root]"},
        {"Laua", "root"},
        {"Lacbaub", "x[x13[a] root]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        // gtest calls these once per test, so each case rebuilds the fixture itself and starts
        // with an empty dock.
        TearDown();
        SetUp();
        run(c.ops);
        EXPECT_EQ(dockTreeText(*dock), c.tree);
        EXPECT_EQ(dock->outerLayout.getChildCount(), 1) << "the outer layout keeps one child";
    }
}

TEST_F(DockContainerTest, DockingMarksTheWindowAndKeepsItsFloatingRectangle) {
    ZRDockWindow* a = windows['a'];
    run("La");
    EXPECT_TRUE(a->isDocked());
    ASSERT_TRUE(a->hasRestoreRect());
    EXPECT_EQ(a->getRestoreRect().x, 900);
    EXPECT_EQ(a->getRestoreRect().w, 200);
    EXPECT_EQ(ZRDockSubLayout::getFromWindow(a)->getGravity(), Gravity(13));
    EXPECT_EQ(ZRDockSubLayout::getLastDockLayoutAncestor(a), &dock->outerLayout);
    EXPECT_EQ(ZRDockContainer::getFirstDockContainerAncestor(a), dock);
}

TEST_F(DockContainerTest, ExpandingAGroupPutsItsPagesInItsPlaceInOrder) {
    run("LaGabGac");
    auto* g = ZRDockTabContainer::getFromWindow(windows['a']);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getTabAlignment(), Align::Bottom);
    EXPECT_EQ(std::string(g->getTabButtonAtIndex(1)->getText().view()), "b") << "tabs take the window titles";
    EXPECT_EQ(nameOfCurrent(g), "c") << "a page added becomes current";
    {
        AnimationBlocker blocker(true);
        g->removeAndExpandPagesIntoParent();
    }
    EXPECT_EQ(dockTreeText(*dock), "x[x13[a b c] root]");
    EXPECT_EQ(g->getParent(), nullptr) << "the first page took the group's place";
    EXPECT_EQ(g->getNumPages(), 0);
    // With no parent left, nothing in the tree frees the group.
    delete g;
}

TEST_F(DockContainerTest, ATabCloseButtonKillsItsPageWithoutACloseRequest) {
    run("LaGab");
    auto* g = ZRDockTabContainer::getFromWindow(windows['b']);
    ASSERT_NE(g, nullptr);
    auto* tab = typedCast<ZRDockTabButton>(g->getTabButtonFromPageWidget(windows['b']));
    ASSERT_NE(tab, nullptr);
    // Deleting the window clears this pointer, so the check below can ask for b without touching
    // freed memory; a window still waiting to be deleted counts as killed too.
    WidgetSafePtr b(windows['b']);
    WidgetEvent click(EventType::Click);
    {
        AnimationBlocker blocker(true);
        tab->getCloseButton().invokeEvent(click);
        if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
            animations->deletePendingWidgets();
    }
    EXPECT_TRUE(b.get() == nullptr || b->isDying());
    windows.erase('b');
}

TEST_F(DockContainerTest, RefusedDocksChangeNothing) {
    // Each refusal has a single cause, undone before the next attempt: no target, a window that is
    // not dockable, a target that takes no docks, a maximized target.
    run("La");
    ZRDockWindow* a = windows['a'];
    ZRDockWindow* b = windows['b'];
    EXPECT_FALSE(b->dockTo(nullptr, DockSlot::Left));
    b->setIsDockable(false);
    EXPECT_FALSE(b->dockTo(a, DockSlot::Left));
    b->setIsDockable(true);
    a->setIsDockTarget(false);
    EXPECT_FALSE(b->dockTo(a, DockSlot::Left));
    a->setIsDockTarget(true);
    a->setWindowSetting(window_setting::kMaximized, true);
    EXPECT_FALSE(a->canReceiveDock(DockSlot::Center, b)) << "a maximized window refuses every dock";
    a->setWindowSetting(window_setting::kMaximized, false);
    EXPECT_EQ(dockTreeText(*dock), "x[x13[a] root]");
    EXPECT_EQ(b->getParent(), root.get());
    EXPECT_FALSE(b->isDocked());
}

TEST_F(DockContainerTest, UndockingFloatsAtTheRestoreSize) {
    run("La");
    ZRDockWindow* a = windows['a'];
    EXPECT_TRUE(a->isDocked());
    EXPECT_EQ(a->getGravity(), Gravity::All);
    EXPECT_TRUE(a->getPreferredSize(SizeConstraints()).prefWidth == 350);
    {
        AnimationBlocker blocker(true);
        a->undock(false, {5, 7});
        // The emptied column goes at the end of the frame.
        if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
            animations->deletePendingWidgets();
    }
    EXPECT_FALSE(a->isDocked());
    EXPECT_EQ(a->getParent(), root.get());
    // The size is the one stored when the window was docked, not the 350 it asked for as a pane.
    EXPECT_EQ(a->getRect().w, 200);
    EXPECT_EQ(a->getRect().h, 150);
    EXPECT_TRUE((a->getWindowSettings() & window_setting::kResizable) != 0);
    EXPECT_EQ(dockTreeText(*dock), "root");
}

TEST_F(DockContainerTest, ACentreSlotIsRefusedBeforeTheWindowMoves) {
    ZRDockWindow* a = windows['a'];
    // Center is no side. Were the window detached before that is noticed, it would be left without
    // a parent.
    dock->dockWindowToSide(a, DockSlot::Center);
    EXPECT_EQ(a->getParent(), root.get());
    EXPECT_EQ(dockTreeText(*dock), "root");
}

TEST_F(DockContainerTest, AnimationStartRectsMoveTowardsTheCentre) {
    const qk::RectT<int> r{10, 20, 100, 50};
    struct Case {
        DockSlot slot;
        int x, y;
    } cases[] = {{DockSlot::Left, 35, 20}, {DockSlot::Right, -15, 20}, {DockSlot::Top, 10, 33},
                 {DockSlot::Bottom, 10, 7}, {DockSlot::Center, 10, 20}};
    for (const Case& c : cases) {
        // The shift is a quarter of the size along the slot's axis: 25 of 100, and 12.5 of 50,
        // rounded to 13 before it is applied. So Top starts at 20 + 13 = 33 and Bottom at 20 - 13
        // = 7.
        const qk::RectT<int> out = ZRDockContainer::getAnimStartRect(0.25, r, c.slot);
        EXPECT_EQ(out.x, c.x) << int(c.slot);
        EXPECT_EQ(out.y, c.y) << int(c.slot);
        EXPECT_EQ(out.w, 100);
    }
}

TEST_F(DockContainerTest, SubLayoutsMeasureTheSideDockSize) {
    ZRDockSubLayout layout;
    const PreferredSize size = layout.getPreferredSize(SizeConstraints());
    EXPECT_EQ(size.prefWidth, 350);
    EXPECT_EQ(size.prefHeight, 350);
    EXPECT_EQ(size.minWidth, 20);
    ZRSystem::getOptions().dockSideDockPreferredSize = 200;
    // Invalidated so that the next call measures again and reads the changed option.
    layout.invalidateLayout(3);
    EXPECT_EQ(layout.getPreferredSize(SizeConstraints()).prefWidth, 200);
}

} // namespace
} // namespace zr
