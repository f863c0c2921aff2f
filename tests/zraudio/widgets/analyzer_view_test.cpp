/*
 * Drives the analyzer view without rendering: events and values go straight to its widgets, and
 * the results are read from the three analyzers, the settings panels, the recorder and the change
 * counter. A control is found by its index in the analyzer table, and an edit travels from the
 * control through the view to the analyzer it belongs to. Values that an analyzer changes by
 * itself come back to the chips when onProcess runs, so tests call it by hand before they look.
 * The trash tests add real files and a data folder of their own, which have to be set up before
 * the recorder lists its takes.
 */
#include "widget_fixture.h"
#include "widget_input_fixture.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/value/panel/zr_gradient_button.h"
#include "zr/controls/value/zr_color_button.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_event.h"
#include "zra/core/audio_tap.h"
#include "zraudio/widgets/analyzer_card_layer.h"
#include "zraudio/widgets/analyzer_overlay.h"
#include "zraudio/widgets/analyzer_stage.h"
#include "zraudio/widgets/zr_analyzer_view.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_oscilloscope.h"
#include "zraudio/widgets/zr_recorder_panel.h"
#include "zraudio/widgets/zr_spectrogram.h"
#include "zraudio/widgets/zr_spectrum_analyzer.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace zr::test {
namespace {

namespace a = analyzer;
namespace fs = std::filesystem;
using Mode = ZRAnalyzerView::Mode;

// Looks at the widget's own flag only, so a widget inside a hidden section still counts as shown.
bool shown(const ZRWidget* w) { return w->getVisibility() != Visibility::Gone; }
// The state is a set of bits, so it is masked rather than compared; a widget may be hovered and
// disabled at once.
bool disabled(const ZRWidget* w) { return (uint32_t(w->getStateRaw()) & uint32_t(WidgetState::Disabled)) != 0; }

// The event goes straight to the widget with no position or hit test, so even a control in a
// hidden section can be pressed.
void press(ZRWidget* w, EventType type = EventType::MouseDown) {
    WidgetEvent event(type);
    w->invokeEvent(event);
}

// A folder of its own, gone with the test.
struct TempFolder {
    // The process id keeps parallel runs apart. Two folders of one name within a process would
    // share a path, so the first has to be gone before the next is made.
    explicit TempFolder(const char* name)
        : root(fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()))) {
        fs::create_directories(root);
    }
    ~TempFolder() { fs::remove_all(root); }
    fs::path root;
    // The file's content is its own name, not audio; the tests need only the entry in the folder.
    void write(const std::string& name) const { std::ofstream(root / name) << name; }
    bool has(const std::string& name) const { return fs::exists(root / name); }
};

struct AnalyzerViewTest : WidgetFixture {
    // The base fixture is set up before the view is built and torn down after the view is gone, so
    // the view lives wholly inside it.
    void SetUp() override {
        WidgetFixture::SetUp();
        view = std::make_unique<ZRAnalyzerView>();
    }
    void TearDown() override {
        view.reset();
        WidgetFixture::TearDown();
    }
    // For chips only: some controls, such as the ramp and the colour buttons, are other types, and
    // the callers use the result without checking it.
    ZRValueChip* chip(int k) const { return typedCast<ZRValueChip>(view->controlOf(k)); }
    // As a user's edit arrives: the control changes and says so.
    void edit(int k, double v) const { chip(k)->setValueDouble(v); }
    const ZRAnalyzerView::Parts& parts() const { return view->parts(); }

    std::unique_ptr<ZRAnalyzerView> view;
};

