/*
 * Turns audio into the plotted spectrum once per frame and holds the numeric helpers for peaks and
 * their labels. Each frame onProcess polls the feed, whose callbacks pass audio to the processor;
 * updatePlot then takes a finished spectrum, applies fall-off, then peak hold, and hands the
 * curves to the plot. The time in elapsed gathers over frames until a spectrum arrives, so
 * fall-off and hold follow real time and not the frame count.
 */
#include "zraudio/widgets/zr_spectrum_analyzer.h"
#include "qk/string/format.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/zr_system.h"
#include "zraudio/dsp/fft/note_name.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zr {

namespace {

// Bin spacing is the sample rate over this length: 48000 / 8192 is about 5.9 Hz.
constexpr int kDefaultFFTLength = 8192;
// Octave number of middle C on the root's log axis: the tilt's pivot.
constexpr double kTiltPivotOctave = 5.0;

} // namespace

ZRSpectrumAnalyzer::ZRSpectrumAnalyzer() {
    setFontSpec(FontManager::instance().getDefaultMonospaceFontSpec());
    root.setValueLimits({-120.0f, 6.0f});
    root.setLogScale(true);
    root.setInterpolation(PlotInterpolation::Cubic);
    root.setMaxTestSamples(5);
    root.setFreqLimits(freqLimits);
    root.setIndexRage(root.indexRange);
    root.plotStyle = 0;
    // The layers stay attached for the widget's whole life; showing the piano or the labels only
    // switches their active flag.
    root.addPlotLayer(&grid);
    root.addPlotLayer(&piano);
    piano.setActive(false);
    root.addPlotLayer(&peakLabels);
    peakLabels.setActive(false);
    ruler.removeCSSClass(ZRRuler::kOwnClass);
    ruler.ticksAtBottom = false;
    if (ruler.type != RulerType::Frequency) {
        ruler.type = RulerType::Frequency;
        ruler.invalidate();
    }
    ruler.setLogScale(root.logScale);
    rulerPosition = RulerPosition::Overlay;
    processor.setFFTLength(kDefaultFFTLength);
    setPaintOverflowFadeout(false);
    setClipAlways(true);
    updateRuler();
    updateTiltCallback();
}

// The layers are members of this class and are destroyed before the base, so the plot has to let
// go of their addresses here.
ZRSpectrumAnalyzer::~ZRSpectrumAnalyzer() {
    root.removePlotLayer(&peakLabels);
    root.removePlotLayer(&piano);
    root.removePlotLayer(&grid);
    processor.removeFromManager();
    feed.setSource(nullptr);
}

void ZRSpectrumAnalyzer::setShowPiano(bool on) {
    piano.setActive(on);
}

void ZRSpectrumAnalyzer::setPeakLabels(bool on) {
    peakLabels.setActive(on);
}

void ZRSpectrumAnalyzer::setMaxPeakLabels(int n) {
    peakLabels.maxLabels = std::max(n, 0);
    root.invalidate();
}

void ZRSpectrumAnalyzer::setFalloff(double dbPerSecond) {
    falloff = std::max(dbPerSecond, 0.0);
    // Without the old state, a later fall-off starts from the live values and not from a stale
    // curve.
    if (falloff == 0.0) fallState.clear();
}

void ZRSpectrumAnalyzer::setPeakHold(bool on) {
    if (on == peakHold) return;
    peakHold = on;
    // An empty state no longer matches the bin count, which makes holdPeaks start over on its next
    // call.
    holdState.clear();
    holdTimer = 0.0f;
    root.setOverlayChannels(on);
}

void ZRSpectrumAnalyzer::setFreqLimits(const qk::RangeT<double>& limits) {
    // Only stored here; updatePlot passes the limits on with the next spectrum.
    if (limits.min != freqLimits.min || limits.max != freqLimits.max) freqLimits = limits;
}

