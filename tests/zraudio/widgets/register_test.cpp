/*
 * Checks that registerAudioWidgets() puts 37 widget classes into the process-wide registry as one
 * ordered run, and that resource text can then create them. A hand-written table is the reference;
 * the table test locates the run by name, then compares each entry, and a widget made by its
 * factory, with the matching row. The fixture registers before every test and inflates text into
 * one shared root through either of two readers. The other tests cover repeated registration,
 * default state, keys and values, and a seed file that has to produce every class in the table.
 */
#include "inflate_fixture.h"
#include "zr/containers/zr_scroll_container_base.h"
#include "zr/controls/zr_button.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zraudio/widgets/zr_analyzer_view.h"
#include "zraudio/widgets/zr_oscilloscope.h"
#include "zraudio/widgets/zr_spectrogram.h"
#include "zraudio/widgets/zr_spectrum_analyzer.h"
#include "zraudio/widgets/zr_waveform_plot.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"
#include "zraudio/widgets/notes/zr_note_grid.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/notes/zr_playable_keyboard.h"
#include "zraudio/widgets/notes/zr_step_grid.h"
#include "zraudio/widgets/notes/zr_step_value_lane.h"
#include "zraudio/widgets/register.h"
#include "zraudio/widgets/zr_dot_matrix.h"
#include "zraudio/widgets/zr_encoder.h"
#include "zraudio/widgets/zr_env_graph.h"
#include "zraudio/widgets/zr_file_drag_handle.h"
#include "zraudio/widgets/zr_filter_response.h"
#include "zraudio/widgets/zr_fm_algorithm.h"
#include "zraudio/widgets/zr_framebuffer_view.h"
#include "zraudio/widgets/zr_hardware_key.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_knob.h"
#include "zraudio/widgets/zr_knob_control.h"
#include "zraudio/widgets/zr_led.h"
#include "zraudio/widgets/zr_lfo_graph.h"
#include "zraudio/widgets/zr_meter_scale.h"
#include "zraudio/widgets/zr_needle_meter.h"
#include "zraudio/widgets/zr_playback_meters.h"
#include "zraudio/widgets/zr_scale_container.h"
#include "zraudio/widgets/zr_selector.h"
#include "zraudio/widgets/zr_selector_box.h"
#include "zraudio/widgets/zr_sprite_button.h"
#include "zraudio/widgets/zr_time_display.h"
#include "zraudio/widgets/zr_value_chip.h"
#include "zraudio/widgets/zr_volume_meter.h"
#include "zraudio/widgets/zr_volume_slider.h"
#include "zraudio/widgets/zr_wavetable_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zr {
namespace {

// One expected registry entry. The type id and property list are compared by address, so a row
// matches only the very objects the class hands out, not equal copies.
struct Row {
    std::string_view name;
    const void* typeId;
    ZRValue::Type kind;
    WidgetTypeProperties* properties;
};

// Stores the address of properties, so the argument has to outlive the row; the non-const
// reference keeps temporaries out.
template <class T> Row row(ZRValue::Type kind, WidgetTypeProperties& properties) {
    return {T::staticClassName(), T::staticTypeId(), kind, &properties};
}

// The classes in the order resource editors list them, each with the value
// kind resources sync and the property list shown for it, written out here
// rather than taken from the classes.
std::vector<Row> expectedTable() {
    constexpr ZRValue::Type N = ZRValue::Null, D = ZRValue::Double, B = ZRValue::Bool, I = ZRValue::Int;
    // These three lists serve many rows. A class listed with one of them has to report that same
    // object as its own property list, both in the registry and from an instance.
    WidgetTypeProperties& base = ZRWidget::staticTypeProperties();
    WidgetTypeProperties& scroll = ZRScrollContainerBase::staticTypeProperties();
    WidgetTypeProperties& button = ZRButton::staticTypeProperties();
    // Row order matters, because tableStart() matches names position by position. A class
    // registered in the middle of the run needs its row at the same place here, and the count of
    // 37 in the table test has to follow.
    return {
        row<ZRKnob>(D, ZRKnob::staticTypeProperties()),
        row<ZROscilloscope>(N, scroll),
        row<ZRSpectrumAnalyzer>(N, scroll),
        row<ZRSpectrogram>(N, base),
        row<ZRTimeDisplay>(D, ZRTimeDisplay::staticTypeProperties()),
        row<ZRWaveformPlot>(N, scroll),
        row<ZRWaveformPlotRoot>(N, base),
        row<ZRVolumeSlider>(D, base),
        row<ZRVolumeMeter>(D, base),
        row<ZRKnobControl>(D, base),
        row<ZRHorizontalPlaybackMeter>(D, base),
        row<ZRVerticalPlaybackMeter>(D, base),
        row<ZRMeterScale>(D, base),
        row<ZRNeedleMeter>(D, base),
        row<ZRScaleContainer>(N, ZRScaleContainer::staticTypeProperties()),
        row<ZRSpriteButton>(I, ZRSpriteButton::staticTypeProperties()),
        row<ZRLed>(D, ZRLed::staticTypeProperties()),
        row<ZRSelector>(D, ZRSelector::staticTypeProperties()),
        row<ZRSelectorBox>(D, ZRSelectorBox::staticTypeProperties()),
        row<ZRWavetableView>(N, base),
        row<ZRFilterResponse>(N, base),
        row<ZREnvGraph>(N, base),
        row<ZRLfoGraph>(N, base),
        row<ZRStepGrid>(N, ZRStepGrid::staticTypeProperties()),
        row<ZRStepValueLane>(N, base),
        row<ZRNoteGrid>(N, base),
        row<ZRPianoRoll>(N, base),
        row<ZRPlayableKeyboard>(N, base),
        row<ZRValueChip>(D, base),
        row<ZRIconButton>(B, button),
        row<ZRAnalyzerView>(N, ZRBoxLayout::staticTypeProperties()),
        row<ZRDotMatrix>(N, ZRDotMatrix::staticTypeProperties()),
        row<ZRFramebufferView>(N, ZRFramebufferView::staticTypeProperties()),
        row<ZRFmAlgorithm>(N, base),
        row<ZRFileDragHandle>(B, button),
        row<ZREncoder>(D, ZREncoder::staticTypeProperties()),
        row<ZRHardwareKey>(N, base),
    };
}

// Where the registration's own entries start: other suites of this program
// may have registered some of the classes on their own before it ran, and
// the registry lists such repeats after the first.
size_t tableStart(const std::deque<WidgetRegistryEntry>& entries, const std::vector<Row>& table) {
    // Written as a sum because the sizes are unsigned: entries.size() - table.size() would wrap
    // when there are fewer entries than rows. With 40 entries and 37 rows it tries starts 0 to 3.
    for (size_t start = 0; start + table.size() <= entries.size(); ++start) {
        size_t i = 0;
        while (i < table.size() && entries[start + i].name == table[i].name) ++i;
        // Names alone decide where the run starts. A wrong type id, kind or property list is
        // therefore reported for its own entry by the caller, not as a run that could not be
        // found.
        if (i == table.size()) return start;
    }
    // The size is one past the last valid index and means that no run was found; the caller has to
    // test for it before indexing.
    return entries.size();
}

// The class names of w's children, in order.
std::string childNames(const ZRWidget* w) {
    // Lists direct children only, with single spaces between the names and none at the end. A
    // widget without children gives an empty string, and w itself must not be null.
    std::string out;
    for (ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (!out.empty()) out += ' ';
        out += c->className();
    }
    return out;
}

class AudioWidgetRegistry : public test::InflateFixture {
protected:
    void SetUp() override {
        InflateFixture::SetUp();
        // When several tests run in one process this call is a repeat from the second test on, so
        // the fixture itself depends on repeats adding no entries.
        registerAudioWidgets();
    }
    // The one child that text inflated into the root, or null.
    template <class T> T* load(std::string_view text, bool byReflection) {
        // Clearing the root makes the child count below speak for this text alone. It also
        // destroys the widgets of the previous load, so a pointer returned earlier must not be
        // used after the next call.
        root->deleteAllChildren();
        const bool read =
            byReflection ? autowidgetLoadStringData(root, text) : ZRSystem::getWidgetsReader()->loadStringData(root, text);
        // A fatal ASSERT needs a function returning void, so a failed read is only recorded here
        // and callers have to check the returned pointer before using it.
        EXPECT_TRUE(read) << text;
        return root->getChildCount() == 1 ? typedCast<T>(root->getChild(0)) : nullptr;
    }
};

TEST_F(AudioWidgetRegistry, EveryClassInTableOrderWithItsKindAndProperties) {
    const std::vector<Row> table = expectedTable();
    // Guards the table itself: if its last row were dropped, the shorter table would still match
    // the start of the registered run and the lost class would go unnoticed.
    ASSERT_EQ(table.size(), 37u);
    const auto& entries = WidgetRegistry::instance().getEntries();
    const size_t start = tableStart(entries, table);
    ASSERT_LT(start, entries.size()) << "the classes are not registered in one run, in order";
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& want = table[i];
        const WidgetRegistryEntry& got = entries[start + i];
        SCOPED_TRACE(std::string(want.name));
        EXPECT_EQ(got.typeId, want.typeId);
        EXPECT_EQ(got.valueKind, uint32_t(want.kind));
        EXPECT_EQ(got.typeProperties, want.properties);
        EXPECT_EQ(got.flags, 0u);
        ASSERT_NE(got.factory, nullptr);
        // The factory hands over ownership, so each widget is deleted at the end of its turn in
        // the loop.
        std::unique_ptr<ZRWidget> made(got.factory());
        ASSERT_NE(made, nullptr);
        // An entry can have correct fields and still hold a factory for another class, so the
        // instance is asked for its type, name, sync kind and property list as well.
        EXPECT_EQ(made->typeId(), want.typeId);
        EXPECT_EQ(std::string_view(made->className()), want.name);
        EXPECT_EQ(uint32_t(made->getSyncType()), uint32_t(want.kind)) << "resources sync what the class syncs";
        EXPECT_EQ(&made->getTypeProperties(), want.properties);
        // Whoever registered the name first, inflation makes this class.
        const WidgetRegistryEntry* byName = WidgetRegistry::instance().getEntry(want.name);
        ASSERT_NE(byName, nullptr);
        // The lookup by name may find an earlier entry than the one at start + i, which is why the
        // type id is compared again here.
        EXPECT_EQ(byName->typeId, want.typeId);
    }
}