TEST_F(AnalyzerViewTest, StartsOnTheSpectrumWithEveryControlFound) {
    EXPECT_EQ(view->mode(), ZRAnalyzerView::kSpectrum);
    EXPECT_TRUE(shown(parts().spectrum));
    EXPECT_FALSE(shown(parts().spectrogram));
    EXPECT_FALSE(shown(parts().scope));
    EXPECT_EQ(parts().modeButtons[0]->getValue(), 1);
    EXPECT_EQ(parts().modeButtons[1]->getValue(), 0);
    EXPECT_TRUE(shown(parts().sections[0]));
    EXPECT_FALSE(shown(parts().sections[2]));
    EXPECT_EQ(view->overlay(ZRAnalyzerView::kSpectrum)->content, parts().extraFields);
    EXPECT_FALSE(shown(parts().rec)) << "no recorder without a folder";
    EXPECT_NE(interfaceCast<IAudioVisualizer>(view.get()), nullptr);
    // The index in the table and the widget id have to agree, id = kControlIdBase + k, since other
    // tests look buttons up by that sum.
    for (int k = 0; k < a::kControlCount; ++k) {
        ZRWidget* control = view->controlOf(k);
        ASSERT_NE(control, nullptr) << k;
        EXPECT_EQ(view->findWidget<ZRWidget>(ZRID(a::kControlIdBase + k)), control) << a::control(k).label;
    }
    EXPECT_EQ(typedCast<ZRValueChip>(view->controlOf(a::SpecFft))->getParent(), parts().sections[0]);
    EXPECT_NE(typedCast<ZRGradientButton>(view->controlOf(a::SpecRamp)), nullptr);
    EXPECT_NE(typedCast<ZRColorButton>(view->controlOf(a::ScopeFace)), nullptr);
    EXPECT_EQ(view->longestLabel(ZRAnalyzerView::kSpectrum), 7) << "STRETCH";
    EXPECT_EQ(view->longestLabel(ZRAnalyzerView::kOscilloscope), 8) << "AUTOGAIN, VIGNETTE";
    // The chips of a mode reserve the width of its longest label, which lines their values up: 7
    // characters here, for STRETCH.
    EXPECT_EQ(chip(a::SpecMin)->labelMinChars(), 7);
    EXPECT_EQ(view->changeCount(), 0) << "building counts no change";
}

TEST_F(AnalyzerViewTest, DefaultsReachTheAnalyzers) {
    EXPECT_EQ(parts().spectrum->processor.getFFTLength(), 8192);
    // The outer parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(parts().spectrum->root.valueLimits, (qk::RangeT<float>{-120.0f, 6.0f}));
    EXPECT_EQ(parts().spectrum->holdTime, 4.0);
    EXPECT_EQ(parts().spectrogram->displayMin, -90.0);
    // Floor and range together put the top of the display at -90 + 90 = 0.
    EXPECT_EQ(parts().spectrogram->displayRange, 90.0);
    EXPECT_NEAR(parts().scope->viewWindowSeconds, 0.05, 1e-9);
    EXPECT_EQ(parts().scope->getSyncKind(), ZROscilloscope::SyncKind::Correlation);
    EXPECT_NEAR(parts().scope->phosphor.persistence, 0.01f, 1e-6f);
    const int points = parts().scope->processor.getCorrelationFFTSize();
    // The chip holds a power of two above 1024: 0 means 1024 points and 2 means 4096. Comparing
    // with the processor keeps the check free of a fixed default.
    EXPECT_EQ(1024 << int(chip(a::ScopeCorr)->getValueDouble()), points) << "the chip starts from the processor";
    ZRValueChip* map = chip(a::GramMap);
    EXPECT_TRUE(map->hasMenuGradients());
    EXPECT_EQ(map->minimum(), 0.0);
    EXPECT_GE(map->steps(), 1);
}

TEST_F(AnalyzerViewTest, ModeButtonsSwitchAnalyzerSectionAndOverlay) {
    parts().modeButtons[1]->setValue(1);
    EXPECT_EQ(view->mode(), ZRAnalyzerView::kSpectrogram);
    EXPECT_EQ(view->changeCount(), 1);
    EXPECT_FALSE(shown(parts().spectrum));
    EXPECT_TRUE(shown(parts().spectrogram));
    EXPECT_TRUE(shown(parts().sections[1]));
    EXPECT_FALSE(shown(parts().sections[0]));
    EXPECT_EQ(parts().modeButtons[0]->getValue(), 0) << "one button group";
    EXPECT_EQ(view->overlay(ZRAnalyzerView::kSpectrogram)->content, parts().extraFields);
    // There is one set of extra fields, moved from panel to panel, so the panel that was left has
    // to let go of it.
    EXPECT_EQ(view->overlay(ZRAnalyzerView::kSpectrum)->content, nullptr);
    EXPECT_EQ(parts().extraFields->getParent(), view->overlay(ZRAnalyzerView::kSpectrogram));

    // The current mode's button, and a button going off, change nothing.
    WidgetEvent again(EventType::Changed);
    // The event is sent by hand with the button's value still 1, so the view must compare the
    // button's mode with its own before it counts a change.
    parts().modeButtons[1]->invokeEvent(again);
    WidgetEvent off(EventType::Changed);
    parts().modeButtons[2]->invokeEvent(off);
    EXPECT_EQ(view->mode(), ZRAnalyzerView::kSpectrogram);
    EXPECT_EQ(view->changeCount(), 1);
    // A mode outside the enum is ignored instead of being used as an index into the three
    // sections.
    view->setMode(Mode(7));
    EXPECT_EQ(view->mode(), ZRAnalyzerView::kSpectrogram);
}

