// The analyzer view's settings reaching the analyzers: one row at a time,
// and the spectrum's drawing style from its look rows.
#include "zraudio/widgets/zr_analyzer_view.h"

#include "zr/controls/value/panel/zr_gradient_button.h"
#include "zraudio/widgets/zr_oscilloscope.h"
#include "zraudio/widgets/zr_spectrogram.h"
#include "zraudio/widgets/zr_spectrum_analyzer.h"

#include <algorithm>
#include <atomic>

namespace zr {

namespace {

namespace a = analyzer;

// Values for the spectrogram's resetCount. FFT length, tilt and sharpening changes use the larger
// one, while a new speed or the end of a freeze uses the smaller.
constexpr int kFullReset = 3, kFrameReset = 1;

qk::Gradient twoStops(qk::Color top, qk::Color bottom) {
    qk::Gradient g;
    g.addStop(0.0f, top, 0.5f);
    g.addStop(1.0f, bottom, 0.5f);
    return g;
}

// Adding 0.5 before the cut to an integer rounds to nearest: 255 at 0.22 gives 56.1 and so 56. The
// clamp keeps factors above 1 from wrapping the byte.
uint8_t scaledAlpha(uint8_t alpha, double factor) { return uint8_t(std::clamp(alpha * factor + 0.5, 0.0, 255.0)); }

} // namespace

void ZRAnalyzerView::applyValueLimits() {
    // MIN and MAX are always applied as a pair, since the distance kept between them depends on
    // both. The style follows because the ramp depth is stored as a fraction of the value range.
    const a::DbLimits limits = a::valueLimits(controlValue(a::SpecMin), controlValue(a::SpecMax));
    widgets.spectrum->setValueLimits({float(limits.lo), float(limits.hi)});
    widgets.spectrum->root.invalidatePlot();
    applySpectrumStyle();
}

// Pushes one setting to its analyzer, reading the value from the control itself, so the control
// must already hold the new value. Each row is read as a number, a rounded index or an on/off
// state with the limit at 0.5, whichever its case needs. Some cases also enable, disable or hide
// other rows that depend on this one.
void ZRAnalyzerView::apply(Setting k) {
    ZRSpectrumAnalyzer& spec = *widgets.spectrum;
    ZRSpectrogram& gram = *widgets.spectrogram;
    ZROscilloscope& scope = *widgets.scope;
    PlotLayerPhosphor& beam = scope.phosphor;
    PlotLayerPhosphor::Screen& screen = scope.phosphor.screen;
    const double v = controlValue(k);
    const int index = indexOf(k);
    const bool on = v >= 0.5;
    switch (k) {
    // Indices 0 to 6 give lengths from 256 to 16384; index 3 is 2048.
    case a::SpecFft: spec.processor.setFFTLength(256 << std::clamp(index, 0, 6)); break;
    case a::SpecTilt: spec.setTiltDbOct(v); break;
    case a::SpecFreeze: applyFreeze(kSpectrum, on); break;
    case a::SpecScale:
        spec.setLogScale(index != 0);
        // The tilt chip can only be used while the logarithmic scale is chosen.
        setChipEnabled(a::SpecTilt, index != 0);
        spec.root.invalidatePlot();
        break;
    case a::SpecSmooth: spec.root.setInterpolation(PlotInterpolation(std::clamp(index, 0, 2))); break;
    case a::SpecKeys: spec.setShowPiano(on); break;
    case a::SpecMin:
    case a::SpecMax: applyValueLimits(); break;
    case a::SpecFall: spec.setFalloff(v); break;
    case a::SpecPeaks: spec.setPeakHold(on); break;
    case a::SpecHold: spec.holdTime = std::max(v, 0.0); break;
    case a::SpecLabels: spec.setPeakLabels(on); break;
    case a::SpecRamp:
        // From here on the ramp belongs to the user: the style takes the button's gradient, and
        // syncSpectrumRamp no longer overwrites it. This is also why applyAll must not pass the
        // ramp row through here.
        rampCustom = true;
        applySpectrumStyle();
        break;
    // These rows have no setter of their own; the whole style is rebuilt from all of them
    // together.
    case a::SpecFill:
    case a::SpecLine:
    case a::SpecWidth:
    case a::SpecColor:
    case a::SpecRampBy:
    case a::SpecDepth:
    case a::SpecStretch:
    case a::SpecEven:
    case a::SpecPeak: applySpectrumStyle(); break;

    case a::GramFft:
        gram.processor.setFFTLength(256 << std::clamp(index, 0, 6));
        gram.resetCount = kFullReset;
        break;
    case a::GramFreeze: applyFreeze(kSpectrogram, on); break;
    case a::GramFloor:
        gram.displayMin = v;
        gram.invalidate();
        break;
    case a::GramRange:
        gram.displayRange = v;
        gram.invalidate();
        break;
    case a::GramTilt:
        gram.tiltPerOctave = v;
        gram.resetCount = kFullReset;
        break;
    case a::GramSpeed:
        gram.setScrollSeconds(a::spectrogramRowSeconds(v));
        gram.resetCount = kFrameReset;
        break;
    case a::GramMap: gram.setColormapIndex(index); break;
    case a::GramDir:
        gram.direction = index;
        gram.invalidate();
        break;
    case a::GramScale: gram.processor.setLogScale(index != 0); break;
    case a::GramStereo: gram.stereo = on; break;
    case a::GramSharp:
        // The flag is atomic and is stored before the reset is requested, so the reset does not
        // precede the new mode.
        gram.processor.reassign.store(on);
        gram.resetCount = kFullReset;
        break;
    case a::GramSmooth: gram.smooth = on; break;
    case a::GramKeys:
        gram.showKeyboard = on;
        gram.invalidate();
        break;

    case a::ScopeScale: scope.setVerticalScale(float(a::scopeGain(v))); break;
    case a::ScopeTime: scope.setViewWindowSeconds(a::scopeWindowSeconds(v)); break;
    case a::ScopeXy:
        beam.xyMode = on;
        // The time chip is disabled for as long as XY mode is on.
        setChipEnabled(a::ScopeTime, !on);
        break;
    case a::ScopeFreeze: applyFreeze(kOscilloscope, on); break;
    case a::ScopeFit:
        scope.setAutoScale(on);
        setChipEnabled(a::ScopeScale, !on);
        // Leaving automatic fit applies the scale chip again, so the gain in force is the one the
        // chip shows.
        if (!on) apply(a::ScopeScale);
        invalidateLayout(1);
        break;
    case a::ScopeSync: {
        constexpr ZROscilloscope::SyncKind kinds[3] = {ZROscilloscope::SyncKind::Free, ZROscilloscope::SyncKind::RisingZero,
                                                       ZROscilloscope::SyncKind::Correlation};
        // The index is clamped because it picks from an array of three.
        scope.setSyncKind(kinds[std::clamp(index, 0, 2)]);
        break;
    }
    // Indices 0 to 4 give 1024 to 16384. buildControls does the inverse when it sets this chip's
    // first value.
    case a::ScopeCorr: scope.processor.setCorrelationFFTSize(1024 << std::clamp(index, 0, 4)); break;
    case a::ScopeChan:
        beam.channelMode = index;
        // The second trace gradient is offered only in channel modes 3 and 4. The button's parent
        // is its labelled row, so label and button vanish together, and the overlay needs a new
        // layout because Gone rows leave its grid.
        controls[a::ScopeTrace2]->getParent()->setVisibility(index == 3 || index == 4 ? Visibility::Visible
                                                                                      : Visibility::Gone);
        relayoutOverlay(kOscilloscope);
        break;
    case a::ScopeTrace: beam.setTraceGradient(0, gradientOf(k)); break;
    case a::ScopeTrace2: beam.setTraceGradient(1, gradientOf(k)); break;
    case a::ScopeBeam: beam.beamWidth = float(v); break;
    case a::ScopeGain: beam.intensity = float(v); break;
    case a::ScopeAutoGain: beam.autoNormalize = on; break;
    case a::ScopePersist: beam.persistence = float(a::persistenceSeconds(v)); break;
    case a::ScopeTrail: beam.persistBlur = float(v); break;
    case a::ScopeGamma: beam.gamma = float(v); break;
    case a::ScopeBloom: beam.bloomEnabled = on; break;
    case a::ScopeGlow: beam.bloom = float(v); break;
    case a::ScopeRadius: beam.bloomSize = float(v); break;
    case a::ScopeFace: screen.face = controlColour(k); break;
    case a::ScopeBlend: screen.ink = index != 0; break;
    case a::ScopeLift: screen.faceLight = float(v); break;
    case a::ScopeVignette: screen.vignette = float(v); break;
    case a::ScopeScan: screen.scanlines = float(v); break;
    case a::ScopeGrain: screen.grain = float(v); break;
    case a::ScopeGlass: screen.glass = float(v); break;
    case a::ScopeBend: screen.bend = float(v); break;
    case a::ScopeDust: screen.dust = float(v); break;
    case a::ScopeGrid:
        // The graticule is part of the oscilloscope's drawing, so a new colour needs a repaint
        // request here.
        scope.graticule.setIllumination(controlColour(k));
        scope.invalidate();
        break;
    // The two look rows end up here, as they have no value of their own to push.
    default: break;
    }
}

// For all modes this applies each row except gradients and looks; for a single mode it is limited
// to that mode's rows marked as part of a look. Gradients are skipped because applying the
// spectrum's ramp would mark it as custom.
void ZRAnalyzerView::applyAll(Mode m) {
    for (Setting k = 0; k < a::kControlCount; ++k) {
        const a::Control& c = a::control(k);
        if (c.kind == a::ControlKind::Gradient || c.kind == a::ControlKind::Look) continue;
        if (m != kAllModes && (c.mode != m || !c.look)) continue;
        apply(k);
    }
    // Runs once more after the rows, so the style is built from the final value of every spectrum
    // setting rather than a mix of old and new ones.
    if (m == kAllModes || m == kSpectrum) applySpectrumStyle();
}

// Rebuilds the drawing parameters of the trace and of the peak line from the controls. It depends
// on the plot's current value limits, so those must be set first.
void ZRAnalyzerView::applySpectrumStyle() {
    ZRWaveformPlotRoot& root = widgets.spectrum->root;
    qk::Color c = controlColour(a::SpecColor);
    // A fully clear COLOR stands for the default trace colour. The alpha is read after this swap,
    // so the fill and the peaks derive from the colour really used.
    if (c.a() == 0) c = defaultTrace;
    const uint8_t alpha = c.a();
    const double width = controlValue(a::SpecWidth);
    // Kept at 1 or more because the ramp depth is divided by it: a depth of 30 over limits of -90
    // to 0 becomes one third.
    const float range = std::max(root.valueLimits.max - root.valueLimits.min, 1.0f);

    WavePlotParams& trace = root.waveParams[0];
    trace.useSkinColors = false;
    trace.lineColorTop = c;
    trace.lineColorBottom = qk::Color(0x00FFFFFFu);
    trace.lineWidth = float(width);
    trace.drawFill = isOn(a::SpecFill);
    trace.drawLines = isOn(a::SpecLine);
    trace.fillColorTop = withAlpha(c, scaledAlpha(alpha, 0.22));
    trace.fillColorBottom = withAlpha(c, 0);
    trace.useGradient = true;
    // Without a custom ramp the gradient runs from the fill colour, at 22% of the trace's alpha,
    // down to the same colour fully clear.
    trace.gradient = rampCustom ? gradientOf(a::SpecRamp) : twoStops(trace.fillColorTop, trace.fillColorBottom);
    trace.rampFollow = indexOf(a::SpecRampBy) == 0 ? 1.0f : 0.0f;
    trace.rampDepth = float(controlValue(a::SpecDepth) / range);
    trace.rampStretch = float(controlValue(a::SpecStretch));
    trace.rampEven = float(controlValue(a::SpecEven));

    WavePlotParams& peaks = root.waveParams[1];
    const qk::Color peak = controlColour(a::SpecPeak);
    peaks.useSkinColors = false;
    peaks.drawLines = true;
    peaks.drawFill = false;
    // A clear PEAK colour falls back to the trace colour at 60% of its alpha, so 255 becomes 153.
    peaks.lineColorTop = peak.a() != 0 ? peak : withAlpha(c, scaledAlpha(alpha, 0.6));
    peaks.lineColorBottom = qk::Color(0x00FFFFFFu);
    // The peak line is a quarter thinner than the trace but not below 1: a width of 2 gives 1.5,
    // and a width of 1 stays at 1.
    peaks.lineWidth = float(std::max(0.75 * width, 1.0));

    // Must follow the fill colours set above, since the ramp button is filled from them.
    syncSpectrumRamp();
    widgets.spectrum->invalidate();
}

// Shows the derived ramp on its button, without counting as an edit by the user. A custom ramp is
// left alone.
void ZRAnalyzerView::syncSpectrumRamp() {
    if (rampCustom) return;
    const WavePlotParams& trace = widgets.spectrum->root.waveParams[0];
    putGradient(a::SpecRamp, twoStops(trace.fillColorTop, trace.fillColorBottom));
}

// Works against the usual direction: the gradients the phosphor layer shows are copied back to the
// buttons.
void ZRAnalyzerView::syncTraceGradients() {
    putGradient(a::ScopeTrace, widgets.scope->phosphor.shownTraceGradient(0));
    putGradient(a::ScopeTrace2, widgets.scope->phosphor.shownTraceGradient(1));
}

void ZRAnalyzerView::applyFreeze(Mode m, bool on) {
    switch (m) {
    case kSpectrum: widgets.spectrum->processor.setFreeze(on); break;
    case kSpectrogram: {
        ZRSpectrogram& gram = *widgets.spectrogram;
        gram.processor.setFreeze(on);
        gram.displayFreeze = on;
        // Only unfreezing asks for a reset; the frozen picture is kept when the freeze begins.
        if (!on) gram.resetCount = kFrameReset;
        break;
    }
    case kOscilloscope: {
        ZROscilloscope& scope = *widgets.scope;
        // Read before the store, so that applying the same state again, as applyAll may do, does
        // not move the scroll position.
        const bool was = scope.processor.frozen.load(std::memory_order_acquire);
        scope.processor.frozen.store(on, std::memory_order_release);
        scope.updateGraticule();
        scope.phosphor.frozen = on;
        // Scrolling needs a frozen trace and a time axis, which XY mode does not have.
        scope.setScrollXEnabled(on && !scope.phosphor.xyMode);
        if (was != on) {
            if (on)
                scope.reconcileScrollOnFreeze();
            else
                scope.restoreLiveScroll();
        }
        break;
    }
    default: break;
    }
}

} // namespace zr
