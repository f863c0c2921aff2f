#include "hand_profiles.h"
#include "window_app.h"
#include "zr/resource/property/widget_registry.h"
#include "zraudio/widgets/zr_knob.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>
#include <ostream>
#include <string>

// A knob dragged with the pointer locked, in a real window on the tests'
// Xvfb, by XTest as a mouse (steps) and as a device of positions the server
// does not tell apart from one (XTest's own absolute motion).

namespace e2e {
namespace {

using detached::test::HandProfile;
using detached::test::HandStep;

// Slow enough that no drag here reaches either end of the range.
const char* const kResource = "ZRKnob\n"
                              "\tid knob\n"
                              "\tprocedural true\n"
                              "\tdrag-tooltip false\n"
                              "\tspeed 0.1\n"
                              "\tlp\n"
                              "\t\twidth 100\n"
                              "\t\theight 100\n";

struct WindowSize {
    const char* name;
    int width, height;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}

class LockedKnobDragConcurrent : public WindowApp, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!zr::WidgetRegistry::instance().isRegistered("ZRKnob"))
            zr::WidgetRegistry::instance().registerWidget<zr::ZRKnob>(zr::ZRValue::Double);
        open(GetParam().width, GetParam().height, kResource, "#root { background-color: #202020 }");
        if (HasFatalFailure()) return;
        knob = zr::typedCast<zr::ZRKnob>(widget("knob"));
        ASSERT_NE(knob, nullptr);
        settle();
    }

    // Drags the knob down from its centre: empty when after every motion the
    // knob's value is where the hand went, within a pixel, else where it
    // first was not. The two frames after the press lock the pointer, and
    // the knob takes the lock's own first move for the stale one it drops:
    // the hand's first motion counts.
    std::string drag(bool positions, const HandProfile& profile) {
        const double start = 0.9, pixelsPerRange = 500 / 0.1;
        knob->setValueDouble(start);
        const qk::RectT<int> r = windowRect("knob");
        const int x = r.x + r.w / 2, y = r.y + r.h / 2;
        pointerTo(x, y);
        settle(2);
        button(1, true);
        settle(2);
        std::string stray;
        Display* display = static_cast<Display*>(xDisplay);
        for (size_t i = 0; i < profile.steps.size() && stray.empty(); ++i) {
            const HandStep step = profile.steps[i];
            if (positions) {
                const HandStep went = detached::test::travelled(profile, i + 1);
                pointerTo(x + went.dx, y + went.dy);
            } else {
                XTestFakeRelativeMotionEvent(display, step.dx, step.dy, CurrentTime);
                XSync(display, False);
            }
            settle(1);
            const int countedY = detached::test::travelled(profile, i + 1).dy;
            const double heardY = (start - knob->getValueDouble()) * pixelsPerRange;
            if (std::fabs(heardY - countedY) > 1)
                stray = "motion " + std::to_string(i + 1) + " turned the knob by " + std::to_string(heardY) +
                        " pixels for " + std::to_string(countedY);
        }
        button(1, false);
        settle(3);
        // Past the double-click time, so the next press is a new click.
        step(1.0);
        return stray;
    }

    zr::ZRKnob* knob = nullptr;
};

// Down from a knob in the window's top left corner, at every speed of the
// hand (a flick wherever it falls between the pointer's warps).
TEST_P(LockedKnobDragConcurrent, TheKnobFollowsTheHandAtEverySpeedByEitherKindOfDevice) {
    const std::vector<HandProfile> profiles =
        detached::test::speedProfiles(0, 1, {50, 300}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    for (const bool positions : {false, true})
        for (const HandProfile& profile : profiles)
            EXPECT_EQ(drag(positions, profile), "")
                << profile.name << ", " << (positions ? "a device of positions" : "a mouse");
}

INSTANTIATE_TEST_SUITE_P(Windows, LockedKnobDragConcurrent,
                         ::testing::Values(WindowSize{"Editor", 1400, 449}, WindowSize{"Small", 200, 200}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return info.param.name; });

} // namespace
} // namespace e2e
