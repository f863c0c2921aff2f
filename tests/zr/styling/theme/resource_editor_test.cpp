#include "resource_editor/main_window/resource_editor.h"
#include "resource_editor/window_designer.h"
#include "resource_editor/zr_grid_scroll_container.h"
#include "support/scoped_config_home.h"
#include "theme_window.h"
#include "zr/async/event_loop.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The resource editor as a program opens it, with nothing but the
// framework's theme: the panes' trees, lists, fields, property grid and
// source text have a size and legible text, their toolbars visible icons.

namespace e2e {
namespace {

constexpr const char* kDocument = "ZRBoxLayout\n"
                                  "\tid panel\n"
                                  "\tZRLabel\n"
                                  "\t\tid caption\n"
                                  "\t\ttext: \"Level 42\"\n"
                                  "\tZRButton\n"
                                  "\t\tid apply\n"
                                  "\t\ttext: \"Apply\"\n"
                                  "\tZRCheckBox\n"
                                  "\t\ttext: \"Loop\"\n"
                                  "\t\tvalue 1\n";

class ResourceEditorPanesConcurrent : public ThemeWindow, public ::testing::WithParamInterface<ThemeLook> {
protected:
    void SetUp() override {
        ThemeWindow::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Timers run on the frames' time.
        loopNs = zr::async::EventLoop::current().now();
        zr::async::EventLoop::current().setTimeSource(&loopClock, &loopNs);
    }
    void TearDown() override {
        if (editor != nullptr) editor->die();
        editor = nullptr;
        if (context != nullptr) settle();
        ThemeWindow::TearDown();
        zr::async::EventLoop::current().setTimeSource(nullptr, nullptr);
    }
    static int64_t loopClock(void* user) { return *static_cast<int64_t*>(user); }
    void runTimed(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            loopNs += 1'000'000'000 / 60;
            step(1.0 / 60);
        }
        settle();
    }

    // Opens the editor on the document as a program does; false, with a
    // failure, when it does not show.
    bool openEditor(const ThemeLook& look) {
        const bool small = look.scale > 1;
        openThemed(look, small ? 600 : 1100, small ? 470 : 760);
        if (HasFatalFailure()) return false;
        EXPECT_TRUE(config.ok());
        EXPECT_TRUE(zr::ResourceEditor::createEditor(nullptr, kDocument, ""));
        runTimed(1.0);
        for (zr::ZRWidget* w = zr::ZRSystem::getMainRoot()->getFirstChild(); w != nullptr;
             w = w->getNextSibling())
            if (auto* e = zr::typedCast<zr::ResourceEditor>(w)) editor = e;
        EXPECT_NE(editor, nullptr);
        return editor != nullptr;
    }

    // The editor keeps its recent files in the settings folder.
    zr::test::ScopedConfigHome config;
    int64_t loopNs = 0;
    zr::ResourceEditor* editor = nullptr;
};

TEST_P(ResourceEditorPanesConcurrent, EveryPaneIsLegible) {
    const ThemeLook look = GetParam();
    ASSERT_TRUE(openEditor(look));
    std::vector<std::string> faults;
    for (const char* name : {"WindowDesigner", "WindowStructure", "WindowSourceEditor", "WindowProperties"}) {
        zr::ResEditWindowBase* pane = editor->findOpenPane(name);
        if (pane == nullptr) {
            faults.push_back(std::string(name) + ": not open");
            continue;
        }
        if (pane->getRectInRoot(true).w <= 0) faults.push_back(std::string(name) + ": no room");
    }
    const Screenshot shot = capture();
    for (const std::string& f : textFaults(shot, editor, editor->getRectInRoot(true), look.scale))
        faults.push_back(f);
    if (!faults.empty()) saveLastFrame("panes");
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The desktop turns to the other scheme while the editor is open: the
// design surface takes the window face of the new scheme, and the labels
// built on it, which take the new scheme's text colour, stay legible.
TEST_P(ResourceEditorPanesConcurrent, TheDesignSurfaceFollowsTheColourScheme) {
    const ThemeLook look = GetParam();
    ASSERT_TRUE(openEditor(look));
    auto* designer = zr::typedCast<zr::WindowDesigner>(editor->findOpenPane("WindowDesigner"));
    ASSERT_NE(designer, nullptr);
    current.scheme = look.scheme == zr::css::ColorScheme::Light ? zr::css::ColorScheme::Dark
                                                                : zr::css::ColorScheme::Light;
    // Nothing selected: no outline or handle draws over the label.
    editor->getData().clearSelectedWidgets(nullptr, true);
    applyScheme();
    runTimed(0.5);
    const qk::Color face = designer->getCSSVarColor("--window-bg", qk::Color());
    const uint32_t expected = (uint32_t(face.r()) << 16) | (uint32_t(face.g()) << 8) | face.b();
    const Screenshot shot = capture();
    const Patch surface = patchOf(shot, designer->getScrollContainer()->getRectInRoot(true));
    EXPECT_TRUE(nearColour(surface.background, expected, 4))
        << std::hex << surface.background << " for " << expected << " " << saveLastFrame("surface");
    // The label's words, as much of them as the surface shows, away from
    // the marks at the design's corners.
    zr::ZRWidget* caption = editor->getData().getBuildContainer().findWidget<zr::ZRWidget>(zr::makeZRID("caption"));
    ASSERT_NE(caption, nullptr);
    const qk::RectT<int> shown = caption->getRectInRoot(true);
    const int inset = 3 * look.scale;
    const Patch words =
        patchOf(shot, {shown.x + inset, shown.y + inset, shown.w - 2 * inset, shown.h - 2 * inset}, surface.background);
    EXPECT_GE(words.legible, 3 * look.scale * look.scale) << saveLastFrame("labels");
    EXPECT_GE(words.inkHeight, 5 * look.scale);
}

INSTANTIATE_TEST_SUITE_P(Looks, ResourceEditorPanesConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