TEST_F(AudioWidgetRegistry, ALaterCallRegistersNothing) {
    // SetUp has already registered the classes, so this count includes them and both calls below
    // are repeats.
    const size_t before = WidgetRegistry::instance().getEntries().size();
    registerAudioWidgets();
    registerAudioWidgets();
    EXPECT_EQ(WidgetRegistry::instance().getEntries().size(), before);
}

TEST_F(AudioWidgetRegistry, DefaultConstructionOfTheStandIns) {
    std::unique_ptr<ZRWidget> scale(WidgetRegistry::instance().getEntry("ZRScaleContainer")->factory());
    auto* container = typedCast<ZRScaleContainer>(scale.get());
    ASSERT_NE(container, nullptr);
    // A new container has scale 1 and design width 0, so children keep their size until a scale or
    // a design size is set.
    EXPECT_EQ(container->scale(), 1.0);
    EXPECT_EQ(container->designWidth(), 0.0);
    EXPECT_FALSE(ZRPlayableKeyboard().isFocusable());
}

// Both ways resources are read: the widgets' own keys, and the keys that
// name reflected properties.
TEST_F(AudioWidgetRegistry, ResourcesNameTheClassesWithTheirKeys) {
    for (const bool byReflection : {false, true}) {
        SCOPED_TRACE(byReflection ? "reflection" : "keys");
        // An unindented line names a class and the tab-indented lines under it are its keys. The
        // value key is in the text for both readers, but it is checked only after the loop, with
        // the widgets reader.
        ZRLed* led = load<ZRLed>("ZRLed\n\tlit-threshold 0.25\n\tglow-gain 3\n\tvalue 0.75\n", byReflection);
        ASSERT_NE(led, nullptr);
        EXPECT_FLOAT_EQ(led->litThreshold(), 0.25f);
        EXPECT_FLOAT_EQ(led->glowGain(), 3.0f);

        ZRSpriteButton* sprite = load<ZRSpriteButton>("ZRSpriteButton\n\ttoggle true\n", byReflection);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->toggle());

        ZRStepGrid* grid = load<ZRStepGrid>(
            "ZRStepGrid\n\toctave-wrap true\n\trows-per-octave 7\n\tdraw-spread false\n", byReflection);
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->octaveWrap());
        EXPECT_EQ(grid->rowsPerOctave(), 7);
        EXPECT_FALSE(grid->drawSpread());
        // No key in the text mentions this one, so it has to keep its default of true while its
        // neighbour is switched off.
        EXPECT_TRUE(grid->drawRatchet());
    }
    // The widget base's value key, read as the registered kind says.
    ZRLed* led = load<ZRLed>("ZRLed\n\tvalue 0.75\n", false);
    ASSERT_NE(led, nullptr);
    EXPECT_DOUBLE_EQ(led->getValueDouble(), 0.75);
    // This class is registered with the Null kind, yet its value key still arrives, as the integer
    // 5 from getValue(). The classes before and after it have the Double kind and keep their
    // fractions.
    ZRFmAlgorithm* fm = load<ZRFmAlgorithm>("ZRFmAlgorithm\n\tvalue 5\n", false);
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(fm->getValue(), 5);
    ZRTimeDisplay* time = load<ZRTimeDisplay>("ZRTimeDisplay\n\tvalue 1.5\n", false);
    ASSERT_NE(time, nullptr);
    EXPECT_DOUBLE_EQ(time->getValueDouble(), 1.5);

    // Classes that build their own children come out of resources whole.
    root->deleteAllChildren();
    // Four unindented lines make four siblings under the root, in the order of the text.
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(
        root, "ZRAnalyzerView\nZRStepGrid\nZRIconButton\nZRFileDragHandle\n"));
    EXPECT_EQ(childNames(root), "ZRAnalyzerView ZRStepGrid ZRIconButton ZRFileDragHandle");
    // childNames() dereferences its argument, so the first child has to exist before its own
    // children are listed.
    ASSERT_NE(root->getFirstChild(), nullptr);
    EXPECT_EQ(childNames(root->getFirstChild()), "ZRMover ZRAnalyzerStage") << "the toolbar over the stage";
}

