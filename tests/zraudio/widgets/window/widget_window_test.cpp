#include "glyph_ink.h"
#include "window_app.h"
#include "vg/vg_context.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/process_env.h"
#include "zraudio/widgets/zr_encoder.h"
#include "zraudio/widgets/zr_env_graph.h"
#include "zraudio/widgets/zr_knob.h"
#include "zraudio/widgets/zr_meter_scale.h"
#include "zraudio/widgets/zr_scale_container.h"
#include "zraudio/widgets/zr_selector.h"
#include "zraudio/widgets/zr_selector_box.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

// The instrument widgets drawn by the GL renderer (Mesa, offscreen through
// EGL) into a real window on the tests' Xvfb, read back at named points;
// XTest plays the pointer. A failing test leaves its last frame as a PNG.

namespace e2e {
namespace {

const char* const kResource = "ZRKnob\n"
                              "\tid knob\n"
                              "\tprocedural true\n"
                              "\tdrag-tooltip false\n"
                              "\tlp\n"
                              "\t\twidth 100\n"
                              "\t\theight 100\n"
                              "ZRSelector\n"
                              "\tid selector\n"
                              "\tcolumns 3\n"
                              "\thorizontal-first true\n"
                              "\tlp\n"
                              "\t\twidth 306\n"
                              "\t\theight 66\n"
                              "ZRScaleContainer\n"
                              "\tid scaled\n"
                              "\tlp\n"
                              "\t\twidth 200\n"
                              "\t\theight 100\n"
                              "\tZRWidget\n"
                              "\t\tid left\n"
                              "\t\tcss-class left\n"
                              "\tZRWidget\n"
                              "\t\tid right\n"
                              "\t\tcss-class right\n"
                              "ZREncoder\n"
                              "\tid encoder\n"
                              "\tlp\n"
                              "\t\twidth 40\n"
                              "\t\theight 30\n"
                              "ZRSelectorBox\n"
                              "\tid box\n"
                              "\tlp\n"
                              "\t\twidth 120\n"
                              "\t\theight 24\n"
                              "ZREnvGraph\n"
                              "\tid env\n"
                              "\tlp\n"
                              "\t\twidth 200\n"
                              "\t\theight 60\n"
                              "ZRValueChip\n"
                              "\tid chip\n"
                              "\tlp\n"
                              "\t\twidth 200\n"
                              "\t\theight 24\n"
                              "ZRMeterScale\n"
                              "\tid scale\n"
                              "\tlp\n"
                              "\t\twidth 360\n"
                              "\t\theight 20\n";

const char* const kSheet = ":root { --zr-value-chip-label: #00ff00; --zr-value-chip-value: #ff0000;"
                           " --zr-meter-scale-text: #00ff00; --zr-meter-scale-tick: #ff0000 }"
                           "#root { background-color: #202020; color: #ffffff; font-size: 16px }"
                           "ZRSelectorOption { background-color: #2040c0 }"
                           "ZRSelectorOption.selected { background-color: #20c040 }"
                           "ZRSelectorOption.previous { background-color: #c04020 }"
                           "ZRSelectorOption:hover { background-color: #c0c000 }"
                           ".left { background-color: #ff0000 }"
                           ".right { background-color: #00ff00 }";

class InstrumentWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
        if (!registry.isRegistered("ZRKnob")) registry.registerWidget<zr::ZRKnob>(zr::ZRValue::Double);
        if (!registry.isRegistered("ZRSelector")) registry.registerWidget<zr::ZRSelector>(zr::ZRValue::Double);
        if (!registry.isRegistered("ZREncoder")) registry.registerWidget<zr::ZREncoder>(zr::ZRValue::Double);
        if (!registry.isRegistered("ZRSelectorBox")) registry.registerWidget<zr::ZRSelectorBox>(zr::ZRValue::Double);
        if (!registry.isRegistered("ZREnvGraph")) registry.registerWidget<zr::ZREnvGraph>(zr::ZRValue::Null);
        if (!registry.isRegistered("ZRValueChip")) registry.registerWidget<zr::ZRValueChip>(zr::ZRValue::Double);
        if (!registry.isRegistered("ZRMeterScale")) registry.registerWidget<zr::ZRMeterScale>(zr::ZRValue::Double);
        if (!registry.isRegistered("ZRScaleContainer"))
            registry.registerWidget<zr::ZRScaleContainer>(zr::ZRValue::Null);
        open(400, 500, kResource, kSheet);
        if (HasFatalFailure()) return;
        knob = zr::typedCast<zr::ZRKnob>(widget("knob"));
        selector = zr::typedCast<zr::ZRSelector>(widget("selector"));
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(selector, nullptr);
        static const char* const kBlank[] = {"", "", "", "", ""};
        selector->setOptions(kBlank, 5);
        settle();
    }
    // The colour at distance d from the knob's centre along an angle in
    // degrees (clockwise from the positive x axis).
    uint32_t alongKnob(double degrees, double d) {
        const qk::RectT<int> r = windowRect("knob");
        const double a = degrees * std::numbers::pi / 180;
        return shot.at(int(std::lround(r.x + r.w / 2.0 + d * std::cos(a))),
                       int(std::lround(r.y + r.h / 2.0 + d * std::sin(a))));
    }
    // A point inside option i's box, clear of its centre.
    qk::Vec2T<int> optionPoint(int i) {
        const qk::RectT<int> r = windowRect("selector");
        const zr::ZRSelector::Grid g = selector->grid();
        const float cellW = float(g.w) / 3, cellH = float(g.h) / 2;
        const qk::Vec2T<int> c = selector->cellOf(i);
        return {r.x + int(c.x * cellW + g.x) + 8, r.y + int(c.y * cellH + g.y) + 8};
    }
    uint32_t optionColour(int i) {
        const qk::Vec2T<int> p = optionPoint(i);
        return shot.at(p.x, p.y);
    }