TEST_F(AnalyzerViewTest, SettingsCloseOnAPressOutsideTheirPanel) {
    parts().settings->setValue(1);
    ASSERT_TRUE(view->isOverlayOpen());
    ZRAnalyzerOverlay* panel = view->overlay(ZRAnalyzerView::kSpectrum);
    // The chip lies inside the panel, the panel is itself, and the settings button opens and
    // closes it; a press on any of these must leave it open.
    press(chip(a::SpecMin));
    press(panel);
    press(parts().settings, EventType::ContextMenu);
    EXPECT_TRUE(view->isOverlayOpen());
    press(parts().spectrum);
    EXPECT_FALSE(view->isOverlayOpen());
    // Closing by a press also resets the button, otherwise the next click on it would switch it
    // off instead of opening the panel.
    EXPECT_EQ(parts().settings->getValue(), 0);

    parts().settings->setValue(1);
    view->setMode(ZRAnalyzerView::kOscilloscope);
    // The overlay stays open across a change of mode, and no frame passes between the change and
    // these checks, so the reveal has to jump from one panel to the other.
    EXPECT_EQ(view->overlay(ZRAnalyzerView::kSpectrum)->getReveal(), 0.0f) << "the old panel hides at once";
    EXPECT_EQ(view->overlay(ZRAnalyzerView::kOscilloscope)->getReveal(), 1.0f) << "the new one shows at once";
    press(chip(a::SpecMin), EventType::ContextMenu);
    EXPECT_FALSE(view->isOverlayOpen()) << "another mode's panel is outside";
}

TEST_F(AnalyzerViewTest, EditsApplyAndCountUnlessTheViewWritesThem) {
    edit(a::SpecFft, 3);
    EXPECT_EQ(parts().spectrum->processor.getFFTLength(), 2048);
    EXPECT_EQ(view->changeCount(), 1);
    // The spectrum is the current mode here, so an edit reaches its own analyzer even while that
    // analyzer is hidden.
    edit(a::GramFloor, -60);
    EXPECT_EQ(parts().spectrogram->displayMin, -60.0);
    // The chip does not hold seconds: its value 0.2 stands for a window of 0.001 s, and
    // timeChipValue below goes the other way.
    edit(a::ScopeTime, 0.2);
    EXPECT_NEAR(parts().scope->viewWindowSeconds, 0.001, 1e-9);
    EXPECT_EQ(view->changeCount(), 3);

    // The oscilloscope's own zoom moves the time chip back, quietly.
    parts().scope->viewWindowSeconds = 0.5;
    // Raising this counter is how the oscilloscope reports a zoom of its own; the view picks it up
    // in the next onProcess.
    ++parts().scope->viewChangeCount;
    ProcessProps props;
    view->onProcess(props);
    EXPECT_NEAR(chip(a::ScopeTime)->getValueDouble(), a::timeChipValue(0.5), 1e-9);
    // Writing the chip must not run the edit path again, which could round the window and count a
    // second change. The total is three edits plus this zoom, so 4.
    EXPECT_EQ(parts().scope->viewWindowSeconds, 0.5) << "not applied back";
    EXPECT_EQ(view->changeCount(), 4) << "one change, nothing applied twice";
}

TEST_F(AnalyzerViewTest, SpectrumLimitsKeepSixDecibels) {
    edit(a::SpecMin, -20);
    // The ends are now crossed, and each is held 6 dB from the other chip: the lower becomes -40 -
    // 6 = -46 and the upper -20 + 6 = -14. The range therefore never turns over or shrinks to
    // nothing here.
    edit(a::SpecMax, -40);
    EXPECT_EQ(parts().spectrum->root.valueLimits, (qk::RangeT<float>{-46.0f, -14.0f}));
}

