#include "window_manager/zr_window_manager.h"
#include "window_manager/zr_windowset_builder.h"
#include "window_manager/zr_windowset_loader.h"
#include "window_manager/zr_windowset_matcher.h"

#include "extras/window_manager/switch_layouts.h"

#include "zr/containers/dock/dock_drag_fixture.h"
#include "zr/file/file.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/temp_dir.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/parser/zr_node.h"
#include "support/saved_file_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>

namespace zr {
namespace {

using Kind = WindowSetNodeKind;

// Counts the emissions of a signal.
struct SignalCount {
    explicit SignalCount(qk::Signal<>& signal) {
        slot.setCallback(this, &SignalCount::bump);
        slot.connect(signal);
    }
    void bump() { ++count; }
    qk::Slot<> slot;
    int count = 0;
};

// An 800 x 600 root with a dock container on its left 500 pixels and a
// manager that knows three window types: a keep-alive pane limited to one
// instance, a limited pane, and one of no limit.
class WindowManagerTest : public test::DockDragFixture {
protected:
    void SetUp() override {
        test::DockDragFixture::SetUp();
        manager = std::make_unique<WindowManager>(root);
        manager->setDockContainer(dock);
        WindowRegistry& registry = manager->getRegistry();
        design = registry.registerInternal("Design", makeFactory(), &tags[0], {0, WndowRegistrationParams::KeepAlive, 1});
        props = registry.registerInternal("Properties", makeFactory(), &tags[1], {1, 0, 1});
        log = registry.registerInternal("Log", makeFactory(), &tags[2], {0, 0, 0});
        updates = std::make_unique<SignalCount>(manager->windowSetsUpdated);
    }
    void TearDown() override {
        updates.reset();
        manager.reset();
        test::DockDragFixture::TearDown();
    }

    WindowRegistry::Factory makeFactory() {
        return [this]() -> ZRWindow* {
            ++created;
            return new ZRDockWindow();
        };
    }
    ZRDockWindow* show(WindowRegistry::Handle h) { return static_cast<ZRDockWindow*>(manager->showWindow(h)); }

    int tags[8] = {};
    std::unique_ptr<WindowManager> manager;
    WindowRegistry::Handle design = 0, props = 0, log = 0;
    int created = 0;
    std::unique_ptr<SignalCount> updates;
};

TEST_F(WindowManagerTest, RegistryRefusesDuplicatesAndOverflow) {
    WindowRegistry& registry = manager->getRegistry();
    EXPECT_EQ(registry.registerInternal("Design", {}, &tags[3], {}), WindowRegistry::kInvalid);
    EXPECT_EQ(registry.findHandle(&tags[1]), props);
    EXPECT_EQ(registry.findHandle(&tags[7]), WindowRegistry::kInvalid);
    for (int i = registry.getCount(); i < WindowRegistry::kMaxTypes; ++i)
        ASSERT_NE(registry.registerInternal("Extra " + std::to_string(i), {}, nullptr, {}), WindowRegistry::kInvalid);
    EXPECT_EQ(registry.registerInternal("One too many", {}, nullptr, {}), WindowRegistry::kInvalid);
    const WindowRegistry::Grouped& grouped = registry.getGroupedHandles();
    EXPECT_EQ(grouped.handles.back(), props); // the only type of group 1 sorts last
    ASSERT_EQ(grouped.groupStarts.size(), 3u);
    EXPECT_EQ(grouped.groupStarts[1], WindowRegistry::kMaxTypes - 1);
    EXPECT_EQ(grouped.groupStarts[2], WindowRegistry::kMaxTypes);
}

TEST_F(WindowManagerTest, KeepAliveWindowsHideOnCloseAndComeBack) {
    ZRDockWindow* first = show(design);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), root);
    EXPECT_EQ(first->getRect(), qk::RectT<int>(200, 150, 400, 300)); // centred, at its minimum size
    first->close();
    EXPECT_NE(first->getParent(), nullptr); // vetoed: still there
    EXPECT_EQ(first->getVisibility(), Visibility::Gone);
    EXPECT_EQ(manager->getOpenWindow(design), nullptr);
    EXPECT_EQ(show(design), first);
    EXPECT_EQ(first->getVisibility(), Visibility::Visible);
    EXPECT_EQ(manager->getOpenWindow(design), first);
    EXPECT_EQ(created, 1);
}