void ZRSpectrumAnalyzer::setTiltDbOct(double dbPerOctave) {
    if (dbPerOctave == tilt) return;
    tilt = dbPerOctave;
    root.invalidatePlot();
}

void ZRSpectrumAnalyzer::updateTiltCallback() {
    // The callback reads tilt and logScale on each call, so it is installed once and a new tilt
    // needs only a plot refresh. With a tilt of 3, octave 7 gains (7 - 5) * 3 = 6 dB and octave 4
    // loses 3 dB.
    root.valueTransform = [this](double octave, float value) {
        if (!root.logScale) return value;
        return float(value + (octave - kTiltPivotOctave) * tilt);
    };
}

void ZRSpectrumAnalyzer::onFeedRestart(double sampleRate) {
    processor.onAudioStart(int(sampleRate > 0.0 ? sampleRate : 44100.0), 2);
}

void ZRSpectrumAnalyzer::onFeedChunk(BufferView<float const> const& chunk) {
    processor.onAudioData(chunk, 0.0, 0);
}

void ZRSpectrumAnalyzer::onProcess(const ProcessProps& props) {
    elapsed += ZRSystem::getRenderDeltaTime();
    feed.poll(*this);
    // The keyboard strip lies below the value rectangle.
    root.setValueInsetBottom(piano.isActive() && root.logScale ? PianoKeyboardLayer::kStripUnits : 0);
    updatePlot();
    ZRWaveformPlot::onProcess(props);
    if (hasAudio()) {
        invalidate();
        invalidateLayout(1);
    }
}

void ZRSpectrumAnalyzer::updatePlot() {
    if (processor.freeze.load()) {
        // Time spent frozen must not count, or the curve would fall by all of it in one step on
        // resuming.
        elapsed = 0.0;
        return;
    }
    const FFTResult* spectrum = processor.results.swapDisplayBuffer();
    // With no new spectrum the curves stay, and elapsed keeps growing for the next one.
    if (spectrum == nullptr) return;
    if (spectrum->fftSize <= 0 || spectrum->sampleRate <= 0.0) {
        setWaveFormFreq(BufferView<float const>(), true, {20.0, 22050.0}, {20.0, 22050.0});
        return;
    }
    const size_t bins = spectrum->magnitudes.size();
    const float* live = spectrum->magnitudes.data();
    if (falloff > 0.0) {
        // A fall-off of 20 dB per second over 0.05 s allows a drop of 1 dB.
        fallSpectrum(fallState, live, bins, float(falloff * elapsed));
        live = fallState.data();
    }
    BufferView<float const> view;
    view.channels[0] = live;
    view.numChannels = 1;
    view.numFrames = uint32_t(bins);
    view.hasData = true;
    if (peakHold) {
        // The hold takes the curve after fall-off as its input and becomes channel 1 beside the
        // live channel 0.
        holdPeaks(holdState, holdTimer, live, bins, float(elapsed), float(holdTime));
        view.channels[1] = holdState.data();
        view.numChannels = 2;
    }
    elapsed = 0.0;
    const double rate = spectrum->sampleRate;
    // The grid's rate doubles as the memory of the last one, so compare it before overwriting it.
    const bool reset = rate != grid.sampleRate;
    grid.sampleRate = rate;
    peakLabels.sampleRate = rate;
    setWaveFormFreq(view, reset, {0.0, rate / 2.0}, freqLimits);
}

void ZRSpectrumAnalyzer::fallSpectrum(std::vector<float>& state, const float* values, size_t count, float fallDb) {
    if (state.size() != count) {
        state.assign(values, values + count);
        return;
    }
    // With fallDb 1, a state of -20 becomes -21 over a live -30, but -18 over a live -18.
    for (size_t i = 0; i < count; ++i) state[i] = std::max(state[i] - fallDb, values[i]);
}