TEST_F(AnalyzerViewTest, ChipsThatMeanNothingInAStateAreDisabled) {
    edit(a::SpecScale, 0);
    EXPECT_TRUE(disabled(chip(a::SpecTilt))) << "no tilt on a linear scale";
    edit(a::SpecScale, 1);
    EXPECT_FALSE(disabled(chip(a::SpecTilt)));

    edit(a::ScopeFit, 1);
    EXPECT_TRUE(parts().scope->autoScale);
    EXPECT_TRUE(disabled(chip(a::ScopeScale)));
    view->setMode(ZRAnalyzerView::kOscilloscope);
    // Stands for the gain the oscilloscope found by itself; onProcess carries it to the disabled
    // chip.
    parts().scope->autoGain = 4.0f;
    ProcessProps props;
    view->onProcess(props);
    EXPECT_DOUBLE_EQ(chip(a::ScopeScale)->getValueDouble(), a::scaleChipValue(4.0)) << "the chip shows the gain";
    // Turning the fit off applies the chip as it now stands, so the manual scale starts from the
    // last automatic gain of 4 and the trace keeps its size.
    edit(a::ScopeFit, 0);
    EXPECT_FALSE(disabled(chip(a::ScopeScale)));
    EXPECT_FLOAT_EQ(parts().scope->verticalScale, float(a::scopeGain(a::scaleChipValue(4.0))));

    // This control is a plain button, so it is looked up by its id in the oscilloscope's section
    // and not through chip().
    parts().sections[2]->findWidget<ZRButton>(ZRID(a::kControlIdBase + a::ScopeXy))->setValue(1);
    EXPECT_TRUE(parts().scope->phosphor.xyMode);
    EXPECT_TRUE(disabled(chip(a::ScopeTime)));
}

TEST_F(AnalyzerViewTest, TheSecondTraceRowShowsOnlyForTwoTraces) {
    // The chip's parent is the whole row, so hiding it takes everything in the row along.
    ZRWidget* row = view->controlOf(a::ScopeTrace2)->getParent();
    EXPECT_FALSE(shown(row)) << "one trace by default";
    const struct {
        int channel;
        bool second;
    } cases[] = {{3, true}, {2, false}, {4, true}, {0, false}};
    // The order makes the row appear, go, appear and go again, so a row that only ever opens would
    // fail.
    for (const auto& c : cases) {
        edit(a::ScopeChan, c.channel);
        EXPECT_EQ(shown(row), c.second) << c.channel;
        EXPECT_EQ(parts().scope->phosphor.channelMode, c.channel);
    }
}

TEST_F(AnalyzerViewTest, AClearColourDrawsInTheDefaultTrace) {
    // References into the plot's parameters, so the checks after each edit read the new values
    // without fetching them again.
    const WavePlotParams& trace = parts().spectrum->root.waveParams[0];
    const WavePlotParams& peaks = parts().spectrum->root.waveParams[1];
    const qk::Color base = view->defaultTraceColour();
    EXPECT_EQ(trace.lineColorTop, base);
    // The fill is the line colour with 22% of its alpha, rounded by the added 0.5, and it fades to
    // alpha 0 at the bottom. The peaks' line keeps 60%.
    EXPECT_EQ(trace.fillColorTop, withAlpha(base, uint8_t(base.a() * 0.22 + 0.5)));
    EXPECT_EQ(trace.fillColorBottom.a(), 0);
    EXPECT_EQ(peaks.lineColorTop, withAlpha(base, uint8_t(base.a() * 0.6 + 0.5)));
    EXPECT_FALSE(view->rampIsCustom());
    const qk::Gradient& ramp = typedCast<ZRGradientButton>(view->controlOf(a::SpecRamp))->getGradient();
    ASSERT_EQ(ramp.count(), 2) << "the automatic ramp follows the fill";
    EXPECT_EQ(ramp.stops[0].color, trace.fillColorTop);

    typedCast<ZRColorButton>(view->controlOf(a::SpecColor))->setColor(qk::Color(0xFF0000FFu));
    // Called by hand, so the check does not rest on setColor sending a change event.
    view->apply(a::SpecColor);
    EXPECT_EQ(trace.lineColorTop, qk::Color(0xFF0000FFu));
    // An opaque line has alpha 255, and 255 * 0.22 + 0.5 = 56.6 is cut to 56, which is 0x38.
    EXPECT_EQ(trace.fillColorTop, qk::Color(0x380000FFu));
    edit(a::SpecWidth, 4.0);
    EXPECT_FLOAT_EQ(trace.lineWidth, 4.0f);
    EXPECT_FLOAT_EQ(peaks.lineWidth, 3.0f);
    edit(a::SpecRampBy, 1);
    EXPECT_EQ(trace.rampFollow, 0.0f);
    // The depth is a fraction of the displayed span, and the default limits span 6 - (-120) = 126
    // dB.
    EXPECT_FLOAT_EQ(trace.rampDepth, 40.0f / 126.0f);
}