TEST_F(WindowManagerTest, InstanceLimitsAndFailuresOpenNothingNew) {
    ZRDockWindow* only = show(props);
    EXPECT_EQ(show(props), only);
    EXPECT_EQ(manager->showOrActivateWindow(props), only);
    EXPECT_EQ(created, 1);

    WindowRegistry& registry = manager->getRegistry();
    const WindowRegistry::Handle broken =
        registry.registerInternal("Broken", []() -> ZRWindow* { return nullptr; }, nullptr, {});
    EXPECT_EQ(manager->showWindow(broken), nullptr);
    EXPECT_EQ(manager->showWindow(WindowRegistry::Handle(500)), nullptr);
    EXPECT_EQ(manager->showWindow(makeZRID("Nobody")), nullptr);
    EXPECT_EQ(manager->getInstanceCount(), 1);

    std::vector<ZRBaseWindow*> logs;
    for (int i = 1; i < WindowManager::kMaxInstances; ++i) ASSERT_NE(show(log), nullptr);
    EXPECT_EQ(show(log), nullptr);
    manager->getOpenWindows(makeZRID("Log"), logs);
    EXPECT_EQ(int(logs.size()), WindowManager::kMaxInstances - 1);

    // A deleted window frees its record.
    AnimationBlocker noFades(true);
    logs.front()->die();
    settle();
    EXPECT_NE(show(log), nullptr);
    manager->killAllWindows();
    settle();
    EXPECT_EQ(manager->getInstanceCount(), 0);
}

TEST_F(WindowManagerTest, WindowSetListOperations) {
    manager->saveCurrentWindowSet("A");
    manager->saveCurrentWindowSet("B");
    manager->saveCurrentWindowSet("C");
    EXPECT_EQ(updates->count, 3);
    EXPECT_EQ(manager->getLastWindowSetId(), makeZRID("C"));
    const ZRID a = makeZRID("A"), b = makeZRID("B"), c = makeZRID("C");

    EXPECT_FALSE(manager->moveWindowSet(a, true));
    EXPECT_FALSE(manager->moveWindowSet(c, false));
    EXPECT_TRUE(manager->moveWindowSet(a, false));
    EXPECT_EQ(manager->getWindowSetIndex(a), 1);

    EXPECT_TRUE(manager->renameWindowSet(b, "B"));
    const int before = updates->count;
    EXPECT_TRUE(manager->renameWindowSet(c, "A")); // takes the place of the other A
    EXPECT_EQ(updates->count, before + 1);
    EXPECT_EQ(manager->getWindowSetCount(), 2);
    EXPECT_EQ(manager->getLastWindowSetId(), a);
    EXPECT_EQ(manager->getWindowSet(a)->getName().toString(), "A");
    EXPECT_FALSE(manager->renameWindowSet(c, "D"));

    EXPECT_TRUE(manager->deleteWindowSet(a));
    EXPECT_EQ(manager->getLastWindowSetId(), 0u);
    EXPECT_FALSE(manager->deleteWindowSet(a));

    manager->renameWindowSet(b, "Window Set 3");
    manager->saveCurrentWindowSet("Window Set 4");
    EXPECT_EQ(manager->makeUniqueWindowSetName().toString(), "Window Set 5");
}