    zr::ZRKnob* knob = nullptr;
    zr::ZRSelector* selector = nullptr;
    Screenshot shot;
};

TEST_F(InstrumentWindowConcurrent, KnobPointerStandsAtTheAngleOfItsValue) {
    struct Case {
        double value, degrees;
    };
    const Case cases[] = {{0.5, 270}, {0.0, 130}, {1.0, 50}, {0.25, 200}};
    for (const Case& c : cases) {
        knob->setValueDouble(c.value);
        settle(2);
        shot = capture();
        // Half way out along the pointer, and the opposite side of the face.
        EXPECT_TRUE(nearColour(alongKnob(c.degrees, 25), 0x2A2A2A, 6))
            << c.value << ": " << std::hex << alongKnob(c.degrees, 25);
        EXPECT_TRUE(nearColour(alongKnob(c.degrees + 180, 25), 0xCCCCCC, 6))
            << c.value << ": " << std::hex << alongKnob(c.degrees + 180, 25);
    }
}

TEST_F(InstrumentWindowConcurrent, SelectedPreviousAndHoveredOptionsTakeTheirStyles) {
    selector->setSelectedIndex(1);
    selector->setPreviousSelected(3);
    settle(2);
    shot = capture();
    EXPECT_TRUE(nearColour(optionColour(0), 0x2040C0)) << std::hex << optionColour(0);
    EXPECT_TRUE(nearColour(optionColour(1), 0x20C040)) << std::hex << optionColour(1);
    EXPECT_TRUE(nearColour(optionColour(3), 0xC04020)) << std::hex << optionColour(3);
    const qk::Vec2T<int> over = optionPoint(4);
    pointerTo(over.x, over.y);
    settle(3);
    shot = capture();
    EXPECT_EQ(selector->hoverIndex(), 4);
    EXPECT_TRUE(nearColour(optionColour(4), 0xC0C000)) << std::hex << optionColour(4);
    // Pressing there selects it.
    button(1, true);
    button(1, false);
    settle(3);
    EXPECT_EQ(selector->selectedIndex(), 4);
}