TEST_F(AnalyzerViewTest, FreezingTheOscilloscopeHoldsItsProcessor) {
    ZRButton* freeze = parts().sections[2]->findWidget<ZRButton>(ZRID(a::kControlIdBase + a::ScopeFreeze));
    ASSERT_NE(freeze, nullptr);
    freeze->setValue(1);
    EXPECT_TRUE(parts().scope->processor.frozen.load());
    // Scrolling along the time axis is on only while frozen, when the held samples stand still
    // under the view.
    EXPECT_TRUE(parts().scope->scrollXEnabled);
    freeze->setValue(0);
    EXPECT_FALSE(parts().scope->processor.frozen.load());
    EXPECT_FALSE(parts().scope->scrollXEnabled);
    // The mode is an argument, so this freezes the spectrogram while the spectrum is still the
    // current mode. Both the processor and the display have to stop.
    view->applyFreeze(ZRAnalyzerView::kSpectrogram, true);
    EXPECT_TRUE(parts().spectrogram->processor.getFreeze());
    EXPECT_TRUE(parts().spectrogram->displayFreeze);
}

TEST_F(AnalyzerViewTest, TheRecorderAppearsWithAFolderAndTakesTurnsWithTheSettings) {
    // Without a folder there is nowhere to put takes, so neither the panel nor its button may
    // appear.
    view->setRecordingFolder(qk::ImmutableString());
    EXPECT_EQ(parts().recorder, nullptr) << "an empty folder builds nothing";
    EXPECT_FALSE(shown(parts().rec));

    TempFolder folder("analyzer-view-takes");
    view->setRecordingFolder(qk::ImmutableString(folder.root.string()));
    ASSERT_NE(parts().recorder, nullptr);
    EXPECT_TRUE(shown(parts().rec));
    EXPECT_FALSE(shown(parts().pill));

    parts().settings->setValue(1);
    press(parts().rec, EventType::Click);
    EXPECT_TRUE(view->isRecorderOpen());
    EXPECT_FALSE(view->isOverlayOpen()) << "opening the recorder closes the settings";
    parts().settings->setValue(1);
    EXPECT_TRUE(view->isOverlayOpen());
    EXPECT_FALSE(view->isRecorderOpen()) << "and the other way round";

    // The folder is still empty, so there is no selected take and the question has nothing to ask
    // about.
    view->openConfirm();
    EXPECT_FALSE(view->isConfirmOpen()) << "no take to trash";
    // Taking the folder away hides the button but keeps the panel, so pointers to the recorder
    // remain good.
    view->setRecordingFolder(qk::ImmutableString());
    EXPECT_NE(parts().recorder, nullptr) << "once built the recorder stays";
    EXPECT_FALSE(shown(parts().rec));
    // The local folder is deleted when this body ends, before TearDown runs, so the view and its
    // recorder have to go first.
    view.reset();
}