TEST_F(WindowManagerTest, BuilderCapturesDockedAndFloatingWindows) {
    ZRDockWindow* docked = show(design);
    ZRDockWindow* floating = show(log);
    ZRDockWindow* behind = show(log);
    docked->dockTo(dock);
    floating->setZAsActiveWindow();
    layout();

    WindowSet set;
    manager->buildWindowSetFromCurrent(set, "Now", true);
    EXPECT_TRUE(set.testIntegrity());
    EXPECT_EQ(set.getName().toString(), "Now");
    ASSERT_EQ(set.rootNode().childCount(), 3);
    // Floating windows back to front, then the dock.
    EXPECT_EQ(set.rootNode().first().data().widget.get(), behind);
    EXPECT_EQ(set.rootNode().first().next().data().widget.get(), floating);
    EXPECT_EQ(set.rootNode().last().kind(), Kind::DockContainer);
    const WindowSetNode window = WindowSet::findNodeOfKind(set.dockContainerNode(), Kind::Window);
    ASSERT_TRUE(window.isValid());
    EXPECT_EQ(window.data().widget.get(), docked);
    EXPECT_EQ(window.data().regId, makeZRID("Design"));
    EXPECT_NE(window.data().expansionX, WindowSetNodeData::kUnsetExpansion);
    EXPECT_EQ(set.rootNode().first().data().rect,
              (WindowSetNodeData::Rect{behind->getRect().x, behind->getRect().y, 400, 300}));

    // Written and read back, the set has the same shape.
    WindowSet back;
    ASSERT_TRUE(back.fromStringData(set.toString(manager->getRegistry()).view(), manager->getRegistry()));
    EXPECT_EQ(back.toString(manager->getRegistry()).toString(), set.toString(manager->getRegistry()).toString());
}

TEST_F(WindowManagerTest, BuilderLeavesOutSkippedTypesAndDyingWindows) {
    WindowRegistry& registry = manager->getRegistry();
    const WindowRegistry::Handle tool =
        registry.registerInternal("Tool", makeFactory(), nullptr, {0, WndowRegistrationParams::SkipInWindowSet, 0});
    show(tool);
    ZRDockWindow* fading = show(log);
    fading->setFlag(wflag::kDying, true);
    WindowSet set;
    manager->buildWindowSetFromCurrent(set, false);
    EXPECT_EQ(set.rootNode().childCount(), 1); // the dock container alone
    fading->setFlag(wflag::kDying, false);

    WindowManager bare(root);
    WindowSetBuilder::buildFromCurrrent(bare, set, true);
    EXPECT_EQ(set.getDockContainer(), WindowSet::kNone);
    EXPECT_EQ(set.rootNode().childCount(), 0); // it opened no windows
}

// The manager's tests with the disk mounted and a folder of their own.
class WindowManagerFileTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        VirtualFileSystem::instance().registerFileSystem(&disk, VirtualFileSystem::kPlatformId);
    }
    void TearDown() override {
        VirtualFileSystem::instance().unregisterFileSystem(&disk);
        WindowManagerTest::TearDown();
    }

    PlatformFileSystem disk{"./"};
    test::TempDir dir;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(WindowManagerFileTest, LayoutsFileRoundTripsThroughATemporaryFile) {
    show(design)->dockTo(dock);
    layout();
    manager->saveCurrentWindowSet("Empty");
    manager->saveCurrentWindowSet("Editing");
    const std::string path = dir / "layouts.txt";
    ASSERT_TRUE(manager->writeWindowSetsToFile(path));
    EXPECT_FALSE(File::fileExists(path + ".tmp"));
    const std::string text = slurp(path);
    EXPECT_EQ(text.rfind("last_layout Editing\nlayouts\n\twindow_layout Empty\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nwindow_layout active_layout\n"), std::string::npos) << text;

    WindowManager other(root);
    other.getRegistry().registerInternal("Design", {}, nullptr, {});
    SignalCount otherUpdates(other.windowSetsUpdated);
    EXPECT_TRUE(other.readWindowSetsFromFile(path, true));
    EXPECT_EQ(otherUpdates.count, 1);
    ASSERT_EQ(other.getWindowSetCount(), 2);
    EXPECT_EQ(other.getLastWindowSetId(), makeZRID("Editing"));
    EXPECT_EQ(other.getWindowSetAt(0)->toString(other.getRegistry()).toString(),
              manager->getWindowSetAt(0)->toString(manager->getRegistry()).toString());
}