void ZRSpectrumAnalyzer::holdPeaks(std::vector<float>& state, float& timer, const float* values, size_t count,
                                   float dt, float holdTime) {
    timer += dt;
    // All bins restart together, when the time is up or the bin count changes.
    if (state.size() != count || timer >= holdTime) {
        state.assign(values, values + count);
        timer = 0.0f;
        return;
    }
    for (size_t i = 0; i < count; ++i) state[i] = std::max(state[i], values[i]);
}

int ZRSpectrumAnalyzer::findPeaks(const qk::RangeT<float>* columns, int count, float minLevel, float minProminence,
                                  int maxPeaks, int* out) {
    if (count < 3 || maxPeaks <= 0) return 0;
    int found = 0;
    for (int i = 1; i <= count - 2; ++i) {
        const float v = columns[i].max;
        // A peak starts where the level rises strictly, so a plateau is found once, at its first
        // column. The negated test also rejects NaN.
        if (!(v > minLevel) || !(columns[i - 1].max < v)) continue;
        int last = i;
        while (last + 1 < count && columns[last + 1].max == v) ++last;
        // A plateau that runs into the last column or climbs further is no peak.
        if (last + 1 >= count || columns[last + 1].max > v) continue;
        float leftMin = v, rightMin = v;
        for (int k = i - 1; k >= 0 && columns[k].max <= v; --k) leftMin = std::min(leftMin, columns[k].max);
        for (int k = last + 1; k < count && columns[k].max <= v; ++k) rightMin = std::min(rightMin, columns[k].max);
        // Prominence is the height above the higher of the two valleys, each searched until a
        // louder column. In -60, -40, -50, -20, -70 the -40 has valleys -60 and -50, so its
        // prominence is 10.
        if (v - std::max(leftMin, rightMin) < minProminence) continue;
        const int peak = (i + last) / 2;
        // Insertion keeps out sorted, with equal peaks in column order. Once maxPeaks are held, a
        // louder one pushes out the quietest; out needs room for maxPeaks entries.
        int at = found;
        while (at > 0 && columns[out[at - 1]].max < v) --at;
        if (at >= maxPeaks) continue;
        found = std::min(found + 1, maxPeaks);
        for (int k = found - 1; k > at; --k) out[k] = out[k - 1];
        out[at] = peak;
    }
    return found;
}

double ZRSpectrumAnalyzer::refinePeakFreq(const float* y, int count, int lo, int hi, double sampleRate) {
    // An empty or out-of-bounds range gives 0 Hz, which formatPeakLabel shows with the note "-".
    if (!(lo <= hi && hi < count && count >= 2 && lo >= 0)) return 0.0;
    int k = lo;
    for (int i = lo + 1; i <= hi; ++i)
        if (y[i] > y[k]) k = i;
    double d = 0.0;
    if (k > 0 && k < count - 1) {
        // The vertex of a parabola through the peak and its neighbours gives the offset in bins.
        // For -30, -20, -26, c is -16 and d is 0.5 * -4 / -16 = 0.125, towards the louder
        // neighbour. The outermost bins lack a neighbour and stay unrefined.
        const double c = double(y[k - 1]) - 2.0 * y[k] + y[k + 1];
        if (c < 0.0) d = std::clamp(0.5 * (double(y[k - 1]) - y[k + 1]) / c, -0.5, 0.5);
    }
    // Bins run from 0 Hz to half the rate, both included, hence count - 1.
    return sampleRate * 0.5 * (k + d) / (count - 1);
}

void ZRSpectrumAnalyzer::formatPeakLabel(double freq, char* freqOut, size_t freqSize, char* noteOut,
                                         size_t noteSize) {
    qk::snPrintf(freqOut, freqSize, "%.0f Hz", freq);
    if (!(freq > 0.0)) {
        std::snprintf(noteOut, noteSize, "-");
        return;
    }
    // MIDI note 69 is A at 440 Hz with 12 notes per octave; 261.63 Hz rounds to 60.
    dsp::printMidiNote({noteSize, nullptr, noteOut}, float(std::round(12.0 * std::log2(freq / 440.0) + 69.0)));
}

} // namespace zr