// Walks the tree below w depth first and leaves out w itself. The set drops repeats, so a class
// counts once however many instances there are.
void collectClassNames(const ZRWidget* w, std::set<std::string>& out) {
    for (ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        out.insert(c->className());
        collectClassNames(c, out);
    }
}

// The widget-inflate fuzz target starts from this seed, so every class it
// can make should be in it.
TEST_F(AudioWidgetRegistry, TheFuzzSeedNamesEveryClass) {
    std::ifstream in(std::string(ZR_FUZZ_CORPUS) + "/widget_inflate/audio_widgets.zr2");
    std::stringstream text;
    text << in.rdbuf();
    const std::string seed = text.str();
    // A file that cannot be opened throws nothing and leaves the string empty, so this is where a
    // wrong corpus path shows. It also ensures that some text remains after the first byte is cut
    // off.
    ASSERT_GT(seed.size(), 1u);
    // The first byte of the seed is not part of the resource text. The view points into seed,
    // which has to stay alive during the call.
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(root, std::string_view(seed).substr(1)));
    std::set<std::string> made;
    collectClassNames(root, made);
    // The check does not stop at the first failure, so one run names all the classes the seed
    // lacks.
    for (const Row& r : expectedTable()) EXPECT_EQ(made.count(std::string(r.name)), 1u) << r.name;
}

} // namespace
} // namespace zr