TEST_F(WindowManagerFileTest, SavingLayoutsKeepsTheUsersFileWhatItWas) {
    show(design)->dockTo(dock);
    layout();
    manager->saveCurrentWindowSet("Editing");
    test::expectSaveKeepsTheUsersFile({"layouts.txt", "layouts\n",
                                       [this](const std::string& path) { return manager->writeWindowSetsToFile(path); },
                                       {"layouts.txt.tmp", "layouts.txt.temp", "layouts.txt.bad"}});
}

TEST_F(WindowManagerFileTest, LayoutsFileProblemsLoseNothing) {
    const std::string path = dir / "layouts.txt";
    manager->saveCurrentWindowSet("Kept");
    const int before = updates->count;
    EXPECT_TRUE(manager->readWindowSetsFromFile(dir / "missing.txt", false));
    EXPECT_EQ(manager->getWindowSetCount(), 0);
    EXPECT_EQ(updates->count, before); // no list: no signal

    dir.write("layouts.txt", "unrelated 1\n");
    EXPECT_FALSE(manager->readWindowSetsFromFile(path, false));
    EXPECT_FALSE(File::fileExists(path)); // the next write cannot replace it
    EXPECT_EQ(slurp(path + ".bad"), "unrelated 1\n");

    // A failed write leaves the old file as it was.
    dir.write("layouts.txt", "layouts\n");
    EXPECT_FALSE(manager->writeWindowSetsToFile(dir / "no-such-folder/layouts.txt"));
    EXPECT_TRUE(manager->readWindowSetsFromFile(path, false));
    EXPECT_EQ(slurp(path), "layouts\n");
}

// A layouts file larger than any file read whole (sparse: 1 TiB, 2 GiB),
// even one that begins as a good one, is broken without being read, and
// set aside whole.
TEST_F(WindowManagerFileTest, ALayoutsFileTooLargeToReadIsSetAsideUnread) {
    const std::string path = dir / "layouts.txt";
    manager->saveCurrentWindowSet("Kept");
    for (const uint64_t size : {uint64_t(1) << 40, uint64_t(2) << 30}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(manager->writeWindowSetsToFile(path));
        std::filesystem::resize_file(path, size);
        EXPECT_FALSE(manager->readWindowSetsFromFile(path, false));
        EXPECT_FALSE(File::fileExists(path));
        EXPECT_EQ(std::filesystem::file_size(path + ".bad"), size);
        std::filesystem::remove(path + ".bad");
    }
}

