/*
 * Builds the panel's widget tree and keeps its state in step with presses, control changes and
 * polling on each process pass. The constructor builds toolbar, stage and controls, then enters
 * the first mode, since later code indexes the overlays by current. Control changes go through
 * onEvent to onChanged, which switches mode, opens the overlay or applies a setting; presses
 * outside an open overlay or confirmation arrive through the input state's signal. Cards sit in
 * the stage or, when floating, in a layer under the root.
 */
#include "zraudio/widgets/zr_analyzer_view.h"

#include "zr/containers/zr_popup_window.h"
#include "zr/containers/zr_window_buttons.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_mover.h"
#include "zr/input/input_state.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_event.h"
#include "zraudio/widgets/analyzer_card.h"
#include "zraudio/widgets/analyzer_card_layer.h"
#include "zraudio/widgets/analyzer_overlay.h"
#include "zraudio/widgets/analyzer_stage.h"
#include "zraudio/widgets/wire_visualizers.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_oscilloscope.h"
#include "zraudio/widgets/zr_recorder_panel.h"
#include "zraudio/widgets/zr_spectrogram.h"
#include "zraudio/widgets/zr_spectrum_analyzer.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <algorithm>
#include <cstring>

namespace zr {

namespace {

using Icon = ZRIconButton::Icon;

void append(ZRWidget* parent, ZRWidget* child) { parent->addChildRelative(child, WidgetZRel::Before, nullptr); }

ZRBoxLayout* makeRow(ZRWidget* parent, const char* cssClass) {
    auto* row = new ZRBoxLayout(LayoutAxis::X);
    row->setCrossAxisAlign(CrossAxisAlign::Center);
    row->addCSSClass(makeZRID(cssClass));
    append(parent, row);
    return row;
}

ZRIconButton* makeIconButton(ZRWidget* parent, Icon icon, const char* tooltip) {
    auto* button = new ZRIconButton();
    button->setIcon(icon);
    button->setToggleMode(true);
    button->setToggleOnMouseDown(true);
    button->setTooltipText(tooltip);
    append(parent, button);
    return button;
}

// Scroll bars that float over the plot and hide while unused.
void overlayScrollBars(ZRScrollContainerBase* plot) {
    plot->setScrollAxisOptionsX(plot->getScrollAxisOptionsX().withOverlay(true).withAutoHide(true));
    plot->setScrollAxisOptionsY(plot->getScrollAxisOptionsY().withOverlay(true).withAutoHide(true));
}

} // namespace

ZRAnalyzerView::ZRAnalyzerView() : ZRBoxLayout(LayoutAxis::Y) {
    setGravity(Gravity::All);
    setSpacing(0);
    setMainAxisDistribution(LayoutDistribution::Gravity);
    setCrossAxisAlign(CrossAxisAlign::Gravity);
    build();
    // current starts as kAllModes, so this first call passes the same-mode test and finds no old
    // overlay to empty. It must follow build(), whose widgets it uses.
    setMode(kSpectrum);
    invokeSlot.setCallback(this, &ZRAnalyzerView::onWidgetInvokeEvent);
    if (InputState* input = InputState::current()) invokeSlot.connect(input->widgetEvent);
}

ZRAnalyzerView::~ZRAnalyzerView() {
    invokeSlot.disconnect();
    // A window going away takes the card layer with it.
    ZRAnalyzerCardLayer* layer = cards.get();
    // The layer is a child of the root, not of this view, and would otherwise stay there after the
    // view is gone.
    if (layer != nullptr && WidgetContextState::current() != nullptr && !layer->isDying()) releaseCardLayer();
}

ZRAnalyzerCardLayer* ZRAnalyzerView::cardLayer() const { return cards.get(); }

void ZRAnalyzerView::build() {
    buildToolbar();
    buildStage();
    buildControls();
    holdToolbar(widgets.bar);
    syncLabelColumns();
    ZRWaveformPlotRoot& root = widgets.spectrum->root;
    root.waveParams[0].useSkinColors = false;
    root.fillMode = PlotFillMode::ToBottom;
    root.plotStyle = 0;
    root.dilateThickness = 1.0f;
    syncTraceGradients();
    refreshLooks(kSpectrum);
    refreshLooks(kOscilloscope);
    applyAll(kAllModes);
    // Taken last, so that followScope does not count view changes made while the settings were
    // applied.
    seenViewChanges = widgets.scope->viewChangeCount;
}

void ZRAnalyzerView::buildToolbar() {
    widgets.mover = new ZRMover();
    widgets.mover->setGravity(Gravity(uint8_t(Gravity::LeftRight) | uint8_t(Gravity::Top)));
    widgets.mover->setActsOnPlatformWindow(false);
    widgets.mover->setMovingEnabled(false);
    append(this, widgets.mover);

    ZRBoxLayout* bar = widgets.bar = makeRow(widgets.mover, "analyzer-bar");
    bar->setGravity(Gravity::All);
    bar->setMainAxisDistribution(LayoutDistribution::Gravity);
    bar->setLayoutOverflow(LayoutOverflow::Clip);

    ZRBoxLayout* modes = makeRow(bar, "analyzer-modes");
    modes->setGravity(Gravity(uint8_t(Gravity::Left) | uint8_t(Gravity::Top)));
    modes->setIsGroupRoot(true);
    modes->setSpacing(0);
    const Icon icons[3] = {Icon::Spectrum, Icon::Spectrogram, Icon::Oscilloscope};
    const char* tips[3] = {"Spectrum", "Spectrogram", "Oscilloscope"};
    for (int i = 0; i < 3; ++i) {
        widgets.modeButtons[i] = makeIconButton(modes, icons[i], tips[i]);
        widgets.modeButtons[i]->setGroupID(makeZRID("analyzer-mode"));
    }

    ZRBoxLayout* center = makeRow(bar, "analyzer-center");
    center->setGravity(Gravity(uint8_t(Gravity::LeftRight) | uint8_t(Gravity::Top)));
    center->setLayoutOverflow(LayoutOverflow::Clip);
    LayoutParams narrow;
    narrow.minWidth = 0;
    center->setLayoutParams(narrow);
    for (auto*& section : widgets.sections) {
        section = makeRow(center, "analyzer-section");
        section->setGravity(Gravity::Left);
    }

    ZRBoxLayout* right = widgets.right = makeRow(bar, "analyzer-right");
    right->setGravity(Gravity(uint8_t(Gravity::Right) | uint8_t(Gravity::Top)));
    widgets.rec = new ZRButton();
    widgets.rec->setText("REC");
    widgets.rec->addCSSClass(makeZRID("analyzer-record"));
    widgets.rec->setIsFocusable(false);
    widgets.rec->setTooltipText("Recorder");
    widgets.rec->setVisibility(Visibility::Gone);
    append(right, widgets.rec);
    widgets.pill = makeRow(right, "analyzer-rec-pill");
    widgets.pill->setGravity(Gravity::Left);
    widgets.pill->setSpacing(0);
    widgets.pill->setVisibility(Visibility::Gone);
    widgets.dot = new ZRIconButton();
    widgets.dot->setIcon(Icon::Record);
    widgets.dot->addCSSClass(makeZRID("analyzer-rec-dot"));
    widgets.dot->setTooltipText("Recording - show the recorder");
    append(widgets.pill, widgets.dot);
    widgets.clock = new ZRButton();
    widgets.clock->addCSSClass(makeZRID("analyzer-rec-time"));
    widgets.clock->setIsFocusable(false);
    widgets.clock->setTooltipText("Recording - show the recorder");
    append(widgets.pill, widgets.clock);
    widgets.settings = makeIconButton(right, Icon::DisplaySettings, "Display settings");
}

void ZRAnalyzerView::buildStage() {
    widgets.stage = new ZRAnalyzerStage();
    widgets.stage->setGravity(Gravity::All);
    widgets.stage->addCSSClass(makeZRID("analyzer-stage"));
    append(this, widgets.stage);
    widgets.spectrum = new ZRSpectrumAnalyzer();
    widgets.spectrogram = new ZRSpectrogram();
    widgets.scope = new ZROscilloscope();
    append(widgets.stage, widgets.spectrum);
    append(widgets.stage, widgets.spectrogram);
    append(widgets.stage, widgets.scope);
    for (ZRWaveformPlot* plot : {static_cast<ZRWaveformPlot*>(widgets.spectrum), static_cast<ZRWaveformPlot*>(widgets.scope)}) {
        overlayScrollBars(plot);
        plot->showZoomSlider = false;
        plot->zoomSlider.setVisibility(Visibility::Gone);
    }
    for (auto*& o : overlays) {
        o = new ZRAnalyzerOverlay();
        append(widgets.stage, o);
    }
    // One box for the host's own fields serves all three modes. It has no parent until setMode
    // puts it in the current overlay, and it moves along with each mode change.
    widgets.extraFields = new ZRBoxLayout(LayoutAxis::Y);
    widgets.extraFields->setSpacing(0);
    widgets.extraFields->setGravity(Gravity::LeftRight);
    widgets.extraFields->setCrossAxisAlign(CrossAxisAlign::Gravity);
}

void ZRAnalyzerView::setAudioSource(VisualizerAudioSource* s) {
    source = s;
    // The walk covers only what is under the stage. Layers that placeCards has moved to the root
    // are not on it, so the recorder gets its own call.
    wireVisualizers(widgets.stage, s);
    if (widgets.recorder != nullptr) widgets.recorder->setAudioSource(s);
}

// Ignores kAllModes and the mode already shown. With settings open, going from mode 0 to 2 hides
// overlay 0, moves the extra fields and reveals overlay 2, without animation.
void ZRAnalyzerView::setMode(Mode m) {
    if (m > kOscilloscope || m == current) return;
    const Mode old = current;
    // Set before the buttons are written: if setValue raises a Changed event, onChanged finds i
    // equal to current and neither calls back here nor counts a change.
    current = m;
    ZRWidget* analyzers[3] = {widgets.spectrum, widgets.spectrogram, widgets.scope};
    for (int i = 0; i < 3; ++i) {
        const Visibility v = i == m ? Visibility::Visible : Visibility::Gone;
        analyzers[i]->setVisibility(v);
        widgets.sections[i]->setVisibility(v);
        widgets.modeButtons[i]->setValue(i == m ? 1 : 0);
    }
    if (ZRWidget* parent = widgets.extraFields->getParent()) parent->removeChild(widgets.extraFields);
    if (old <= kOscilloscope) {
        overlays[old]->content = nullptr;
        overlays[old]->invalidateLayout(2);
        revealLayer(overlays[old], false, false);
    }
    append(overlays[m], widgets.extraFields);
    overlays[m]->content = widgets.extraFields;
    overlays[m]->invalidateLayout(2);
    syncLabelColumns();
    if (settingsOpen) {
        placeCards();
        revealLayer(overlays[m], true, false);
    }
    invalidateLayout(1);
}

void ZRAnalyzerView::setOverlayOpen(bool open) {
    if (open == settingsOpen) return;
    // Stored before the button is written, so a Changed event from setValue comes back with the
    // same state and returns at the first test.
    settingsOpen = open;
    widgets.settings->setValue(open ? 1 : 0);
    if (open && recorderOpen) closeRecorderPanel();
    if (open) placeCards();
    revealLayer(overlays[current], open, true);
}

void ZRAnalyzerView::closeSettingsPanel(bool animate) {
    // Cleared before the button is written; a Changed event would otherwise run
    // setOverlayOpen(false), which animates even when animate is false.
    settingsOpen = false;
    widgets.settings->setValue(0);
    revealLayer(overlays[current], false, animate);
}

// Leaves settingsOpen and the settings button as they are, so isOverlayOpen() does not reflect an
// overlay shown this way.
void ZRAnalyzerView::showOverlay(Mode m, bool show, bool animate) {
    if (m > kOscilloscope) return;
    if (show) placeCards();
    revealLayer(overlays[m], show, animate);
}

void ZRAnalyzerView::relayoutOverlay(Mode m) {
    if (m > kOscilloscope) return;
    overlays[m]->invalidateLayout(2);
    if (settingsOpen && current == m) widgets.stage->place();
}

// Makes the floating layer on first need, not in setCardsFloat, because it must hang under a root
// other than this view. Until there is one, the cards stay in the stage and are placed there.
void ZRAnalyzerView::placeCards() {
    ZRWidget* root = getParentRoot();
    if (cardsFloat && cards.get() == nullptr && root != nullptr && root != this) {
        auto* layer = new ZRAnalyzerCardLayer(this);
        cards = layer;
        // The layer adopts the view's style context where it differs from the root's, so that
        // moving the cards does not change their look.
        if (getStyleContext() != nullptr && getStyleContext() != root->getStyleContext())
            layer->styleRoot.adoptContext(*layer, getStyleContext());
        layer->stage = widgets.stage;
        widgets.stage->cardLayer = layer;
        for (ZRWidget* child = widgets.stage->getFirstChild(); child != nullptr;) {
            // Read before the move, because appending the child to the layer changes its sibling
            // links. Children that are not a ZRAnalyzerLayer stay in the stage.
            ZRWidget* next = child->getNextSibling();
            if (typedCast<ZRAnalyzerLayer>(child) != nullptr) {
                widgets.stage->removeChild(child);
                append(layer, child);
            }
            child = next;
        }
        append(root, layer);
    }
    widgets.stage->place();
}

void ZRAnalyzerView::setCardsFloat(bool on) {
    if (on == cardsFloat) return;
    cardsFloat = on;
    if (!on) releaseCardLayer();
    widgets.stage->place();
}

// Undoes placeCards. The children move out before the delete because overlays still points to
// them, and both pointers to the layer are cleared so that a later placeCards can make a new one.
void ZRAnalyzerView::releaseCardLayer() {
    ZRAnalyzerCardLayer* layer = cards.get();
    if (layer == nullptr) return;
    for (ZRWidget* child = layer->getFirstChild(); child != nullptr;) {
        ZRWidget* next = child->getNextSibling();
        if (typedCast<ZRAnalyzerLayer>(child) != nullptr) {
            layer->removeChild(child);
            append(widgets.stage, child);
        }
        child = next;
    }
    cards = nullptr;
    widgets.stage->cardLayer = nullptr;
    if (ZRWidget* parent = layer->getParent()) parent->removeChild(layer);
    delete layer;
}

void ZRAnalyzerView::setWindowChrome(bool on) {
    if (on == windowChrome) return;
    windowChrome = on;
    widgets.mover->setActsOnPlatformWindow(on);
    if (on) {
        widgets.inset = new ZRWidget();
        widgets.inset->addCSSClass(makeZRID("analyzer-window-inset"));
        widgets.inset->setIgnoreInput(true);
        widgets.inset->setVisibility(Visibility::Gone);
        widgets.bar->addChildRelative(widgets.inset, WidgetZRel::Before, widgets.bar->getFirstChild());
        widgets.windowButtons = new ZRWindowButtons();
        widgets.windowButtons->addCSSClass(makeZRID("analyzer-window-buttons"));
        append(widgets.right, widgets.windowButtons);
        holdToolbar(widgets.windowButtons);
    } else {
        delete widgets.inset;
        delete widgets.windowButtons;
        widgets.inset = nullptr;
        widgets.windowButtons = nullptr;
        // Forgets the last rectangle. If the platform reported the same one after chrome is turned
        // on again, the sync would return early and leave the new inset hidden.
        windowButtonsRect = {0, 0, 0, 0};
    }
    syncWindowButtonsInset();
}

// Called on each process pass, but works out a size only when the platform's rectangle has
// changed.
void ZRAnalyzerView::syncWindowButtonsInset() {
    if (!windowChrome || widgets.inset == nullptr) return;
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* viewport = mgr != nullptr ? mgr->getContainingViewport(this) : nullptr;
    const qk::RectT<int> r = viewport != nullptr ? mgr->platformGetWindowButtonsRect(viewport) : qk::RectT<int>();
    if (r == windowButtonsRect) return;
    windowButtonsRect = r;
    if (r.w < 1 || r.h < 1) {
        widgets.inset->setVisibility(Visibility::Gone);
        return;
    }
    const qk::RectT<int> b = widgets.bar->getRectInRoot();
    const qk::RectT<int> q = widgets.bar->getPaddingRect();
    // Leaves the same gap after the buttons as before them. With buttons 54 wide at x 20, the bar
    // at 0 and its padding rectangle starting at 8, the width is 54 + 40 - 0 - 8 = 86. The inset
    // then ends at 94, 20 past the buttons' right edge at 74.
    const int w = std::max(0, r.w + 2 * r.x - b.x - q.x);
    const int h = std::max(0, r.h + 2 * r.y - b.y - b.h + q.h);
    const qk::Vec2T<int> dip = dimConv().pxToDip(qk::Vec2T<int>{w, h});
    LayoutParams size;
    size.setWidth(dip.x);
    size.setHeight(dip.y);
    widgets.inset->setLayoutParams(size);
    widgets.inset->setVisibility(Visibility::Visible);
}

void ZRAnalyzerView::addOverlayField(const char* label, ZRWidget* w) {
    auto* chip = new ZRValueChip();
    chip->setLabel(label);
    chip->setValueWidget(w);
    chip->setGravity(Gravity::LeftRight);
    append(widgets.extraFields, chip);
    // Counts bytes, so label must not be null. The maximum goes into all three modes because the
    // field moves between their overlays: with longest labels of 5, 7 and 10, a label of 8 gives
    // 8, 8 and 10.
    const int n = int(std::strlen(label));
    for (int& longest : labelChars)
        longest = std::max(longest, n);
    syncLabelColumns();
    relayoutOverlay(current);
}

void ZRAnalyzerView::addToolbarWidget(ZRWidget* w) {
    widgets.right->addChildRelative(w, WidgetZRel::Before, widgets.settings);
    holdToolbar(w);
}

// Prepares a whole subtree for the bar: boxes ignore direct input, so a press between buttons can
// reach the mover behind them, and buttons and labels keep their width when space is short.
// Widgets added later need their own call.
void ZRAnalyzerView::holdToolbar(ZRWidget* w) {
    if (w == nullptr) return;
    if (typedCast<ZRBoxLayout>(w) != nullptr) w->setIgnoreDirectInput(true);
    if (auto* button = typedCast<ZRButton>(w)) button->setSqueezable(false);
    if (auto* label = typedCast<ZRLabel>(w)) label->setSqueezable(false);
    for (ZRWidget* child = w->getFirstChild(); child != nullptr; child = child->getNextSibling())
        holdToolbar(child);
}

void ZRAnalyzerView::syncLabelColumns() {
    for (int k = 0; k < analyzer::kControlCount; ++k) {
        const analyzer::Control& c = analyzer::control(k);
        if (!analyzer::isPanelRow(c)) continue;
        // A control can be the labelled chip itself or sit inside one as its value. If it is no
        // chip, or a chip with its own value widget or an empty label, the parent is tried
        // instead.
        ZRWidget* w = controls[k];
        auto* chip = typedCast<ZRValueChip>(w);
        if (chip == nullptr || chip->valueWidget() != nullptr || chip->label()[0] == 0)
            chip = w != nullptr ? typedCast<ZRValueChip>(w->getParent()) : nullptr;
        if (chip != nullptr) chip->setLabelMinChars(labelChars[c.mode]);
    }
    const int extra = current <= kOscilloscope ? labelChars[current] : 0;
    for (ZRWidget* child = widgets.extraFields->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (auto* chip = typedCast<ZRValueChip>(child)) chip->setLabelMinChars(extra);
}

// Climbs from target through its parents. At a popup it goes on from the popup's target, so a
// press in a menu opened from the settings overlay counts as inside that overlay. A null target or
// area gives false.
bool ZRAnalyzerView::isInside(ZRWidget* target, const ZRWidget* area) const {
    for (ZRWidget* w = target; w != nullptr;) {
        if (w == area) return true;
        if (auto* popup = typedCast<ZRPopupWindow>(w)) {
            w = popup->getTarget();
            continue;
        }
        w = w->getParent();
    }
    return false;
}

void ZRAnalyzerView::onWidgetInvokeEvent(ZRWidget*, const WidgetEvent& event, bool&) {
    if (event.type != EventType::MouseDown && event.type != EventType::TouchDown &&
        event.type != EventType::ContextMenu)
        return;
    // An open confirmation comes first: a press outside it answers no, and the settings overlay is
    // left as it is.
    if (confirmOpen) {
        if (!isInside(event.target, widgets.confirmCard)) answerConfirm(false);
        return;
    }
    // The settings button is exempt because it toggles on the press. Closing the panel here first
    // would set it to 0, and its own toggle would then open the panel again.
    if (settingsOpen && !isInside(event.target, overlays[current]) && !isInside(event.target, widgets.settings))
        closeSettingsPanel(true);
}

bool ZRAnalyzerView::onChanged(const WidgetEvent& event) {
    ZRWidget* target = event.target;
    for (int i = 0; i < 3; ++i) {
        if (target != widgets.modeButtons[i]) continue;
        if (target->getValue() != 0 && i != current) {
            setMode(Mode(i));
            ++changes;
        }
        return true;
    }
    if (target == widgets.settings) {
        setOverlayOpen(target->getValue() != 0);
        return true;
    }
    // The null test matters until the recorder exists, when an event without a target would
    // otherwise match.
    if (target != nullptr && target == widgets.recorder) {
        ++changes;
        return true;
    }
    const uint32_t id = event.targetId();
    // Control ids run on from kControlIdBase, so base + 5 is setting 5. The pointer test below
    // turns away another widget carrying the same id.
    if (id >= analyzer::kControlIdBase && id < analyzer::kControlIdBase + analyzer::kControlCount) {
        const Setting k = Setting(id - analyzer::kControlIdBase);
        if (target != controls[k]) return false;
        // A suppressed event is still consumed, so a value written by quietly() neither applies a
        // setting here nor travels further up.
        if (!suppress && analyzer::control(k).kind == analyzer::ControlKind::Look) {
            applyLook(Mode(analyzer::control(k).mode), indexOf(k));
        } else if (!suppress) {
            apply(k);
            ++changes;
        }
        return true;
    }
    return false;
}

bool ZRAnalyzerView::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Custom && event.value == int32_t(ZRRecorderPanel::kConfirmDeleteEvent)) {
        openConfirm();
        return true;
    }
    if (confirmOpen && onConfirmEvent(event)) return true;
    if (event.type == EventType::Changed && onChanged(event)) return true;
    if (event.type == EventType::Click && onClick(event.target)) return true;
    return ZRBoxLayout::onEvent(event);
}

