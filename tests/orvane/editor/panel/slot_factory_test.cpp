/*
 * Drives SVG panel text through the builder and checks the widgets that come back, then exercises
 * the keyboard and slider widgets on their own. The fixture holds a plugin instance, the context
 * and the factory's user data; each build writes its document to a temporary file, gives the same
 * text to the user data and keeps the resulting panel for the test to query by slot id or index.
 * The geometry and polling tests need no panel: they set a widget's box or processor directly and
 * read its state.
 */
#include "editor/orv_cap.h"
#include "editor/orv_keys.h"
#include "editor/orv_slider.h"
#include "editor/orvane_resources.h"
#include "editor/slot_factory.h"
#include "engine/orvane_dsp.h"
#include "engine/param_table.h"
#include "qk/memory/temp_buffer.h"
#include "support/runtime_fixture.h"
#include "support/temp_path.h"
#include "zr/controls/zr_svg_widget.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/param_check_box.h"
#include "zra/widgets/param_knob.h"
#include "zra/widgets/svg_panel_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The panel builder and the instrument's slot factory over the shipped
// panel document and over small documents of their edge cases; the
// keyboard's key finding and the slider's cap geometry.

namespace {

using zr::test::RuntimeFixture;

// The panel is built against ctx and user, which both point at instance, so the instance has to be
// initialised before any build and the panel has to go before it is shut down.
class PanelBuild : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        // The file system is a process-wide singleton, so an earlier test may have set it up
        // already; it is initialised only while it has no file systems.
        if (vfs.getFileSystems().empty()) vfs.initialize();
        registerOrvaneResources("/resources");
        entry.descriptor = &zra::pluginDescriptor;
        entry.createProcessor = []() -> zra::Processor* { return new orvane::OrvaneDSP; };
        ASSERT_TRUE(instance.init(entry));
        ctx.instance = &instance;
        user.instance = &instance;
        // The poll list is created anew for each test, so the keyboard count checked below starts
        // from zero.
        user.framePoll = std::make_shared<kvui::FramePoll>();
        path = zr::test::tempPath("panel_build_test.svg");
    }
    void TearDown() override {
        // The panel goes first, while the instance its widgets were built for is still running;
        // the base fixture is torn down last because the widgets were made inside its runtime.
        panel.reset();
        instance.shutdown();
        std::remove(path.c_str());
        RuntimeFixture::TearDown();
    }
    // Builds a panel of the slot groups in body with the instrument's factory.
    zra::SvgPanel* build(const std::string& body, bool withFactory = true, zra::SvgPanelStyle style = {}) {
        // The width and height give the document its size, without which no panel is built. A body
        // may leave out its slots' positions and sizes when the test does not look at them.
        text = "<svg width=\"1000\" height=\"500\">" + body + "</svg>";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // in the file before the builder opens it. Keeping the stream in a variable could leave
        // the text in its buffer.
        std::ofstream(path) << text;
        user.svgText = text;
        // The new panel is built before reset deletes the old one. The fixture keeps ownership, so
        // the returned pointer, and any slot widget taken from it, is good only until the next
        // build or TearDown.
        panel.reset(zra::buildSvgPanel(ctx, qk::ImmutableString(path), style,
                                       withFactory ? &orvane::slotFactory : nullptr, &user));
        return panel.get();
    }

    zra::PluginEntry entry;
    zra::PluginInstance instance;
    zra::EditorContext ctx;
    orvane::SlotFactoryUser user;
    std::unique_ptr<zra::SvgPanel> panel;
    std::string path, text;
};

