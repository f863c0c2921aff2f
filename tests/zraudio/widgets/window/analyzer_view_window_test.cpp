/*
 * Drives a real analyzer view with synthetic clicks and keys, then checks the view's state, a
 * screenshot and the files on disk. The fixture registers the widget type, opens a window from
 * kResource and kSheet and looks the view up by its id. Input reaches the widgets only as the
 * window is stepped, so clickOn runs frames after each click and the tests do the same after bare
 * clicks and keys. The last test also needs a platform file system registered and a temporary look
 * folder.
 */
#include "window_app.h"
#include "zr/controls/zr_button.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/temp_dir.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/property/widget_registry.h"
#include "zraudio/widgets/analyzer_overlay.h"
#include "zraudio/widgets/zr_analyzer_view.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_look_name_field.h"
#include "zraudio/widgets/zr_look_picker.h"
#include "zraudio/widgets/zr_spectrum_analyzer.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <iterator>

// The analyzer view in a real window on the tests' Xvfb, clicked through
// XTest: the mode buttons switch analyzers, the settings button opens the
// panel and a click beside it closes it again; the look picker saves a
// named look and deletes it.

namespace e2e {
namespace {

// Tabs give the nesting: width and height belong to lp, and lp to the view. The size equals the
// one passed to open, and the id is what widget("view") looks for.
const char* const kResource = "ZRAnalyzerView\n"
                              "\tid view\n"
                              "\tlp\n"
                              "\t\twidth 480\n"
                              "\t\theight 300\n";

// The overlay colour differs clearly from the black root, and the settings panel test looks for it
// in its screenshot.
const char* const kSheet = "#root { background-color: #000000 } :root { --zr-analyzer-overlay: #2040c0 }";

class AnalyzerViewWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
        // The registry is shared by the whole process, so an earlier test may have registered the
        // type already.
        if (!registry.isRegistered("ZRAnalyzerView"))
            registry.registerWidget<zr::ZRAnalyzerView>(zr::ZRValue::Null);
        open(480, 300, kResource, kSheet);
        if (HasFatalFailure()) return;
        view = zr::typedCast<zr::ZRAnalyzerView>(widget("view"));
        ASSERT_NE(view, nullptr);
        settle();
    }
    // Clicks the centre of the widget, with its rectangle read at the time of the call, so one
    // that moved is still hit. Ten steps of 0.05 then give animations half a second to finish.
    void clickOn(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        click(r.x + r.w / 2, r.y + r.h / 2);
        for (int i = 0; i < 10; ++i) step(0.05);
        settle();
    }

    // Belongs to the window's tree, so the fixture does not delete it.
    zr::ZRAnalyzerView* view = nullptr;
};

TEST_F(AnalyzerViewWindowConcurrent, ModeButtonsSwitchTheAnalyzer) {
    clickOn(view->parts().modeButtons[2]);
    EXPECT_EQ(view->mode(), zr::ZRAnalyzerView::kOscilloscope);
    // Choosing one mode has to release the button of another: the oscilloscope's is button 2, and
    // button 0 must now read 0.
    EXPECT_EQ(view->parts().modeButtons[0]->getValue(), 0);
    clickOn(view->parts().modeButtons[1]);
    EXPECT_EQ(view->mode(), zr::ZRAnalyzerView::kSpectrogram);
    EXPECT_GE(view->changeCount(), 2) << "each switch counts";
}

TEST_F(AnalyzerViewWindowConcurrent, TheSettingsPanelOpensAndAClickBesideItClosesIt) {
    clickOn(view->parts().settings);
    ASSERT_TRUE(view->isOverlayOpen());
    // No mode button is clicked in this test, so the panel that opens has to be the spectrum's.
    zr::ZRAnalyzerOverlay* panel = view->overlay(zr::ZRAnalyzerView::kSpectrum);
    EXPECT_EQ(panel->getReveal(), 1.0f) << "fully shown once its animation ran";
    const qk::RectT<int> at = panel->getRectInRoot();
    Screenshot shot = capture();
    // Two pixels in from the panel's bottom right corner, where its background is expected and not
    // a control.
    EXPECT_TRUE(nearColour(shot.at(at.x + at.w - 2, at.y + at.h - 2), 0x2040C0, 8))
        << std::hex << shot.at(at.x + at.w - 2, at.y + at.h - 2);

    // A click on a chip of the panel keeps it open; one on the analyzer closes it.
    clickOn(view->controlOf(zr::analyzer::SpecFall));
    EXPECT_TRUE(view->isOverlayOpen());
    const qk::RectT<int> stage = view->parts().spectrum->getRectInRoot();
    // A point near the bottom left corner of the analyzer, since its centre, where clickOn would
    // aim, may be covered by the panel.
    click(stage.x + 10, stage.y + stage.h - 10);
    for (int i = 0; i < 10; ++i) step(0.05);
    settle();
    EXPECT_FALSE(view->isOverlayOpen());
    EXPECT_EQ(view->parts().settings->getValue(), 0);
    EXPECT_EQ(panel->getReveal(), 0.0f);
}