void ZRAnalyzerView::onProcess(const ProcessProps& props) {
    ZRBoxLayout::onProcess(props);
    syncWindowButtonsInset();
    ZRRecorderPanel* panel = widgets.recorder;
    // The test of the pill keeps the indicator in step after recording and playback have ended,
    // until the pill is gone.
    if (panel != nullptr &&
        (recorderOpen || panel->isRecording() || panel->isPlaying() ||
         widgets.pill->getVisibility() != Visibility::Gone)) {
        syncRecordIndicator();
        invalidateLayout(1);
    }
    if (recorderOpen) {
        const PreferredSize p = widgets.recorderCard->getPreferredSize(SizeConstraints{30000, 30000});
        if (p.prefHeight != widgets.recorderCard->lastMeasuredHeight) widgets.stage->place();
    }
    followScope();
}

// Carries the scope's own view changes back to its chips. putValue swallows the Changed event, so
// the value is not applied to the scope again, and changes has to be raised by hand. Automatic
// gain is shown but not counted as a change.
void ZRAnalyzerView::followScope() {
    ZROscilloscope* scope = widgets.scope;
    if (scope->viewChangeCount != seenViewChanges) {
        seenViewChanges = scope->viewChangeCount;
        putValue(analyzer::ScopeTime, analyzer::timeChipValue(scope->viewWindowSeconds));
        ++changes;
    }
    if (current == kOscilloscope && scope->autoScale) {
        putValue(analyzer::ScopeScale, analyzer::scaleChipValue(scope->autoGain));
        invalidateLayout(1);
    }
}

void ZRAnalyzerView::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& rect) {
    // The default trace colour can come from CSS, with the text colour as fallback, so it is
    // worked out again when the cached colours change, before the base class paints.
    if (traceKey.refresh(*this, props)) {
        defaultTrace = cssVarColor(*this, "--zr-analyzer-trace", qk::Color(traceKey.text));
        applySpectrumStyle();
        syncTraceGradients();
    }
    ZRBoxLayout::onPaint(list, props, rect);
}

} // namespace zr
