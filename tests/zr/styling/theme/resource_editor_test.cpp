#include "resource_editor/main_window/resource_editor.h"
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

    // The editor keeps its recent files in the settings folder.
    zr::test::ScopedConfigHome config;
    int64_t loopNs = 0;
    zr::ResourceEditor* editor = nullptr;
};

TEST_P(ResourceEditorPanesConcurrent, EveryPaneIsLegible) {
    const ThemeLook look = GetParam();
    const bool small = look.scale > 1;
    openThemed(look, small ? 600 : 1100, small ? 470 : 760);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(config.ok());
    ASSERT_TRUE(zr::ResourceEditor::createEditor(nullptr, kDocument, ""));
    runTimed(1.0);
    for (zr::ZRWidget* w = zr::ZRSystem::getMainRoot()->getFirstChild(); w != nullptr;
         w = w->getNextSibling())
        if (auto* e = zr::typedCast<zr::ResourceEditor>(w)) editor = e;
    ASSERT_NE(editor, nullptr);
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

INSTANTIATE_TEST_SUITE_P(Looks, ResourceEditorPanesConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