TEST_F(AnalyzerViewTest, FloatingPanelsLeaveForTheRootAndComeBack) {
    ZRWidget root;
    root.setRect(0, 0, 400, 300);
    // The fixture gives the view up here, since the test deletes it by hand; the reset in TearDown
    // then finds nothing to delete.
    ZRAnalyzerView* inRoot = view.release();
    root.addChildRelative(inRoot, WidgetZRel::Before, nullptr);
    inRoot->setRect(0, 0, 400, 300);
    ZRAnalyzerOverlay* panel = inRoot->overlay(ZRAnalyzerView::kSpectrum);

    inRoot->setCardsFloat(true);
    EXPECT_EQ(inRoot->cardLayer(), nullptr) << "made when a panel first shows";
    // The first panel to show creates the layer as a sibling of the view under the root, so a
    // panel is not confined to the view's own rectangle.
    inRoot->setOverlayOpen(true);
    ZRAnalyzerCardLayer* layer = inRoot->cardLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), &root);
    EXPECT_EQ(panel->getParent(), layer);
    // The panel is no longer a descendant of the view, so its events would pass the view by
    // without this redirection; the falloff edit below depends on it.
    EXPECT_EQ(layer->getEventDestination(), inRoot);
    typedCast<ZRValueChip>(inRoot->controlOf(a::SpecFall))->setValueDouble(12);
    EXPECT_EQ(inRoot->parts().spectrum->falloff, 12.0) << "edits still reach the view";

    inRoot->setCardsFloat(false);
    EXPECT_EQ(inRoot->cardLayer(), nullptr);
    EXPECT_EQ(panel->getParent(), inRoot->parts().stage);
    // Only the view is left, so the layer was taken out of the root as well as forgotten.
    EXPECT_EQ(root.getChildCount(), 1);

    inRoot->setCardsFloat(true);
    inRoot->placeCards();
    ASSERT_NE(inRoot->cardLayer(), nullptr);
    EXPECT_EQ(root.getChildCount(), 2);
    // The layer is the root's child and not the view's, so the view has to remove it itself;
    // otherwise one child would remain.
    delete inRoot;
    EXPECT_EQ(root.getChildCount(), 0) << "the card layer goes with the view";
}

// Real files through the process's file system, and a trash of the test's own.
struct AnalyzerViewTrashTest : AnalyzerViewTest {
    // The order matters: the platform file system and the trash location come first, then the file
    // is written, and only then are the folder set and the takes refreshed, so that take.wav is
    // found and selected at index 0.
    void SetUp() override {
        AnalyzerViewTest::SetUp();
        VirtualFileSystem::instance().registerFileSystem(files, VirtualFileSystem::kPlatformId);
        const char* saved = std::getenv("XDG_DATA_HOME");
        hadData = saved != nullptr;
        // Copied into a string because the pointer from getenv may no longer be valid after
        // setenv. The separate flag tells an unset variable from an empty one.
        if (hadData) keptData = saved;
        // On Linux the user's trash lies in $XDG_DATA_HOME/Trash, so this keeps the real one
        // untouched.
        setenv("XDG_DATA_HOME", (trash.root / "data").c_str(), 1);
        takes.write("take.wav");
        view->setRecordingFolder(qk::ImmutableString(takes.root.string()));
        ASSERT_NE(parts().recorder, nullptr);
        parts().recorder->refreshTakes();
        ASSERT_EQ(parts().recorder->selectedIndex(), 0);
    }
    // The view goes first, as its recorder works through the file system that is unregistered and
    // deleted below. The base TearDown resets the view again, which does nothing on a null
    // pointer.
    void TearDown() override {
        view.reset();
        if (hadData)
            setenv("XDG_DATA_HOME", keptData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        VirtualFileSystem::instance().unregisterFileSystem(files);
        delete files;
        AnalyzerViewTest::TearDown();
    }
    // Keys go to the view itself, so its answer does not depend on where the focus is.
    void key(Key k) const {
        WidgetEvent event(EventType::KeyDown);
        event.key = k;
        view->invokeEvent(event);
    }

    PlatformFileSystem* files = new PlatformFileSystem("./");
    TempFolder takes{"analyzer-view-takes"}, trash{"analyzer-view-trash"};
    std::string keptData;
    bool hadData = false;
};

TEST_F(AnalyzerViewTrashTest, TheBinAsksFirstAndOnlyEnterTrashes) {
    press(parts().recorder->parts().bin, EventType::Click);
    ASSERT_TRUE(view->isConfirmOpen());
    EXPECT_EQ(parts().confirmText->getText().view(), "Move \"take.wav\" to the trash?");
    // The toolbar is dimmed while the question is open and returns to full opacity with either
    // answer.
    EXPECT_FLOAT_EQ(parts().bar->getOpacity(), 0.35f);
    key(Key::Esc);
    EXPECT_FALSE(view->isConfirmOpen());
    EXPECT_TRUE(takes.has("take.wav")) << "Escape keeps the take";
    EXPECT_FLOAT_EQ(parts().bar->getOpacity(), 1.0f);

    view->openConfirm();
    press(parts().confirmText);
    EXPECT_TRUE(view->isConfirmOpen()) << "a press inside the card";
    press(parts().spectrum);
    EXPECT_FALSE(view->isConfirmOpen()) << "one outside answers no";
    EXPECT_TRUE(takes.has("take.wav"));

    view->openConfirm();
    key(Key::Enter);
    EXPECT_FALSE(view->isConfirmOpen());
    EXPECT_FALSE(takes.has("take.wav"));
    // The file must have been moved and not just deleted: it is gone from the takes and present
    // under the trash's files folder.
    EXPECT_TRUE(fs::exists(trash.root / "data/Trash/files/take.wav"));
}

TEST_F(AnalyzerViewTest, ToolbarWidgetsAndOverlayFieldsJoinTheView) {
    auto* extra = new ZRButton();
    // New toolbar widgets go in just before the settings button, which stays after them.
    view->addToolbarWidget(extra);
    EXPECT_EQ(extra->getNextSibling(), parts().settings);
    auto* field = new ZRLabel();
    // The label has 11 characters, more than AUTOGAIN's 8, so it now sets the width, and the chips
    // already built have to be widened too.
    view->addOverlayField("A VERY LONG", field);
    EXPECT_EQ(view->longestLabel(ZRAnalyzerView::kSpectrogram), 11);
    EXPECT_EQ(chip(a::GramFloor)->labelMinChars(), 11);
    // The view wraps the field in a chip of its own to carry the label, so the field's parent is
    // that chip and not the field container.
    ZRValueChip* holder = typedCast<ZRValueChip>(field->getParent());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getParent(), parts().extraFields);
    view->setMode(ZRAnalyzerView::kOscilloscope);
    EXPECT_EQ(holder->getParent()->getParent(), view->overlay(ZRAnalyzerView::kOscilloscope)) << "fields follow the mode";
}