TEST_F(AnalyzerViewWindowConcurrent, ThePickerSavesANamedLookAndDeletesIt) {
    // Owned by this test: the registry gets the bare pointer, so the object has to live until it
    // is unregistered at the end.
    auto* files = new zr::PlatformFileSystem("./");
    zr::VirtualFileSystem::instance().registerFileSystem(files, zr::VirtualFileSystem::kPlatformId);
    zr::test::TempDir looks;
    view->setLookFolder(qk::ImmutableString(looks.path()));
    const auto spectrum = zr::ZRAnalyzerView::kSpectrum;
    // Part of the view, so it must not be used once the view is deleted below.
    zr::ZRLookPicker* picker = view->lookSet(spectrum)->picker;
    clickOn(view->parts().settings);
    ASSERT_TRUE(view->isOverlayOpen());

    clickOn(picker->save);
    ASSERT_TRUE(picker->isNaming());
    EXPECT_EQ(picker->field->getText().view(), "THEME 2") << "a built-in look proposes a copy";
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), picker->field);
    EXPECT_EQ(picker->save->getVisibility(), zr::Visibility::Gone);
    // The typed letters replace the proposed name instead of extending it, as the file
    // mine.zralook shows.
    for (unsigned long key : {XK_m, XK_i, XK_n, XK_e}) tapKey(key);
    tapKey(XK_Return);
    for (int i = 0; i < 5; ++i) step(0.05);
    settle();
    EXPECT_FALSE(picker->isNaming());
    EXPECT_TRUE(std::filesystem::exists(looks / "spectrum/mine.zralook"));
    EXPECT_STREQ(view->lookName(spectrum, view->currentLook(spectrum)), "mine");
    EXPECT_FALSE(picker->del->hasState(zr::WidgetState::Disabled));
    EXPECT_TRUE(view->isOverlayOpen()) << "naming happens inside the panel";

    // Escape leaves the field without saving.
    clickOn(picker->save);
    ASSERT_TRUE(picker->isNaming());
    EXPECT_EQ(picker->field->getText().view(), "mine") << "a user look proposes itself";
    // One letter is typed first, so that Escape has a change to discard.
    tapKey(XK_x);
    tapKey(XK_Escape);
    for (int i = 0; i < 5; ++i) step(0.05);
    settle();
    EXPECT_FALSE(picker->isNaming());
    // Seven looks without the user's own, plus "mine". An Escape that saved would have made it
    // nine.
    EXPECT_EQ(view->lookCount(spectrum), 8);

    clickOn(picker->del);
    EXPECT_FALSE(std::filesystem::exists(looks / "spectrum/mine.zralook"));
    // Deleting the current look falls back to the first one, which cannot be deleted, so the
    // button is disabled again.
    EXPECT_EQ(view->currentLook(spectrum), 0);
    EXPECT_EQ(view->lookCount(spectrum), 7);
    EXPECT_TRUE(picker->del->hasState(zr::WidgetState::Disabled));

    // The view may go while a name is being typed.
    clickOn(picker->save);
    // An assertion, because deleting the view tests nothing here unless the field has the focus at
    // that moment.
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), picker->field);
    delete view;
    view = nullptr;
    settle();
    // The iterator throws if the folder is gone, so this also relies on the spectrum folder
    // outliving its last look.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(looks / "spectrum"), {}), 0) << "nothing saved";
    // Unregistered before it is deleted, so that the registry never holds a dangling pointer.
    zr::VirtualFileSystem::instance().unregisterFileSystem(files);
    delete files;
}

} // namespace
} // namespace e2e
