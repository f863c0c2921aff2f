#include "theme_window.h"
#include "zr/controls/zr_check_box.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Controls that switch, with nothing but the framework's theme: the off and
// the on state are both drawn, and drawn differently, so the user sees which
// one a control is in.

namespace e2e {
namespace {

// Pairs of the same control, off (id ...0) and on (id ...1); each radio
// button in a group of its own, so both can be on at once.
constexpr const char* kScene =
    "ZRBoxLayout\n\taxis x\n\tspacing 12\n"
    "\tZRCheckBox\n\t\tid check0\n\t\ttext: \"Loop\"\n"
    "\tZRCheckBox\n\t\tid check1\n\t\ttext: \"Loop\"\n\t\tvalue 1\n"
    "\tZRBoxLayout\n\t\tis-group-root true\n"
    "\t\tZRRadioButton\n\t\t\tid radio0\n\t\t\ttext: \"Saw\"\n"
    "\tZRBoxLayout\n\t\tis-group-root true\n"
    "\t\tZRRadioButton\n\t\t\tid radio1\n\t\t\ttext: \"Saw\"\n\t\t\tvalue 1\n"
    "ZRBoxLayout\n\taxis x\n\tspacing 12\n"
    "\tZRSwitch\n\t\tid switch0\n"
    "\tZRSwitch\n\t\tid switch1\n\t\tvalue 1\n"
    "\tZRButton\n\t\tid latch0\n\t\ttext: \"Hold\"\n\t\ttoggle-mode true\n"
    "\tZRButton\n\t\tid latch1\n\t\ttext: \"Hold\"\n\t\ttoggle-mode true\n\t\tvalue 1\n"
    "\tZRExpanderHeader\n\t\tid section0\n\t\ttext: \"Filter\"\n"
    "\tZRExpanderHeader\n\t\tid section1\n\t\ttext: \"Filter\"\n\t\tvalue 1\n";

class StatesConcurrent : public ThemeWindow, public ::testing::WithParamInterface<ThemeLook> {
protected:
    // The part that shows the state: a check box's mark, else the widget.
    zr::ZRWidget* stateShownBy(const std::string& id) {
        zr::ZRWidget* w = root->findWidget<zr::ZRWidget>(zr::makeZRID(id));
        if (auto* box = zr::typedCast<zr::ZRCheckBox>(w)) return &box->getCheckmark();
        return w;
    }
};

// Pixels that tell two pictures of the same size apart: a channel off by
// more than a fifth of its range.
int differing(const Screenshot& shot, const qk::RectT<int>& a, const qk::RectT<int>& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.h, b.h); ++y)
        for (int x = 0; x < std::min(a.w, b.w); ++x)
            n += nearColour(shot.at(a.x + x, a.y + y), shot.at(b.x + x, b.y + y), 51) ? 0 : 1;
    return n;
}

TEST_P(StatesConcurrent, OffAndOnAreDrawnAndTellApart) {
    const ThemeLook look = GetParam();
    openScene(look, 560, 120, kScene);
    ASSERT_FALSE(HasFatalFailure());
    const Screenshot shot = capture();
    const int s2 = look.scale * look.scale;
    std::vector<std::string> faults;
    for (const char* control : {"check", "radio", "switch", "latch", "section"}) {
        zr::ZRWidget* off = stateShownBy(std::string(control) + "0");
        zr::ZRWidget* on = stateShownBy(std::string(control) + "1");
        ASSERT_NE(off, nullptr) << control;
        ASSERT_NE(on, nullptr) << control;
        const qk::RectT<int> a = off->getRectInRoot(true), b = on->getRectInRoot(true);
        if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) {
            faults.push_back(std::string(control) + ": no size");
            continue;
        }
        for (auto [state, rect] : {std::pair{"off", a}, std::pair{"on", b}})
            if (!marked(shot, rect, look.scale))
                faults.push_back(std::string(control) + " " + state + ": not drawn");
        if (differing(shot, a, b) < 10 * s2) faults.push_back(std::string(control) + ": on looks like off");
    }
    EXPECT_EQ(faults, std::vector<std::string>{}) << saveLastFrame("states");
}

INSTANTIATE_TEST_SUITE_P(Looks, StatesConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
