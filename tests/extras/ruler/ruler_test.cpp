/*
 * Checks the ruler's type names, time labels, value ranges and mouse handling through its numbers,
 * without drawing. The first tests use a bare ruler and compare its values after each setter. The
 * fixture then puts one in a parent widget, sends it real mouse input frame by frame, and keeps a
 * copy of the values at each Changed event that reaches the parent. The last test builds rulers
 * from resource text, which needs the widget classes registered first.
 */
#include "register.h"
#include "ruler/zr_ruler.h"
#include "zr/resource/inflate/widgets_reader.h"

#include "zr/input/input_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr {
namespace {

using Range = qk::RangeT<double>;

TEST(RulerType, NamesMatchExactly) {
    struct Case {
        const char* name;
        RulerType type;
        bool found;
    };
    // The last two rows differ from a real name by a capital or a trailing space. They must give
    // the fallback passed in, here Custom, and clear found. As "custom" is a real name with the
    // same value, found alone tells the two apart.
    const Case cases[] = {{"pixels", RulerType::Pixels, true},     {"time", RulerType::Time, true},
                          {"frequency", RulerType::Frequency, true}, {"midinote", RulerType::MidiNote, true},
                          {"custom", RulerType::Custom, true},      {"Time", RulerType::Custom, false},
                          {"time ", RulerType::Custom, false}};
    for (const Case& c : cases) {
        bool found = true;
        EXPECT_EQ(EnumInfo<RulerType>::fromString(c.name, RulerType::Custom, found), c.type) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST(RulerText, TimeLabelsReadMinutesSecondsAndMilliseconds) {
    struct Case {
        double at, step;
        const char* text;
    };
    // The label has whole minutes, two-digit seconds and three-digit milliseconds: 65.25 s is 1
    // min 5 s 250 ms, so "1:05.250". The sign goes in front of the minutes, even when these are 0.
    const Case cases[] = {
        {65.25, 0.25, "1:05.250"}, {-0.5, 0.5, "-0:00.500"}, {0.0, 2.0, "0:00.000"},
        {-0.0001, 2.0, "0:00.000"}, // rounds to 0: no sign
        {600.0, 100.0, "10:00.000"}, {2.0, 2.0, "0:02.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(ZRRuler::timeLabel(c.at, c.step).view(), c.text) << c.at;
}

TEST(RulerRanges, ValuesKeepInsideTheirLimits) {
    ZRRuler ruler;
    ruler.setValuesAndLimits({-5, 50}, {0, 100}, true);
    EXPECT_EQ(ruler.values, Range(0, 50));
    // Both ends lie above the limits, so each is held at 100 and the range becomes empty instead
    // of sliding down at its old length.
    ruler.setValues({120, 150}, true);
    EXPECT_EQ(ruler.values, Range(100, 100)) << "held at the top";
    ruler.setValues({20, 30}, false);
    ruler.setLimits({0, 25}, false);
    EXPECT_EQ(ruler.values, Range(20, 30)) << "not clamped unless asked";
    ruler.setLimits({0, 200}, true);
    EXPECT_EQ(ruler.values, Range(20, 30)) << "inside already: untouched";
    ruler.setLimits({0, 25}, true);
    EXPECT_EQ(ruler.values, Range(20, 25));
    // The range is 20..25 by now, so 22.5 is (22.5 - 20) / 5 = 0.5 of the way along, or pixel 50
    // of 100.
    EXPECT_DOUBLE_EQ(ruler.valueToPixels(22.5, 100), 50.0);
}

TEST(RulerRanges, FrequenciesConvertWithTheLogScale) {
    ZRRuler ruler;
    ruler.type = RulerType::Frequency;
    ruler.setFreqValuesAndLimits({440, 880}, {20, 20000});
    EXPECT_EQ(ruler.values, Range(440, 880)) << "Hz without the log scale";
    ruler.setLogScale(true);
    // With the log scale a frequency becomes log2(hz / 440) + 5.75, so 440 Hz is 5.75 and 880 Hz,
    // an octave up, is 6.75.
    EXPECT_DOUBLE_EQ(ruler.values.min, 5.75);
    EXPECT_DOUBLE_EQ(ruler.values.max, 6.75);
    ruler.setLogScale(false);
    EXPECT_NEAR(ruler.values.max, 880.0, 1e-9);
    // The values are back in Hz before the type changes, so switching the scale on converts
    // 440..880 Hz to note numbers: 12 * 5.75 = 69 and 12 * 6.75 = 81.
    ruler.type = RulerType::MidiNote;
    ruler.setLogScale(true);
    EXPECT_NEAR(ruler.values.min, 69.0, 1e-9);
    EXPECT_NEAR(ruler.values.max, 81.0, 1e-9);
}

// A 200 x 20 ruler over 0..100 whose parent records each Changed.
class RulerDrag : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        holder = add("holder", {0, 0, 400, 300});
        holder->onEventHook = [this](const WidgetEvent& e) {
            if (e.type == EventType::Changed) changes.push_back(ruler->values);
        };
        ruler = new ZRRuler();
        ruler->setRect(0, 100, 200, 20);
        // The starting range is set before the ruler joins its parent, so nothing from this call
        // can land in changes.
        ruler->setValuesAndLimits({0, 100}, {0, 100}, false);
        holder->addChildRelative(ruler, WidgetZRel::Before, nullptr);
        frame();
    }
    // Moves to the start point before pressing, then covers the whole distance in one move. Each
    // step gets its own frame, so the ruler sees them as separate events.
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to) {
        io().invokeMouseMove(vp, from, 0);
        frame();
        io().invokeMouseButton(vp, from, MouseButton::Left, true, 0);
        frame();
        io().invokeMouseMove(vp, to, 0);
        frame();
        io().invokeMouseButton(vp, to, MouseButton::Left, false, 0);
        frame();
    }

    test::RecWidget* holder = nullptr;
    ZRRuler* ruler = nullptr;
    std::vector<Range> changes;
};

TEST_F(RulerDrag, ZoomToAnchorsAndPansInsideTheLimits) {
    ruler->maxZoom = 16;
    // Zoom 2 shows 100 / 2 = 50 values. Anchored at the middle of the ruler, value 50 stays in
    // place, which gives 25..75.
    ruler->zoomTo(2, 0.5, 0);
    EXPECT_EQ(ruler->values, Range(25, 75));
    // 100 px is half of the 200 px ruler, so the values move down by half of the 50 shown, from
    // 25..75 to 0..50.
    ruler->zoomTo(2, 0.5, 100); // half the ruler to the right: the content follows
    EXPECT_EQ(ruler->values, Range(0, 50));
    ruler->zoomTo(2, 0.5, 0);
    EXPECT_EQ(changes, (std::vector<Range>{{25, 75}, {0, 50}})) << "no change, no event";
    ruler->zoomTo(100, 0.0, 0);
    EXPECT_DOUBLE_EQ(ruler->values.max - ruler->values.min, 100.0 / 16) << "held at the largest zoom";
}

TEST_F(RulerDrag, DraggingAcrossZoomsAndAlongPans) {
    ruler->maxZoom = 16;
    // The pointer ends far outside the 20 px high ruler, so the drag must go on after the pointer
    // has left it.
    drag({100, 105}, {100, 105 + 250});
    EXPECT_NEAR(100.0 / (ruler->values.max - ruler->values.min), 16.0, 1e-6) << "250 px across: the largest zoom";
    EXPECT_NEAR((ruler->values.min + ruler->values.max) / 2, 50.0, 1e-6) << "around the point under the pointer";
    drag({100, 105}, {100, 105 + 100});
    EXPECT_NEAR(100.0 / (ruler->values.max - ruler->values.min), 16.0, 1e-6) << "no further";

    drag({100, 105}, {100, 105 - 250});
    EXPECT_EQ(ruler->values, Range(0, 100));
    ruler->zoomTo(4, 0.5, 0);
    const Range before = ruler->values;
    // Zoom 4 shows 25 values on 200 px, so 50 px are worth 6.25. The range goes from 37.5..62.5 to
    // 43.75..68.75, clear of both limits, and the shift is not cut short.
    drag({150, 110}, {100, 110});
    EXPECT_NEAR(ruler->values.min - before.min, 25.0 * 50 / 200, 1e-9) << "50 px to the left moves the values up";

    ruler->setDragZoom(false);
    ruler->setDragPan(false);
    changes.clear();
    // Moves along and across at once, so either kind of drag would record a change if its switch
    // had no effect.
    drag({100, 105}, {20, 200});
    EXPECT_TRUE(changes.empty());
}

TEST_F(RulerDrag, MadeByNameFromAResource) {
    registerExtrasWidgets();
    WidgetsReader reader;
    ASSERT_TRUE(reader.loadStringData(holder, "ZRRuler\n"
                                              "\ttype pixels\n"
                                              "\tticks-at-bottom 0\n"
                                              "\tdrag-zoom false\n"));
    // The fixture's own ruler is a child of holder too, so the new one is looked up as the last
    // child.
    auto* made = typedCast<ZRRuler>(holder->getLastChild());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, RulerType::Pixels);
    EXPECT_FALSE(made->ticksAtBottom);
    EXPECT_FALSE(made->getDragZoom());
    // The resource does not mention panning, so this is the default, untouched by the drag-zoom
    // line.
    EXPECT_TRUE(made->getDragPan());
    EXPECT_TRUE(made->getCSSNode().hasClass(ZRRuler::kOwnClass));
    ASSERT_TRUE(reader.loadStringData(holder, "ZRRuler\n\ttype Pixels\n"));
    EXPECT_EQ(typedCast<ZRRuler>(holder->getLastChild())->type, RulerType::Time) << "an unknown name keeps the default";
}

} // namespace
} // namespace zr