TEST_F(PanelBuild, TheShippedPanelControlsEveryParameterWithTheInstrumentsWidgets) {
    qk::TempBuffer file;
    ASSERT_TRUE(file.appendFile("/resources/orvane/orvane-render.svg"));
    const std::string svg(file.view());
    user.svgText = svg;
    panel.reset(zra::buildSvgPanel(ctx, qk::ImmutableString("/resources/orvane/orvane-render.svg"), {},
                                   &orvane::slotFactory, &user));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->designWidth(), 2652);
    EXPECT_EQ(panel->designHeight(), 804);
    std::vector<uint16_t> missing;
    // The call returns the number of parameters without a control and fills missing with their
    // indices into paramDefs, so a failure names each one.
    EXPECT_EQ(zra::findParamsWithoutSvgControl(*panel, zra::pluginDescriptor(), missing), 0);
    for (uint16_t i : missing) ADD_FAILURE() << "no control for " << orvane::paramDefs()[i].name;
    const std::vector<zra::SvgSlot>& slots = panel->slots();
    // Slots are walked by index, not by id, because a lookup by id gives only the first slot when
    // two share one.
    for (size_t i = 0; i < slots.size(); ++i) {
        zr::ZRWidget* w = panel->slotWidgetAt(i);
        ASSERT_NE(w, nullptr) << slots[i].id.view();
        EXPECT_EQ(w->getID(), zr::makeZRID(slots[i].id.view())) << slots[i].id.view();
        EXPECT_EQ(w->getParent(), panel.get());
        // A slot the factory declined and the builder filled with a widget of its own, such as a
        // ParamKnob, fails here, since just the instrument's three widget types count.
        const bool made = zr::typedCast<orvane::OrvSlider>(w) || zr::typedCast<orvane::OrvCap>(w) ||
                          zr::typedCast<orvane::OrvKeys>(w);
        EXPECT_TRUE(made) << slots[i].id.view() << " is " << w->className();
    }
    auto* volume = zr::typedCast<orvane::OrvSlider>(panel->slotWidget("volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->volume);
    EXPECT_EQ(volume->readoutSide, 1) << "vertical sliders read out above";
    auto* tune = zr::typedCast<orvane::OrvSlider>(panel->slotWidget("tune"));
    ASSERT_NE(tune, nullptr);
    EXPECT_TRUE(tune->horizontal);
    EXPECT_EQ(tune->readoutSide, 1) << "a yellow cap reads out above";
    EXPECT_DOUBLE_EQ(tune->defaultValue, 0.5);
    auto* reg = zr::typedCast<orvane::OrvCap>(panel->slotWidget("reg-2-3"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->kind, orvane::OrvCap::Radio);
    // The expected value is the last number of the id reg-2-3.
    EXPECT_EQ(reg->radioValue, 3);
    auto* keys = zr::typedCast<orvane::OrvKeys>(panel->slotWidget("keys"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(user.framePoll->items.size(), 1u) << "the keyboard joins the frame poll";
    zr::TooltipContent tip;
    ASSERT_TRUE(panel->slotWidget("power")->getTooltip(&tip));
    EXPECT_EQ(tip.text.view(), "POWER (СЕТЬ): mains switch");
}

// The options read "lowest|count", with the lowest key as a note number. The white keys follow
// from both: 44 keys from 41 (an F) are three octaves of 7 whites and 8 more keys with 5, so 26.
struct KeyboardCase {
    const char* options;
    int lowest, count, whites;
};

TEST_F(PanelBuild, KeyboardRangeComesFromItsOptionsWithDefaults) {
    // Each half falls back by itself: "48" keeps its lowest note and takes the default count 44,
    // while "x|12" takes the default note 41 and keeps 12 keys. A zero counts as not given.
    const KeyboardCase cases[] = {
        {"", 41, 44, 26}, {"36|61", 36, 61, 36}, {"0|0", 41, 44, 26}, {"48", 48, 44, 26}, {"x|12", 41, 12, 7},
    };
    for (const KeyboardCase& c : cases) {
        ASSERT_NE(build(std::string("<g id=\"k\" data-role=\"keyboard\" data-options=\"") + c.options +
                        "\" data-w=\"100\" data-h=\"20\"/>"),
                  nullptr);
        auto* keys = zr::typedCast<orvane::OrvKeys>(panel->slotWidget("k"));
        ASSERT_NE(keys, nullptr) << c.options;
        EXPECT_EQ(keys->lowest, c.lowest) << c.options;
        EXPECT_EQ(keys->keyCount, c.count) << c.options;
        EXPECT_EQ(keys->whiteCount, c.whites) << c.options;
    }
}

TEST_F(PanelBuild, SliderTravelComesFromTheSlotAndAMalformedOneMakesNoWidget) {
    ASSERT_NE(build("<g id=\"lfo-rate\" data-role=\"slider\" data-travel=\"60,140\" data-x=\"0\" data-y=\"50\""
                    " data-w=\"20\" data-h=\"100\"/>"
                    "<g id=\"tune-1\" data-role=\"slider\" data-x=\"0\" data-y=\"50\" data-w=\"20\" data-h=\"100\"/>"
                    "<g id=\"tune-2\" data-role=\"slider\" data-travel=\"60\" data-w=\"20\" data-h=\"100\"/>"
                    "<g id=\"tune-3\" data-role=\"slider\" data-travel=\"1,2\" data-w=\"20\" data-h=\"0\"/>"),
              nullptr);
    auto* s = zr::typedCast<orvane::OrvSlider>(panel->slotWidget("lfo-rate"));
    ASSERT_NE(s, nullptr);
    // Travel is given in document units and kept as a fraction of the slot's height: (140 - 50) /
    // 100 = 0.9 for the low end and (60 - 50) / 100 = 0.1 for the high end. The minimum is the
    // larger number because y grows downwards.
    EXPECT_DOUBLE_EQ(s->travelMin, 0.9);
    EXPECT_DOUBLE_EQ(s->travelMax, 0.1);
    EXPECT_EQ(s->param, &orvane::paramDefs()[orvane::kLfoRate]);
    EXPECT_EQ(panel->slotWidget("tune-1"), nullptr) << "no travel";
    EXPECT_EQ(panel->slotWidget("tune-2"), nullptr) << "one number";
    EXPECT_EQ(panel->slotWidget("tune-3"), nullptr) << "no extent";
}

TEST_F(PanelBuild, BuilderWidgetsByRoleWhenNoFactoryMakesOne) {
    zra::SvgPanelStyle style;
    style.knobScale = 0.8f;
    ASSERT_NE(build("<g id=\"k\" data-role=\"knob\" data-param=\"filter-range\" data-x=\"10\" data-y=\"20\""
                    " data-w=\"40\" data-h=\"60\"/>"
                    "<g id=\"volume\" data-role=\"toggle\" data-param=\"power\" data-w=\"10\" data-h=\"10\"/>"
                    "<g id=\"sel\" data-role=\"selector\" data-param=\"wave-1\" data-options=\"|||\"/>"
                    "<g id=\"unknown\" data-role=\"knob\" data-param=\"no-such\"/>",
                    false, style),
              nullptr);
    auto* knob = zr::typedCast<zra::ParamKnob>(panel->slotWidget("k"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->paramId, 12) << "filter-range is id 12";
    qk::RectT<double> r;
    ASSERT_TRUE(panel->childBaseRect(knob, r));
    // The knob is a square on the slot's shorter side, 40 * 0.8 = 32. Centring it gives x = 10 +
    // (40 - 32) / 2 = 14 and y = 20 + (60 - 32) / 2 = 34.
    EXPECT_NEAR(r.w, 32, 1e-5);
    EXPECT_NEAR(r.h, 32, 1e-5);
    EXPECT_NEAR(r.x, 14, 1e-5) << "centred";
    EXPECT_NEAR(r.y, 34, 1e-5);
    auto* box = zr::typedCast<zra::ParamCheckBox>(panel->slotWidget("volume"));
    ASSERT_NE(box, nullptr) << "the param names the parameter, not the id";
    // Parameter ids run one above the enum's indices, hence the + 1.
    EXPECT_EQ(box->paramId, orvane::kPower + 1);
    EXPECT_EQ(panel->slotWidget("sel"), nullptr) << "options of bars only";
    EXPECT_EQ(panel->slotWidget("unknown"), nullptr) << "no parameter";
}

TEST_F(PanelBuild, HidingAPageHidesItsSlotsByWholeWordAndItsArtByClass) {
    zra::SvgPanelStyle style;
    style.hiddenClasses = "no-render";
    ASSERT_NE(build("<g data-page=\"a\"><g id=\"tune-1\" data-role=\"toggle\"></g></g>"
                    "<g data-page=\"ab\"><g id=\"tune-2\" data-role=\"toggle\"></g></g>"
                    "<g id=\"tune-3\" data-role=\"toggle\"></g>"
                    "<g id=\"tune-3\" data-role=\"radio\" data-param=\"reg-1\"></g>",
                    true, style),
              nullptr);
    zr::ZRWidget* onA = panel->slotWidget("tune-1");
    // Page "ab" begins with "a", so a match by prefix would wrongly hide this slot as well.
    zr::ZRWidget* onAb = panel->slotWidget("tune-2");
    ASSERT_NE(onA, nullptr);
    ASSERT_NE(onAb, nullptr);
    EXPECT_EQ(panel->slotWidget("tune-3"), panel->slotWidgetAt(2)) << "the first slot of an id";
    panel->setPageVisible("a", false);
    EXPECT_FALSE(panel->isPageVisible("a"));
    EXPECT_EQ(onA->getVisibility(), zr::Visibility::Invisible);
    EXPECT_EQ(onAb->getVisibility(), zr::Visibility::Visible);
    // The hidden page adds the class page-a after the style's own classes, and the picture has to
    // carry the same string so that the art disappears together with the widgets.
    EXPECT_EQ(panel->hiddenClassString().view(), "no-render page-a");
    ASSERT_NE(panel->picture(), nullptr);
    EXPECT_STREQ(panel->picture()->getParams().hiddenClasses, "no-render page-a");
    panel->setPageVisible("a", false);
    EXPECT_EQ(panel->hiddenPages().size(), 1u) << "hiding twice changes nothing";
    panel->setPageVisible("a", true);
    EXPECT_EQ(onA->getVisibility(), zr::Visibility::Visible);
    EXPECT_EQ(panel->hiddenClassString().view(), "no-render");
    // A slot widget deleted by its owner leaves an empty slot, not a
    // dangling one that the next page change would touch.
    panel->removeChild(onA);
    // Removing the child does not delete it, so the test does. The panel has to forget the widget
    // by then, as the page change below goes through the slots of page "a" again.
    delete onA;
    EXPECT_EQ(panel->slotWidget("tune-1"), nullptr);
    panel->setPageVisible("a", false);
    EXPECT_EQ(onAb->getVisibility(), zr::Visibility::Visible);
}

TEST_F(PanelBuild, AnUnreadableOrSizelessDocumentBuildsNoPanel) {
    EXPECT_EQ(zra::buildSvgPanel(ctx, qk::ImmutableString("/resources/orvane/none.svg"), {}, nullptr, nullptr),
              nullptr);
    // A viewBox alone does not count as a size: the file is readable and has a slot, yet no panel
    // comes of it.
    std::ofstream(path) << "<svg viewBox=\"0,0,10,10\"><g id=\"tune\" data-role=\"knob\"/></svg>";
    EXPECT_EQ(zra::buildSvgPanel(ctx, qk::ImmutableString(path), {}, nullptr, nullptr), nullptr);
}

// The height is measured from the top, where the black keys lie. The key is an index from the
// lowest key, not a note number, and -1 means no key.
struct KeyCase {
    const char* name;
    double whiteFraction; // across the keyboard, in white keys
    double heightFraction;
    int key;
};

TEST(OrvKeysGeometry, KeyAtFindsBlackKeysInTheirZoneAndWhitesBelow) {
    orvane::OrvKeys keys(41, 44);
    keys.setRect(0, 0, 260, 100); // 26 white keys of 10
    // Key 0 is note 41, an F, so F sharp is 1 and G is 2. At 1.2 white keys the point is x = 12,
    // just inside G, but at y = 30 the black key overlaps it and 1 wins; at y = 90 it is G again.
    const KeyCase cases[] = {
        {"left quarter of G in the black zone is F sharp", 1.2, 0.3, 1},
        {"lower down it is G", 1.2, 0.9, 2},
        {"right edge of F in the black zone is F sharp", 0.8, 0.3, 1},
        {"middle of F", 0.5, 0.3, 0},
        {"E has no black key to its right", 6.9, 0.3, 11},
        {"last key", 25.5, 0.5, 43},
        {"left of the box", -0.1, 0.5, -1},
        {"right edge is outside", 26.0, 0.5, -1},
    };
    // The floor keeps points left of the box negative; a plain conversion to int would turn -0.5
    // into 0, which lies on the first key.
    for (const KeyCase& c : cases)
        EXPECT_EQ(keys.keyAt({int(std::floor(c.whiteFraction * 10)), int(c.heightFraction * 100)}), c.key) << c.name;
}

TEST(OrvSliderGeometry, CapBoxFollowsTheValueAlongItsTravel) {
    orvane::OrvSlider slider;
    slider.setRect(0, 0, 20, 100);
    slider.travelMin = 0.9;
    slider.travelMax = 0.1;
    slider.setValueDouble(0);
    qk::RectT<float> cap = slider.capBox();
    EXPECT_FLOAT_EQ(cap.h, 20);
    // The centre, not the edge, follows the travel: 0.9 * 100 = 90 at value 0, so the cap of
    // height 20 starts at y = 80. At value 1 the centre is at 0.1 * 100 = 10.
    EXPECT_FLOAT_EQ(cap.y + cap.h / 2, 90);
    slider.setValueDouble(1);
    cap = slider.capBox();
    EXPECT_FLOAT_EQ(cap.y + cap.h / 2, 10);
    slider.setValueDouble(7);
    EXPECT_DOUBLE_EQ(slider.getValueDouble(), 1) << "values clamp to 0..1";
}

} // namespace

#include "../../engine/engine_fixture.h"

namespace {

// The keyboard learns of a note only when poll is called, so the test polls after the block has
// run. The sounding field holds the note number itself, 45, not the key's index 4, and is -1 when
// nothing sounds or no processor is set.
TEST(OrvKeysPoll, ThePolledFrameLightsTheNoteTheProcessorSounds) {
    // The host is declared before the keyboard that points at its processor, so it is destroyed
    // after it.
    orvane::test::EngineHost host;
    orvane::OrvKeys keys(41, 44);
    keys.setProcessor(&host.dsp);
    keys.poll();
    EXPECT_EQ(keys.sounding, -1);
    host.noteOn(45);
    host.block(64);
    keys.poll();
    EXPECT_EQ(keys.sounding, 45);
    orvane::OrvKeys silent(41, 44);
    silent.poll();
    EXPECT_EQ(silent.sounding, -1) << "no processor";
}

} // namespace
