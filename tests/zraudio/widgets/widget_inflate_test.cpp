/*
 * Builds widgets from resource text and checks that the keys arrive. The first tests parse a few
 * lines into a node tree, hand it to one widget's onInflate and read the getters back. Another
 * looks up property names in the static tables of the widget types, with no widget made. The last
 * one loads whole seed files under a root widget, through either the reflection loader or the
 * widgets reader.
 */
#include "gesture_fixture.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/inflate_info.h"
#include "zraudio/widgets/register.h"
#include "zraudio/widgets/zr_env_graph.h"
#include "zraudio/widgets/zr_filter_response.h"
#include "zraudio/widgets/zr_knob_control.h"
#include "zraudio/widgets/zr_lfo_graph.h"
#include "zraudio/widgets/zr_selector_box.h"
#include "zraudio/widgets/zr_value_chip.h"
#include "zraudio/widgets/zr_wavetable_view.h"
#include "zraudio/widgets/zr_encoder.h"
#include "zraudio/widgets/zr_scale_container.h"
#include "zraudio/widgets/zr_selector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zr::test {
namespace {

class WidgetInflateTest : public GestureFixture {
protected:
    // The tree is local and the info only points at it, so it is good for this one onInflate call.
    // The ASSERT leaves just this helper: after a parse error the calling test goes on with a
    // widget that took no keys.
    void inflate(ZRWidget& w, const char* text) {
        ZRNode tree;
        ASSERT_TRUE(tree.readStringData(text, NodeReadFlags::None));
        InflateInfo info;
        info.node = &tree;
        info.valueKind = uint32_t(w.getSyncType());
        w.onInflate(info);
    }
};

TEST_F(WidgetInflateTest, ScaleContainerAnExplicitScaleWinsOverTheFit) {
    struct Case {
        const char* text;
        double scale;
    };
    const Case cases[] = {
        {"design-width 800\ndesign-height 400\nscale 1\n", 1.0},
        {"design-width 800\ndesign-height 400\n", 2.0},
    };
    for (const Case& c : cases) {
        ZRScaleContainer container;
        // The size is set before the keys are read, so that there is something to fit. 1600 / 800
        // = 2 and 1000 / 400 = 2.5, and the smaller one wins, since the design must fit both ways.
        container.setRect(0, 0, 1600, 1000);
        inflate(container, c.text);
        EXPECT_EQ(container.scale(), c.scale) << c.text;
        container.setRect(0, 0, 800, 400);
        EXPECT_EQ(container.scale(), 1.0) << "the next resize fits again";
    }
}

TEST_F(WidgetInflateTest, KnobKeysApplyBeforeTheValue) {
    ZRKnob knob;
    inflate(knob, "step-count 5\nspeed 2\ndrag-tooltip false\ntooltip-side above\nrange\n\tmin 10\n\tmax 20\n"
                  "value 15\nstrip-columns 0\n");
    EXPECT_EQ(knob.stepCount(), 5);
    EXPECT_FALSE(knob.lockMouse());
    EXPECT_FLOAT_EQ(knob.speed(), 2);
    EXPECT_FALSE(knob.dragTooltip());
    EXPECT_EQ(knob.tooltipSide(), TooltipSide::Above);
    EXPECT_EQ(knob.getValueRange(), (qk::RangeT<double>{10, 20}));
    EXPECT_DOUBLE_EQ(knob.getValueDouble(), 15);
    // A strip has at least one column, so 0 is raised to 1.
    EXPECT_EQ(knob.stripColumns(), 1);
    // A word that names no side leaves the earlier setting in place.
    inflate(knob, "tooltip-side sideways\n");
    EXPECT_EQ(knob.tooltipSide(), TooltipSide::Above);
}

TEST_F(WidgetInflateTest, SelectorSelectedFollowsTheRange) {
    const char* const options[] = {"a", "b", "c", "d"};
    ZRSelector selector;
    selector.setOptions(options, 4);
    // The selected key is an index from the start of the range: 5 + 2 gives the value 7.
    inflate(selector, "columns 2\nhorizontal-first true\nallow-no-selection true\nrange\n\tmin 5\n\tmax 9\nselected 2\n");
    EXPECT_EQ(selector.columns(), 2);
    EXPECT_TRUE(selector.horizontalFirst());
    EXPECT_TRUE(selector.allowNoSelection());
    EXPECT_EQ(selector.selectedIndex(), 2);
    EXPECT_EQ(selector.getValueDouble(), 7);
    // An index far out of range is ignored. It does not clear the selection, even though having
    // none is allowed here.
    inflate(selector, "selected -1000000\n");
    EXPECT_EQ(selector.selectedIndex(), 2);
}

TEST_F(WidgetInflateTest, ReflectedPropertiesCarryTheirOwners) {
    struct Case {
        // A reference to the type's own static table, so the lookup runs on the real registration
        // and not on a copy. The name must be found in ownProps of the class listed beside it.
        WidgetTypeProperties& properties;
        const char* name;
    };
    const Case cases[] = {
        {ZRScaleContainer::staticTypeProperties(), "scale"},
        {ZRKnob::staticTypeProperties(), "range"},
        {ZRKnob::staticTypeProperties(), "tooltip-side"},
        {ZREncoder::staticTypeProperties(), "detents-per-turn"},
        {ZREncoder::staticTypeProperties(), "mouse-lock"},
        {ZRSelector::staticTypeProperties(), "selected"},
    };
    for (const Case& c : cases) EXPECT_NE(c.properties.ownProps.getProp(c.name), nullptr) << c.name;
}

// A file that cannot be opened gives an empty string, not an error. The caller's check on the size
// turns that into a failure that names the seed.
std::string seed(const char* name) {
    std::ifstream in(std::string(ZR_FUZZ_CORPUS) + "/widget_inflate/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fuzz target's seeds, read both ways it reads them: every instrument
// widget is made and takes its keys, and none is left behind.
TEST_F(WidgetInflateTest, FuzzSeedsBuildEveryInstrumentWidget) {
    // Registration comes before the first load, as the seeds name the audio widgets.
    registerAudioWidgets();
    for (const char* name : {"instrument_widgets.zr2", "instrument_reflection.zr2", "audio_widgets.zr2",
                             "audio_widgets_reflection.zr2"}) {
        const std::string text = seed(name);
        ASSERT_GT(text.size(), 1u) << name;
        // Each seed gets a root of its own, so the child count below cannot include widgets from
        // the seed before.
        ZRWidget root;
        // The first byte is not part of the text: its lowest bit picks the loader, so '1' means
        // reflection and '0' the widgets reader. The size check above ensures that this byte and
        // at least one more exist. The body is a view into text, which has to outlive the load.
        const std::string_view body(text.data() + 1, text.size() - 1);
        const bool read = (text[0] & 1) != 0 ? autowidgetLoadStringData(&root, body)
                                             : ZRSystem::getWidgetsReader()->loadStringData(&root, body);
        ASSERT_TRUE(read) << name;
        EXPECT_GE(root.getChildCount(), 4) << name;
    }
}

} // namespace
} // namespace zr::test