// Broken again after one broken file was set aside: the new one goes to a
// free name, and neither the file set aside before nor anything else there
// (a link that points nowhere) is replaced; the same bytes once more leave
// no second copy.
TEST_F(WindowManagerFileTest, ABrokenLayoutsFileIsSetAsideUnderAFreeName) {
    const std::string path = dir / "layouts.txt";
    dir.write("layouts.txt.bad", "first broken\n");
    std::filesystem::create_symlink(dir / "nowhere", path + ".bad2");
    dir.write("layouts.txt", "second broken\n");
    EXPECT_FALSE(manager->readWindowSetsFromFile(path, false));
    EXPECT_FALSE(File::fileExists(path));
    EXPECT_EQ(slurp(path + ".bad"), "first broken\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".bad2"));
    EXPECT_EQ(slurp(path + ".bad3"), "second broken\n");

    // The same broken file again is kept once: the copy set aside before
    // stands for it.
    dir.write("layouts.txt", "second broken\n");
    EXPECT_FALSE(manager->readWindowSetsFromFile(path, false));
    EXPECT_FALSE(File::fileExists(path));
    EXPECT_EQ(slurp(path + ".bad3"), "second broken\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".bad4"));
}

// A layouts file whose second set was cut short ("item DockContainerMain"
// where the dock should be) and whose third holds a layout inside a tab
// group: only the sets that read whole are listed, and each applies.
TEST_F(WindowManagerFileTest, SetsThatFailToReadAreNeitherListedNorApplied) {
    dir.write("layouts.txt", "last_layout Half\n"
                             "layouts\n"
                             "\twindow_layout Editing\n"
                             "\t\titem DockContainer\n\t\t\titem DockContainerMain\n"
                             "\t\t\t\titem Tabs\n\t\t\t\t\titem Window\n\t\t\t\t\t\tid Design\n"
                             "\twindow_layout Half\n"
                             "\t\titem DockContainerMain\n"
                             "\twindow_layout Tangled\n"
                             "\t\titem DockContainer\n\t\t\titem DockContainerMain\n"
                             "\t\t\t\titem Tabs\n\t\t\t\t\titem Layout\n"
                             "\twindow_layout Mixing\n"
                             "\t\titem DockContainer\n\t\t\titem DockContainerMain\n"
                             "\t\t\t\titem Window\n\t\t\t\t\tid Log\n");
    EXPECT_TRUE(manager->readWindowSetsFromFile(dir / "layouts.txt", true));
    ASSERT_EQ(manager->getWindowSetCount(), 2);
    EXPECT_EQ(manager->getWindowSetAt(0)->getName().toString(), "Editing");
    EXPECT_EQ(manager->getWindowSetAt(1)->getName().toString(), "Mixing");
    EXPECT_EQ(manager->getWindowSet(makeZRID("Half")), nullptr);
    manager->loadWindowSet(makeZRID("Mixing"));
    animate(1.0);
    EXPECT_NE(manager->getOpenWindow(log), nullptr);
    manager->loadWindowSet(makeZRID("Editing"));
    animate(1.0);
    EXPECT_NE(manager->getOpenWindow(design), nullptr);
    EXPECT_EQ(manager->getOpenWindow(log), nullptr);
}

// Applied directly, a half-read set changes nothing: the windows open stay
// where they are, no window opens, the last applied set stays.
TEST_F(WindowManagerTest, ASetThatDoesNotHoldTogetherIsNotApplied) {
    ZRDockWindow* docked = show(design);
    docked->dockTo(dock);
    ZRDockWindow* floating = show(log);
    layout();
    manager->saveCurrentWindowSet("Now");
    const qk::RectT<int> where = floating->getRect();
    for (const char* text : {"item DockContainerMain\n\titem Window\n\t\tid Properties\n",
                             "item Window\n\tid Properties\n\titem Window\n\t\tid Log\n"}) {
        SCOPED_TRACE(text);
        WindowSet half;
        EXPECT_FALSE(half.fromStringData(text, manager->getRegistry()));
        manager->applyWindowSet(half);
        animate(1.0);
        EXPECT_EQ(manager->getOpenWindow(props), nullptr);
        EXPECT_EQ(manager->getOpenWindow(design), docked);
        EXPECT_EQ(docked->getParentRoot(), root);
        EXPECT_TRUE(ZRDockContainer::getFirstDockContainerAncestor(docked) == dock);
        EXPECT_EQ(floating->getParent(), root);
        EXPECT_EQ(floating->getRect(), where);
        EXPECT_EQ(manager->getLastWindowSetId(), makeZRID("Now"));

        // Matched on its own, the captured arrangement comes back whole.
        WindowSet current, output;
        manager->buildWindowSetFromCurrent(current, false);
        const std::string before = current.toString(manager->getRegistry()).toString();
        EXPECT_FALSE(manager->matchWindowSets(current, half, output));
        EXPECT_EQ(current.toString(manager->getRegistry()).toString(), before);
        EXPECT_EQ(output.rootNode().childCount(), 0);
    }
}

// A program that docks its panes into a column of its own makes a layout
// that never deletes itself; the arrangement captured from it still
// switches to a stored set, keeping the pane both share.
TEST_F(WindowManagerTest, AnArrangementWithALayoutTheProgramMadeSwitches) {
    auto* column = new ZRDockSubLayout();
    column->setAxis(LayoutAxis::Y);
    dock->contentRoot.addContentChildRelative(column, WidgetZRel::Before, nullptr);
    ZRDockWindow* docked = show(design);
    ZRDockWindow* beside = show(props);
    docked->dockTo(column, WidgetZRel::Before, nullptr);
    beside->dockTo(column, WidgetZRel::After, docked);
    layout();
    WindowSet captured;
    manager->buildWindowSetFromCurrent(captured, false);
    const WindowSetNode own = WindowSet::findNodeOfKind(captured.dockContainerMainNode(), Kind::Layout);
    ASSERT_TRUE(own.isValid()) << captured.toString(manager->getRegistry()).view();
    EXPECT_EQ(own.data().autoDelete, WindowSetNodeData::AutoDelete::Never);
    EXPECT_EQ(own.data().widget.get(), column);

    WindowSet target;
    ASSERT_TRUE(target.fromStringData("item DockContainer\n\titem DockContainerMain\n\t\titem Tabs\n"
                                      "\t\t\titem Window\n\t\t\t\tid Design\n\t\t\titem Window\n\t\t\t\tid Log\n",
                                      manager->getRegistry()));
    manager->applyWindowSet(target);
    animate(1.0);
    ZRWidget* opened = manager->getOpenWindow(log);
    ASSERT_NE(opened, nullptr) << "the stored set was not applied";
    EXPECT_EQ(manager->getOpenWindow(design), docked) << "the shared pane keeps its widget";
    EXPECT_EQ(manager->getOpenWindow(props), nullptr);
    EXPECT_NE(ZRDockTabContainer::getFromWindow(docked), nullptr);
    EXPECT_EQ(ZRDockTabContainer::getFromWindow(docked), ZRDockTabContainer::getFromWindow(static_cast<ZRDockWindow*>(opened)));
}

// Sets a program made or read in part may break the stored form's rules
// (a layout in a tab group, a dock path through tabs, a container window in
// the main area, a layout that leans one way and never deletes itself).
// The matcher walks them, and switching between them, round after round,
// leaves every window each names open inside the program's window.
TEST_F(WindowManagerTest, SetsOutsideTheStoredRulesSwitchWithoutLosingAWindow) {
    const struct {
        const char* name;
        const char* text;
        std::vector<const char*> shown;
    } sets[] = {
        {"a layout in a tab group",
         "item DockContainer\n\titem DockContainerMain\n\t\titem Tabs\n\t\t\titem Layout\n"
         "\t\t\t\titem Window\n\t\t\t\t\tid Design\n\t\t\titem Window\n\t\t\t\tid Log\n",
         {"Design", "Log"}},
        {"a dock path through tabs",
         "item DockContainer\n\titem Tabs\n\t\titem DockContainerMain\n\t\t\titem Window\n\t\t\t\tid Properties\n",
         {"Properties"}},
        {"a container window in the main area",
         "item DockContainer\n\titem DockContainerMain\n\t\titem ContainerWindow\n\t\t\titem Tabs\n"
         "\t\t\t\titem Window\n\t\t\t\t\tid Design\n\t\t\t\titem Window\n\t\t\t\t\tid Log\n"
         "\t\titem Window\n\t\t\tid Properties\n",
         {"Design", "Log", "Properties"}},
        {"a leaning layout that keeps itself",
         "item DockContainer\n\titem DockContainerMain\n\t\titem Layout\n\t\t\tgravity left\n"
         "\t\t\tauto-delete never\n\t\t\titem Window\n\t\t\t\tid Design\n\t\t\titem Window\n\t\t\t\tid Log\n",
         {"Design", "Log"}},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& s : sets) {
            SCOPED_TRACE(std::string(s.name) + ", round " + std::to_string(round));
            WindowSet set;
            EXPECT_FALSE(set.fromStringData(s.text, manager->getRegistry())) << "outside the stored rules";
            ASSERT_TRUE(WindowSetMatcher::accepts(set));
            manager->applyWindowSet(set);
            animate(1.0);
            for (const char* name : s.shown) {
                ZRWidget* window = manager->getOpenWindow(makeZRID(name));
                ASSERT_NE(window, nullptr) << name;
                EXPECT_EQ(window->getParentRoot(), root) << name;
            }
        }
    }
}

// A floating window stored at the ends of int comes to rest inside the dock
// area (10 pixels in from the dock's 500 x 600), and a kept one glides there.
TEST_F(WindowManagerTest, FloatingRectanglesAtTheEndsOfIntLandInsideTheDock) {
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    const struct {
        WindowSetNodeData::Rect stored;
        qk::RectT<int> expected;
    } cases[] = {
        {{40, 60, 200, 100}, {40, 60, 200, 100}},
        {{kMax, kMax, kMax, kMax}, {10, 10, 480, 580}},
        {{kMax, 100, 200, 100}, {290, 100, 200, 100}},
        {{kMin, kMin, 200, 100}, {10, 10, 200, 100}},
        {{kMin, 0, kMax, kMax}, {10, 10, 480, 580}},
        {{kMax, kMax, 1, 1}, {460, 560, 30, 30}}, // grown to the smallest window
    };
    WindowSetLoader loader(*manager);
    ZRDockWindow window;
    for (const auto& c : cases) {
        WindowSet set;
        const WindowSetNode node = set.appendNode(set.rootNode(), Kind::Window);
        node.data().rect = c.stored;
        EXPECT_EQ(loader.getFloatingWindowTargetRect(node, &window), c.expected)
            << c.stored.x << " " << c.stored.y << " " << c.stored.width << " " << c.stored.height;
    }

    ZRDockWindow* floating = show(log);
    layout();
    WindowSet far;
    ASSERT_TRUE(far.fromStringData("item DockContainer\n\titem DockContainerMain\n"
                                   "item Window\n\tid Log\n\trect 2147483647 2147483647 2147483647 2147483647\n",
                                   manager->getRegistry()));
    manager->applyWindowSet(far);
    animate(1.0);
    EXPECT_EQ(manager->getOpenWindow(log), floating);
    EXPECT_EQ(floating->getRect(), qk::RectT<int>(10, 10, 480, 580));
}

} // namespace
} // namespace zr