TEST_F(InstrumentWindowConcurrent, ScaledChildrenMeetEdgeToEdgeAtOneAndAHalf) {
    auto* scaled = zr::typedCast<zr::ZRScaleContainer>(widget("scaled"));
    ASSERT_NE(scaled, nullptr);
    scaled->setChildBaseRect(widget("left"), {0, 0, 33, 40});
    scaled->setChildBaseRect(widget("right"), {33, 0, 33, 40});
    scaled->setScale(1.5);
    settle(2);
    shot = capture();
    const qk::RectT<int> r = windowRect("scaled");
    // 33 x 1.5 = 49.5 rounds to 50 and 66 x 1.5 = 99.
    const int y = r.y + 30;
    EXPECT_TRUE(nearColour(shot.at(r.x + 49, y), 0xFF0000)) << std::hex << shot.at(r.x + 49, y);
    EXPECT_TRUE(nearColour(shot.at(r.x + 50, y), 0x00FF00)) << std::hex << shot.at(r.x + 50, y);
    EXPECT_TRUE(nearColour(shot.at(r.x + 98, y), 0x00FF00)) << std::hex << shot.at(r.x + 98, y);
    EXPECT_TRUE(nearColour(shot.at(r.x + 99, y), 0x202020)) << std::hex << shot.at(r.x + 99, y);
    EXPECT_TRUE(nearColour(shot.at(r.x + 20, r.y + 59), 0xFF0000)) << std::hex << shot.at(r.x + 20, r.y + 59);
    EXPECT_TRUE(nearColour(shot.at(r.x + 20, r.y + 60), 0x202020)) << std::hex << shot.at(r.x + 20, r.y + 60);
}

// Pixels of a colour (within a tolerance) in a box of the shot.
int countNear(const Screenshot& shot, const qk::RectT<int>& box, uint32_t colour) {
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) n += nearColour(shot.at(x, y), colour, 40);
    return n;
}

// With fonts, glyphs, the style sheets' font families and the shared atlas,
// as the process start-up sets them up; the fonts go only after the window
// and its tree.
class TextWindowConcurrent : public InstrumentWindowConcurrent {
protected:
    void SetUp() override {
        fonts.start();
        InstrumentWindowConcurrent::SetUp();
        if (vgContext != nullptr) fonts.useAtlasOf(vgContext);
    }
    void TearDown() override {
        InstrumentWindowConcurrent::TearDown();
        fonts.stop();
    }
    e2e::ApplicationFonts fonts;
};

TEST_F(TextWindowConcurrent, ChipDrawsItsLabelAndThenItsValueInTheirColours) {
    auto* chip = zr::typedCast<zr::ZRValueChip>(widget("chip"));
    ASSERT_NE(chip, nullptr);
    chip->setLabel("Rate");
    chip->setRange(0, 100);
    chip->setValueDouble(88);
    settle(2);
    shot = capture();
    const qk::RectT<int> r = windowRect("chip");
    // The label takes the first 30 pixels or so, the value follows it.
    const qk::RectT<int> labelBox{r.x, r.y, 30, r.h}, valueBox{r.x + 40, r.y, 40, r.h}, empty{r.x + 100, r.y, 90, r.h};
    EXPECT_GT(countNear(shot, labelBox, 0x00FF00), 10);
    EXPECT_EQ(countNear(shot, labelBox, 0xFF0000), 0);
    EXPECT_GT(countNear(shot, valueBox, 0xFF0000), 10);
    EXPECT_EQ(countNear(shot, empty, 0xFF0000), 0);
}

