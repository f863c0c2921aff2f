/*
 * Tests a container that zooms its content through a render transform, reports its child's
 * preferred size in zoomed units and takes a style sheet by path. The fixture registers a disk
 * file system and the default widgets before it creates the container, and undoes this in reverse.
 */
#include "resource_editor/build_container.h"

#include "support/runtime_fixture.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "support/temp_path.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace zr {
namespace {

class BuildContainerTest : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        VirtualFileSystem::instance().registerFileSystem(&disk, VirtualFileSystem::kPlatformId);
        owned = std::make_unique<BuildContainer>();
    }
    void TearDown() override {
        owned.reset();
        // Drops the state kept for this context once the container is gone and while the context
        // still exists.
        WidgetContextState::forget(context);
        VirtualFileSystem::instance().unregisterFileSystem(&disk);
        RuntimeFixture::TearDown();
    }

    // Registered by address, so it has to live until TearDown unregisters it.
    PlatformFileSystem disk{"./"};
    // Held by pointer so that it can be built after the runtime is up and destroyed before it goes
    // down.
    std::unique_ptr<BuildContainer> owned;
    BuildContainer& container() { return *owned; }
};

TEST_F(BuildContainerTest, ZoomIsClampedAndKeptInTheRenderTransform) {
    struct Case {
        double set, stored;
    } const cases[] = {{2.0, 2.0}, {0.0, 1e-5}, {1e6, 1e5}, {-3.0, 1e-5}, {0.5, 0.5}};
    EXPECT_DOUBLE_EQ(container().getZoom(), 1.0) << "without a render transform";
    for (const Case& c : cases) {
        container().setZoom(c.set);
        // The tolerance is relative, one millionth of the expected zoom, so it stays meaningful
        // from 1e-5 to 1e5, the two ends of the clamp.
        EXPECT_NEAR(container().getZoom(), c.stored, c.stored * 1e-6) << c.set;
        ASSERT_NE(container().getRenderTransform(), nullptr);
        EXPECT_EQ(container().getRenderTransform()->getRelativeCenterPoint().x, 0.0f) << "zooms from the top left";
    }
}

TEST_F(BuildContainerTest, PreferredSizeIsTheChildsZoomedExceptNoLimit) {
    EXPECT_EQ(container().onCalculatePreferredContentSize({}), (PreferredSize{0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(&container(),
                                                              "ZRWidget\n\tlp\n\t\twidth 100\n\t\theight 20\n"));
    ZRWidget* child = container().getFirstChild();
    ASSERT_NE(child, nullptr);
    const PreferredSize own = child->getPreferredSize({});
    container().setZoom(2.0);
    const PreferredSize size = container().onCalculatePreferredContentSize({});
    EXPECT_EQ(size.prefWidth, 2 * own.prefWidth);
    EXPECT_EQ(size.prefHeight, 2 * own.prefHeight);
    EXPECT_EQ(own.prefWidth, 100);
    // 10000 stands for no limit and is passed on unzoomed; a real limit of 150 would become 300.
    EXPECT_EQ(size.maxWidth, own.maxWidth == 10000 ? 10000 : 2 * own.maxWidth);
    EXPECT_LE(size.minWidth, size.prefWidth);
    EXPECT_LE(size.prefWidth, size.maxWidth);
}

TEST_F(BuildContainerTest, AFailedPreviewSheetLeavesNone) {
    const std::string sheet = test::tempPath("preview.css");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // sheet is loaded.
    std::ofstream(sheet) << "ZRWidget { opacity: 0.5; }\n";
    EXPECT_TRUE(container().setPreviewCSSPath(sheet));
    EXPECT_EQ(container().getPreviewCSSPath().view(), sheet);
    // A failed load does not fall back to the sheet that worked before: the call returns false and
    // the stored path is cleared.
    EXPECT_FALSE(container().setPreviewCSSPath(test::tempPath("missing.css")));
    EXPECT_TRUE(container().getPreviewCSSPath().empty());
    EXPECT_TRUE(container().setPreviewCSSPath(""));
    std::remove(sheet.c_str());
}

} // namespace
} // namespace zr