namespace zr {
namespace {

// Five panes: three docked in tabs and a side column, two floating.
class WindowSetSwitchTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        handles = test::registerSwitchTypes(manager->getRegistry(), makeFactory());
    }
    // Opens one window of each type named, keyed by name.
    void open(const std::string& names) {
        for (char c : names) {
            const int i = int(std::string("ABGDO").find(c));
            windows[c] = show(handles[size_t(i)]);
        }
    }
    WindowSet set(const std::string& content) {
        WindowSet s;
        EXPECT_TRUE(s.fromStringData(content, manager->getRegistry())) << content;
        return s;
    }
    static bool inside(const ZRWidget* widget, const ZRWidget* ancestor) {
        for (const ZRWidget* w = widget; w != nullptr; w = w->getParent()) {
            if (w == ancestor) return true;
        }
        return false;
    }

    std::vector<WindowRegistry::Handle> handles;
    std::map<char, ZRDockWindow*> windows;
};

using test::kLayoutOne;
using test::kLayoutThree;
using test::kLayoutTwo;

TEST_F(WindowSetSwitchTest, SwitchingKeepsSharedWindowsAndAnimatesTheRest) {
    manager->applyWindowSet(set(kLayoutOne));
    animate(1.0);
    ZRWidget* alpha = manager->getOpenWindow(makeZRID("Alpha"));
    ZRWidget* beta = manager->getOpenWindow(makeZRID("Beta"));
    ZRWidget* delta = manager->getOpenWindow(makeZRID("Delta"));
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(delta, nullptr);
    EXPECT_EQ(created, 3);
    EXPECT_EQ(delta->getParent(), root);
    EXPECT_TRUE(inside(alpha, &dock->contentRoot));
    const int deltaX = delta->getRect().x;

    manager->applyWindowSet(set(kLayoutTwo));
    animate(0.1); // floating fades take 0.2 s, dock columns 0.5 s
    ZRWidget* omega = manager->getOpenWindow(makeZRID("Omega"));
    ASSERT_NE(omega, nullptr);
    EXPECT_GT(omega->getOpacity(), 0.0f); // fading in
    EXPECT_LT(omega->getOpacity(), 1.0f);
    ZRWidget* column = manager->getOpenWindow(makeZRID("Gamma"))->getParent();
    const int partWidth = column->getRect().w;
    animate(1.0);
    EXPECT_LT(partWidth, column->getRect().w); // the new side column grew in
    EXPECT_EQ(created, 5); // Gamma and Omega are new, nothing else was made again
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Alpha")), alpha);
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Beta")), beta);
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Delta")), delta);
    EXPECT_EQ(delta->getRect().x, deltaX);
    EXPECT_FLOAT_EQ(omega->getOpacity(), 1.0f);
    ZRWidget* gamma = manager->getOpenWindow(makeZRID("Gamma"));
    ASSERT_NE(gamma, nullptr);
    EXPECT_TRUE(inside(gamma, &dock->outerLayout));
    EXPECT_FALSE(inside(gamma, &dock->contentRoot)); // in the side column
    EXPECT_TRUE(inside(alpha, &dock->contentRoot));
    EXPECT_EQ(omega->getParent(), root);

    manager->applyWindowSet(set(kLayoutThree));
    animate(0.2);
    animate(1.0);
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Alpha")), alpha);
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Delta")), delta);
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Omega")), nullptr); // faded out and gone
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Beta")), nullptr);
    EXPECT_EQ(created, 5);
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Gamma")), gamma);
    EXPECT_TRUE(inside(gamma, &dock->contentRoot)); // moved into the main area

    // The hand-over of Gamma left a placeholder at its old place; it went
    // with the removal.
    for (ZRWidget* w = root; w != nullptr; w = w->findNextDeep(root, 0))
        EXPECT_EQ(typedCast<WindowManager::PlaceholderWindow>(w), nullptr);

    // Captured, applied again and captured once more: the same arrangement
    // with the same widgets.
    WindowSet now;
    manager->buildWindowSetFromCurrent(now, false);
    EXPECT_TRUE(now.testIntegrity());
    const std::string text = now.toString(manager->getRegistry()).toString();
    manager->applyWindowSet(now);
    animate(1.0);
    WindowSet again;
    manager->buildWindowSetFromCurrent(again, false);
    EXPECT_EQ(again.toString(manager->getRegistry()).toString(), text);
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Alpha")), alpha);
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Gamma")), gamma);
    EXPECT_EQ(created, 5);
}

TEST_F(WindowSetSwitchTest, AWindowThatCannotOpenKeepsItsPlace) {
    manager->getRegistry().registerInternal("Ghost", []() -> ZRWindow* { return nullptr; }, nullptr, {});
    manager->applyWindowSet(set("item DockContainer\n\titem DockContainerMain\n\t\titem Tabs\n"
                                "\t\t\titem Window\n\t\t\t\tid Ghost\n\t\t\titem Window\n\t\t\t\tid Alpha\n"));
    animate(1.0);
    WindowSet now;
    manager->buildWindowSetFromCurrent(now, true);
    const std::string text = now.toString(manager->getRegistry()).toString();
    EXPECT_NE(text.find("id Ghost\n"), std::string::npos) << text; // a placeholder holds the place
    EXPECT_NE(text.find("id Alpha\n"), std::string::npos) << text;
}

} // namespace
} // namespace zr