TEST_F(AnalyzerViewTrashTest, ThePillStandsForTheRecButtonWhileATakeRecords) {
    // The tap is a local that dies before the view does, so the source is cleared at the end and
    // the recorder settled once more while the tap still exists.
    AudioTap tap;
    tap.sampleRate = 48000.0;
    view->setAudioSource(&tap);
    ProcessProps props;
    view->onProcess(props);
    EXPECT_TRUE(shown(parts().rec));
    EXPECT_FALSE(shown(parts().pill));

    ASSERT_TRUE(parts().recorder->startRecording());
    // Recording starts and stops through the recorder, but the toolbar is updated in onProcess, so
    // the recorder is first allowed to settle and the view is then run for one step.
    parts().recorder->settle();
    view->onProcess(props);
    EXPECT_FALSE(shown(parts().rec));
    EXPECT_TRUE(shown(parts().pill));
    EXPECT_EQ(parts().dot->getIcon(), ZRIconButton::Icon::Record);
    // Nothing is written to the tap, so the take has no length yet and the clock shows zero.
    EXPECT_EQ(parts().clock->getText().view(), ZRRecorderPanel::formatClock(0).view());

    parts().recorder->stopRecording();
    parts().recorder->settle();
    view->onProcess(props);
    EXPECT_TRUE(shown(parts().rec));
    EXPECT_FALSE(shown(parts().pill));
    view->setAudioSource(nullptr);
    parts().recorder->settle();
}

// Menus and pickers opened from the panel count as inside it.
using AnalyzerViewMenuTest = WidgetInputFixture;

TEST_F(AnalyzerViewMenuTest, APressInAChipsMenuKeepsTheSettingsOpen) {
    auto* view = add<ZRAnalyzerView>({0, 0, 400, 300});
    view->setOverlayOpen(true);
    auto* scale = typedCast<ZRValueChip>(view->controlOf(a::SpecScale));
    scale->openMenu();
    // The menu is a window of its own and its rows are not children of the panel, so the view has
    // to trace the press back to the chip that opened it.
    ZRMenuWindow* menu = scale->menuWindow();
    ASSERT_NE(menu, nullptr);
    ZRWidget* row = menu->getList().getRowWidget(0);
    ASSERT_NE(row, nullptr);
    WidgetEvent inMenu(EventType::MouseDown);
    row->invokeEvent(inMenu);
    EXPECT_TRUE(view->isOverlayOpen());
    WidgetEvent onAnalyzer(EventType::MouseDown);
    // The same kind of press on the analyzer still closes the panel, so the menu's case is an
    // exception and not a lost event.
    view->parts().spectrum->invokeEvent(onAnalyzer);
    EXPECT_FALSE(view->isOverlayOpen());
}

} // namespace
} // namespace zr::test
