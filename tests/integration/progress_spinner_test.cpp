#include "window_app.h"
#include "zr/controls/zr_progress_spinner.h"

#include <gtest/gtest.h>

#include <numbers>

// A progress spinner in a real window: a bar-shaped spinner turns a
// quarter turn in the frame time that should take it there, and the GL
// picture shows the bar upright.

namespace e2e {
namespace {

const char* const kScene = "ZRWidget\n"
                           "\tlp\n\t\twidth 80\n\t\theight 60\n"
                           "ZRProgressSpinner\n"
                           "\tid spin\n"
                           "\tlp\n\t\twidth 80\n\t\theight 20\n";

const char* const kSheet = "#root { background-color: #ffffff }"
                           "ZRProgressSpinner { background-color: #ff0000 }";

constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

class ProgressSpinnerWindow : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        open(200, 160, kScene, kSheet);
        if (HasFatalFailure()) return;
        spinner = zr::typedCast<zr::ZRProgressSpinner>(widget("spin"));
        ASSERT_NE(spinner, nullptr);
        settle();
    }
    // Colours at the bar's end and above its centre, in window pixels.
    void expectBar(bool upright, const char* name) {
        lastFrame = capture();
        const qk::RectT<int> r = windowRect("spin");
        const int cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        EXPECT_TRUE(nearColour(lastFrame.at(r.x + 5, cy), upright ? kWhite : kRed, 8)) << saveLastFrame(name);
        EXPECT_TRUE(nearColour(lastFrame.at(cx, cy - 30), upright ? kRed : kWhite, 8)) << saveLastFrame(name);
        EXPECT_TRUE(nearColour(lastFrame.at(cx, cy), kRed, 8)) << "it turns about its centre" << saveLastFrame(name);
    }

    zr::ZRProgressSpinner* spinner = nullptr;
};

TEST_F(ProgressSpinnerWindow, AQuarterTurnStandsTheBarUpright) {
    expectBar(false, "spinner-start");
    // 0.75 turns a second at speed 1: a third of a second is a quarter turn.
    spinner->setValue(1);
    step(1.0 / 3.0);
    spinner->setValue(0);
    settle();
    EXPECT_NEAR(spinner->getAngle(), std::numbers::pi / 2, 1e-3);
    expectBar(true, "spinner-quarter");
}

} // namespace
} // namespace e2e
