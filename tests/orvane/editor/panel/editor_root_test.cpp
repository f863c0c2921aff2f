/*
 * Builds the editor's widget tree without a window and checks its layout, what it reports to the
 * plugin instance and how its actions behave. The fixture supplies resources, an instance and an
 * editor; build creates the content and finds its root. The editor and the tree have separate
 * lifetimes: destroyContent cuts the link to the instance, while the widgets live until the
 * fixture deletes them. Tests call the browse and save actions directly with an empty event in
 * place of a click.
 */
#include "editor/orv_root.h"
#include "editor/orvane_resources.h"
#include "engine/orvane_dsp.h"
#include "support/runtime_fixture.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_manager.h"
#include "zra/presets/preset_save_dialog.h"
#include "zra/widgets/cpu_meter.h"
#include "zr/widget/widget_event.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/status_strip.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/svg_panel.h"
#include "zra/widgets/zoom_panel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// The editor root without a window: where the preset manager stands, what
// the editor tells the hosts about its shape, and a second build after the
// first was taken down.

namespace {

TEST(ManagerRect, BottomAlignedOnTheStripWithItsLeastHeight) {
    struct Case {
        double scale;
        int width, height, strip;
        double fraction;
        qk::RectT<int> expected;
    };
    // Expected values are x, y, width and height. First case: 1064 - 64 leaves 1000 free, half of
    // it is 500, so the top is at 500, and two margins of 12 leave a width of 976. At scale 2 the
    // share 0.3 x 1000 = 300 is below the scaled least height of 720, so the top is at 1000 - 720
    // = 280.
    const Case cases[] = {
        // A share of the free height when that is more than 360 units.
        {1.0, 1000, 1064, 64, 0.5, {12, 500, 976, 500}},
        // The share is less than 360: the least height instead.
        {1.0, 1000, 664, 64, 0.5, {12, 240, 976, 360}},
        // Less than 360 free: the whole free height.
        {1.0, 1000, 364, 64, 0.5, {12, 0, 976, 300}},
        // No room above the strip at all.
        {1.0, 1000, 64, 64, 0.5, {12, 0, 976, 0}},
        {1.0, 10, 30, 64, 0.5, {12, 0, 0, 0}},
        // Margins and the least height scale; a scale of 0 counts as 1.
        {2.0, 2000, 1128, 128, 0.3, {24, 280, 1952, 720}},
        {0.0, 1000, 664, 64, 0.5, {12, 240, 976, 360}},
    };
    for (const Case& c : cases) {
        const qk::RectT<int> r = orvane::managerRect(c.scale, {c.width, c.height}, c.strip, c.fraction);
        EXPECT_EQ(r, c.expected) << c.scale << " " << c.width << "x" << c.height << ": " << r.x << "," << r.y << " "
                                 << r.w << "x" << r.h;
    }
}

// Holds one instance and one editor per test. The context points at the instance, so the instance
// has to be initialised before content is built and must outlast that content. A test may change
// the context or the instance before it calls build.
class EditorRoot : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        // The file system is a singleton shared by the tests of this process, so it is initialised
        // only when nothing is mounted yet.
        if (vfs.getFileSystems().empty()) vfs.initialize();
        registerOrvaneResources("/resources");
        entry.descriptor = &zra::pluginDescriptor;
        entry.createProcessor = []() -> zra::Processor* { return new orvane::OrvaneDSP; };
        ASSERT_TRUE(instance.init(entry));
        context.instance = &instance;
        editor.reset(zra::createEditor());
    }
    void TearDown() override {
        // The order matters: the editor first lets go of its content while the widgets and the
        // instance still exist, then the trees are deleted, and the instance shuts down last. The
        // call is harmless after a test that has already destroyed its content.
        editor->destroyContent();
        for (zr::ZRWidget* r : roots) delete r;
        editor.reset();
        instance.shutdown();
        RuntimeFixture::TearDown();
    }
    orvane::OrvRoot* build() {
        zr::ZRWidget* content = editor->createContent(context);
        // Recorded even if the cast below fails, because destroyContent does not delete the tree
        // and the fixture has to.
        if (content != nullptr) roots.push_back(content);
        return zr::typedCast<orvane::OrvRoot>(content);
    }

    zra::PluginEntry entry;
    zra::PluginInstance instance;
    zra::EditorContext context;
    std::unique_ptr<zra::Editor> editor;
    std::vector<zr::ZRWidget*> roots;
};