// Columns of a row band whose pixels pass `is`, as runs [first, last].
template <class Test>
std::vector<std::pair<int, int>> runsIn(const Screenshot& shot, int x0, int x1, int y0, int y1, Test is) {
    std::vector<std::pair<int, int>> runs;
    for (int x = x0; x < x1; ++x) {
        bool hit = false;
        for (int y = y0; y < y1 && !hit; ++y)
            hit = is(shot.at(x, y));
        if (!hit) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

bool greenInk(uint32_t c) { return ((c >> 8) & 0xFF) > 0x80 && (c >> 16) < 0x60 && (c & 0xFF) < 0x60; }
bool redInk(uint32_t c) { return (c >> 16) > 0x60 && ((c >> 8) & 0xFF) < 0x30 && (c & 0xFF) < 0x30; }

TEST_F(TextWindowConcurrent, MeterScaleLabelsSpanTheWidthWithTicksBeforeTheNegativeOnes) {
    settle(2);
    shot = capture();
    const qk::RectT<int> r = windowRect("scale");
    // The label text in its variable's colour, the first touching the left
    // bound and the last ("0") the right one.
    const auto ink = runsIn(shot, r.x, r.x + r.w, r.y, r.y + r.h, greenInk);
    ASSERT_GE(ink.size(), 6u) << saveLastFrame("meter_scale");
    // Centred on their advance widths, glyphs keep their side bearings in.
    EXPECT_LE(ink.front().first - r.x, 4);
    EXPECT_LE(r.x + r.w - 1 - ink.back().second, 4);
    // Ticks in the middle band: one ending two pixels left of each negative
    // label but the first (whose tick lies left of the bounds), none
    // before "0".
    const int middle = r.y + r.h / 2;
    const auto ticks = runsIn(shot, r.x, r.x + r.w, middle - 1, middle + 1, redInk);
    ASSERT_EQ(ticks.size(), 4u) << saveLastFrame("meter_scale");
    for (const auto& tick : ticks) {
        EXPECT_NEAR(tick.second - tick.first + 1, 4, 1);
        const auto after = runsIn(shot, tick.second + 1, tick.second + 5, r.y, r.y + r.h, greenInk);
        EXPECT_FALSE(after.empty()) << "a label follows the tick at " << tick.first;
    }
    const auto zero = runsIn(shot, ticks.back().second + 5, r.x + r.w, r.y, r.y + r.h, greenInk);
    EXPECT_GE(zero.size(), 2u) << "-12 and 0 after the last tick";
}

// The labels are digits of the widget's font, not boxes: the last two
// ("-12" from its tick on, and "0") against FreeType's own rendering of
// the default family at the widget's size.
TEST_F(TextWindowConcurrent, MeterScaleLabelsDrawTheirDigits) {
    settle(2);
    shot = capture();
    const qk::RectT<int> r = windowRect("scale");
    std::string file = e2e::fontFileOf("Noto Sans");
    if (file.empty()) file = e2e::fontFileOf("DejaVu Sans");
    ASSERT_FALSE(file.empty()) << "neither default family is installed (scripts/setup.sh installs them)";
    const int size = int(std::lround(widget("scale")->getFontSpec().getSize()));
    const int middle = r.y + r.h / 2;
    const auto ticks = runsIn(shot, r.x, r.x + r.w, middle - 1, middle + 1, redInk);
    const auto runs = runsIn(shot, r.x, r.x + r.w, r.y, r.y + r.h, greenInk);
    ASSERT_FALSE(ticks.empty());
    ASSERT_GE(runs.size(), 2u);
    // The label's pixels of `text` colour between two columns.
    const auto drawnIn = [&](int x0, int x1) {
        return e2e::inkWithin(x1 - x0, r.h, [&](int x, int y) { return greenInk(shot.at(x0 + x, r.y + y)); });
    };
    struct Label {
        const char* text;
        int from, to;
    };
    const Label labels[] = {{"-12", ticks.back().second + 1, runs.back().first},
                            {"0", runs.back().first, r.x + r.w}};
    for (const Label& label : labels) {
        SCOPED_TRACE(label.text);
        const e2e::InkMask expected = e2e::freeTypeLineInk(file, label.text, size, nullptr);
        const e2e::InkMask drawn = drawnIn(label.from, label.to);
        ASSERT_GT(expected.count(), 0);
        ASSERT_GT(drawn.count(), 0) << saveLastFrame("meter_scale");
        EXPECT_NEAR(drawn.width, expected.width, 2);
        EXPECT_NEAR(drawn.height, expected.height, 2);
        EXPECT_LT(e2e::unmatchedPixels(drawn, expected, 1), expected.count() / 5)
            << "of " << expected.count() << saveLastFrame("meter_scale");
        EXPECT_LT(e2e::unmatchedPixels(expected, drawn, 1), expected.count() / 5) << "of " << expected.count();
    }
}

// The pointer in window coordinates, as the X server has it.
qk::Vec2T<int> pointerInWindow(void* display, unsigned long window) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(static_cast<Display*>(display), window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {x, y};
}

// Upwards in small steps while the pointer is locked, told as a tablet or a
// remote desktop tells of motion (the pointer's positions) and as a mouse
// does (steps from wherever it is): the knob rises alike.
TEST_F(InstrumentWindowConcurrent, KnobDragRaisesTheValueAndPutsThePointerBackAtTheCentre) {
    const qk::RectT<int> r = windowRect("knob");
    const qk::Vec2T<int> centre{r.x + r.w / 2, r.y + r.h / 2};
    const auto drag = [&](bool positions) {
        knob->setValueDouble(0.5);
        pointerTo(centre.x, centre.y);
        settle(2);
        button(1, true);
        settle(2);
        EXPECT_TRUE(knob->isDragging());
        for (int i = 1; i <= 5; ++i) {
            if (positions) {
                pointerTo(centre.x, centre.y - 10 * i);
            } else {
                XTestFakeRelativeMotionEvent(static_cast<Display*>(xDisplay), 0, -10, CurrentTime);
                XSync(static_cast<Display*>(xDisplay), False);
            }
            settle(1);
        }
        button(1, false);
        settle(3);
        EXPECT_EQ(pointerInWindow(xDisplay, viewport->platformHandle), centre);
        // Past the double-click time, so the next press is a new click.
        step(1.0);
        return knob->getValueDouble();
    };
    const double byPositions = drag(true), bySteps = drag(false);
    EXPECT_GT(bySteps, 0.5);
    EXPECT_NEAR(byPositions, bySteps, 1e-9);
}

TEST_F(InstrumentWindowConcurrent, ShiftDragsFinerAndADoubleClickResets) {
    const qk::RectT<int> r = windowRect("knob");
    const qk::Vec2T<int> centre{r.x + r.w / 2, r.y + r.h / 2};
    const auto drag = [&](bool shift) {
        knob->setValueDouble(0.5);
        pointerTo(centre.x, centre.y);
        settle(2);
        if (shift) holdKey(XK_Shift_L, true);
        button(1, true);
        settle(2);
        // Relative moves: the locked pointer is recentred by the native layer.
        for (int i = 0; i < 6; ++i) {
            XTestFakeRelativeMotionEvent(static_cast<Display*>(xDisplay), 0, -10, CurrentTime);
            XSync(static_cast<Display*>(xDisplay), False);
            settle(1);
        }
        button(1, false);
        if (shift) holdKey(XK_Shift_L, false);
        settle(3);
        step(1.0);
        return knob->getValueDouble() - 0.5;
    };
    const double plain = drag(false), fine = drag(true);
    EXPECT_GT(plain, 0);
    EXPECT_GT(fine, 0);
    // The move the knob discards is the lock's own, where the drag stands:
    // all six moves of 10 pixels count, 0.12 of the range, or a quarter of
    // that with Shift.
    EXPECT_NEAR(plain, 0.12, 0.005);
    EXPECT_NEAR(fine, 0.03, 0.002);
    knob->resetToDefault = true;
    knob->defaultValue = 0.2;
    pointerTo(centre.x, centre.y);
    settle(2);
    button(1, true);
    button(1, false);
    button(1, true);
    settle(2);
    EXPECT_DOUBLE_EQ(knob->getValueDouble(), 0.2);
    button(1, false);
    settle(2);
}

TEST_F(InstrumentWindowConcurrent, SelectorBoxHoverPreviewsAndEscapeReverts) {
    auto* box = zr::typedCast<zr::ZRSelectorBox>(widget("box"));
    ASSERT_NE(box, nullptr);
    static const char* const kOptions[] = {"saw", "square", "triangle", "sine", "noise", "pulse"};
    box->setOptions(kOptions, 6);
    box->setColumns(3);
    box->setSelectedIndex(1);
    int finals = 0, previews = 0;
    box->addEventHandler(
        [&](zr::ZRWidget*, const zr::WidgetEvent& e) {
            if (e.type == zr::EventType::Changed && e.target == box) (e.pending ? previews : finals)++;
            return false;
        },
        7);
    const qk::RectT<int> r = windowRect("box");
    pointerTo(r.x + r.w / 2, r.y + r.h / 2);
    settle(2);
    button(1, true);
    button(1, false);
    settle(3);
    zr::ZRSelector* grid = box->popupGrid();
    ASSERT_NE(grid, nullptr);
    const qk::RectT<int> g = grid->getRectInRoot();
    const zr::ZRSelector::Grid cells = grid->grid();
    // Option 4 (columns first): column 2, row 0.
    pointerTo(g.x + cells.x + cells.w * 5 / 6, g.y + cells.y + cells.h / 4);
    settle(3);
    EXPECT_EQ(box->selectedIndex(), 4);
    EXPECT_GT(previews, 0);
    tapKey(XK_Escape);
    settle(4);
    EXPECT_FALSE(box->isPopupOpen());
    EXPECT_EQ(box->selectedIndex(), 1);
    EXPECT_GE(finals, 1);
}

TEST_F(InstrumentWindowConcurrent, EnvelopeNodeDragStopsAtItsLimits) {
    auto* env = zr::typedCast<zr::ZREnvGraph>(widget("env"));
    ASSERT_NE(env, nullptr);
    env->attackRange = {1, 20};
    env->setValues(10, 0, 20, 0.5f, 10);
    settle(2);
    const qk::RectT<int> r = windowRect("env");
    const zr::ZREnvGraph::Layout l = env->layout(env->area());
    pointerTo(r.x + int(l.p1.x), r.y + int(l.p1.y));
    settle(2);
    button(1, true);
    settle(2);
    pointerTo(r.x + r.w - 2, r.y - 30);
    settle(2);
    button(1, false);
    settle(2);
    EXPECT_FLOAT_EQ(env->attack, 20);
    EXPECT_EQ(env->dragNode, -1);
}

TEST_F(InstrumentWindowConcurrent, ChipClicksDragsAndWheels) {
    auto* chip = zr::typedCast<zr::ZRValueChip>(widget("chip"));
    ASSERT_NE(chip, nullptr);
    chip->setSteps(5);
    const qk::RectT<int> r = windowRect("chip");
    const qk::Vec2T<int> at{r.x + r.w / 2, r.y + r.h / 2};
    pointerTo(at.x, at.y);
    settle(2);
    button(1, true);
    button(1, false);
    settle(2);
    EXPECT_EQ(chip->stepIndex(), 1);
    step(1.0);
    // 16 pixels per step of five: 40 to the right is two more.
    button(1, true);
    settle(1);
    pointerTo(at.x + 40, at.y);
    settle(2);
    button(1, false);
    settle(2);
    EXPECT_EQ(chip->stepIndex(), 3);
    // Ten notches of 0.1 make one step: up raises, down lowers.
    for (int i = 0; i < 10; ++i) {
        button(4, true);
        button(4, false);
    }
    settle(3);
    EXPECT_EQ(chip->stepIndex(), 4);
    for (int i = 0; i < 20; ++i) {
        button(5, true);
        button(5, false);
    }
    settle(3);
    EXPECT_EQ(chip->stepIndex(), 2);
}

// The X11 layer reports a wheel notch as 0.1, so ten notches make a detent.
TEST_F(InstrumentWindowConcurrent, EncoderWheelCarriesItsRemainder) {
    auto* encoder = zr::typedCast<zr::ZREncoder>(widget("encoder"));
    ASSERT_NE(encoder, nullptr);
    const qk::RectT<int> r = windowRect("encoder");
    pointerTo(r.x + r.w / 2, r.y + r.h / 2);
    settle(2);
    for (int i = 0; i < 25; ++i) {
        button(4, true);
        button(4, false);
    }
    settle(3);
    EXPECT_EQ(std::llabs(encoder->totalDetents()), 2);
    EXPECT_NEAR(std::fabs(encoder->wheelRemainder()), 0.5, 1e-3);
}

} // namespace
} // namespace e2e