template <class T>
T* findFirst(zr::ZRWidget* w) {
    // Depth first and parent before children, so the widget passed in can itself be the match. It
    // must not be null; a tree without a match gives null.
    if (T* t = zr::typedCast<T>(w)) return t;
    for (zr::ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (T* t = findFirst<T>(c)) return t;
    return nullptr;
}

TEST_F(EditorRoot, TheShapeGoesToTheHostOnceWithTheFlagSet) {
    // A leftover value, so that the zero expected below can come only from the build.
    instance.editorFixedWidth = 40;
    orvane::OrvRoot* root = build();
    ASSERT_NE(root, nullptr);
    // 2618 wide over the panel's 785 and the strip's 64 x 2618 / 3018.
    EXPECT_FLOAT_EQ(instance.editorAspect, float(2618.0 / (785.0 + 64.0 * 2618.0 / 3018.0)));
    EXPECT_EQ(instance.editorFixedWidth, 0);
    EXPECT_EQ(instance.editorFixedHeight, 0);
    // Reads and clears the flag in one step. Without the clearing, the check after the second
    // build could not tell a new notice from this one.
    EXPECT_EQ(instance.sizeConstraintsChanged.exchange(0, std::memory_order_acquire), 1);
    kvui::ZoomPanel* zoom = findFirst<kvui::ZoomPanel>(root);
    ASSERT_NE(zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom->designWidth(), 2618.0);
    EXPECT_DOUBLE_EQ(zoom->designHeight(), 785.0 + 64.0 * 2618.0 / 3018.0);

    // The same shape again tells the host nothing new.
    editor->destroyContent();
    ASSERT_NE(build(), nullptr);
    EXPECT_EQ(instance.sizeConstraintsChanged.load(), 0);
}

TEST_F(EditorRoot, ASecondBuildMakesAFreshTreeAndUpdateNeedsARoot) {
    orvane::OrvRoot* first = build();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instance.measureLoad, 1);
    ASSERT_NE(first->cpuMeter, nullptr);
    EXPECT_EQ(first->cpuMeter->instance, &instance);
    EXPECT_TRUE(first->keyboard.enabled()) << "the typing keyboard starts on";
    EXPECT_TRUE(first->wantsKeyInput());
    ASSERT_NE(first->manager, nullptr);
    EXPECT_FALSE(first->manager->isVisibleCombined()) << "the manager starts hidden";
    zra::SvgPanel* panel = findFirst<zra::SvgPanel>(first);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->slotWidget("voice-1-on"), nullptr);
    EXPECT_FALSE(first->framePolls->items.empty()) << "the panel's keys poll each frame";

    editor->destroyContent();
    // The tree outlives the content: its meter no longer reaches the instance.
    EXPECT_EQ(first->cpuMeter->instance, nullptr);
    EXPECT_EQ(instance.measureLoad, 0);
    editor->update(); // nothing to drive
    orvane::OrvRoot* second = build();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->framePolls, first->framePolls);
    zra::SvgPanel* secondPanel = findFirst<zra::SvgPanel>(second);
    ASSERT_NE(secondPanel, nullptr);
    // The first tree is still alive in `roots`, so a new panel cannot be given the old address and
    // different pointers do prove a fresh tree.
    EXPECT_NE(secondPanel, panel);
    editor->update();
    EXPECT_STREQ(second->cpuMeter->text(), "CPU 0%") << "the first frame shows the load at once";
}

TEST_F(EditorRoot, TheBrowseActionOpensAndClosesTheManager) {
    orvane::OrvRoot* root = build();
    ASSERT_NE(root, nullptr);
    // Without a window nothing else sizes the root, and the manager's rectangle is worked out from
    // this size and the strip's height.
    root->setRect(0, 0, 1000, 700);
    zra::PresetManager* manager = root->manager;
    const zr::WidgetEvent click;
    ASSERT_TRUE(root->presets.browseAction);
    root->presets.browseAction(click);
    EXPECT_TRUE(manager->isShown());
    EXPECT_FALSE(manager->getIgnoreInput());
    const int strip = root->strip->getRect().h;
    EXPECT_EQ(manager->getRect(), orvane::managerRect(1.0, {1000, 700}, strip, manager->heightFraction));
    root->presets.browseAction(click);
    EXPECT_FALSE(manager->isShown());
    EXPECT_TRUE(manager->closing);
    EXPECT_TRUE(manager->getIgnoreInput()) << "a closing manager takes no input";
    // No update runs between the clicks, so this one arrives while the manager is still closing
    // and must reverse it.
    root->presets.browseAction(click);
    EXPECT_TRUE(manager->isShown()) << "a closing manager opens again";
}

TEST_F(EditorRoot, TheSaveActionMakesOneDialogOverTheRoot) {
    orvane::OrvRoot* root = build();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->saveDialog, nullptr) << "made on first use";
    const zr::WidgetEvent click;
    ASSERT_TRUE(root->presets.saveAction);
    root->presets.saveAction(click);
    zra::PresetSaveDialog* dialog = root->saveDialog;
    ASSERT_NE(dialog, nullptr);
    // As a child of the root, the dialog belongs to that tree, and it works on the root's own
    // library, not on a copy.
    EXPECT_EQ(dialog->getParent(), root);
    EXPECT_EQ(dialog->library, &root->library);
    root->presets.saveAction(click);
    EXPECT_EQ(root->saveDialog, dialog) << "the same dialog again";
}

TEST_F(EditorRoot, WithoutAnInstanceTheMeterIsLeftAlone) {
    // SetUp has already initialised the instance; only the editor's way to it is removed. The
    // meter therefore stays empty where it would otherwise show "CPU 0%", and load measurement is
    // not switched on.
    context.instance = nullptr;
    orvane::OrvRoot* root = build();
    ASSERT_NE(root, nullptr);
    editor->update();
    ASSERT_NE(root->cpuMeter, nullptr);
    EXPECT_STREQ(root->cpuMeter->text(), "");
    EXPECT_EQ(instance.measureLoad, 0);
}

} // namespace
