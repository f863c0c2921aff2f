/*
 * Computes a filter's magnitude and phase on a logarithmic frequency axis and paints them over a
 * grid, with an optional spectrum and a second curve for a modulated cutoff. The setters do the
 * costly work: they fill cached arrays, and onPaint only draws from those. Each cache has a valid
 * flag that tells painting, and the other setters, whether it may be used. The setters also ignore
 * changes too small to matter, so they can be called often.
 */
#include "zraudio/widgets/zr_filter_response.h"

#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/plot_waveform.h"
#include "zraudio/widgets/filter_transfer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {

constexpr StrokeFlags kGridStroke = 25;
constexpr FillFlags kConcaveAA = 5;

float clampDb(float db) { return std::max(std::min(db, ZRFilterResponse::kMaxDb), ZRFilterResponse::kMinDb); }

} // namespace

ZRFilterResponse::ZRFilterResponse() {
    setIsFocusable(false);
    setIgnoreDirectInput(true);
}

// Equal steps are equal ratios: point 0 is 20 Hz, 85 is 200 Hz and 255 is 20000 Hz.
float ZRFilterResponse::pointFrequency(int i) { return float(20.0 * std::pow(1000.0, i / 255.0)); }

float ZRFilterResponse::magnitudeDb(int type, float freq, float cut, float res, float par) {
    const double h = std::abs(filterTransfer(type, freq, cut, res, par));
    // The floor keeps a zero response out of the logarithm and limits the result to -120 dB.
    return float(20 * std::log10(std::max(h, 0.000001)));
}

// Wrapped to -180 to 180 degrees, which is why paintPhase has to break its line. Types without a
// phase give 0.
float ZRFilterResponse::phaseDegrees(int type, float freq, float cut, float res, float par) {
    if (!filterHasPhase(type)) return 0;
    const std::complex<double> h = filterTransfer(type, freq, cut, res, par);
    return float(std::atan2(h.imag(), h.real()) * 180 / std::numbers::pi);
}

bool ZRFilterResponse::hasPhaseResponse(int type) { return filterHasPhase(type); }

float ZRFilterResponse::mixedDb(float db, float m) {
    if (m >= 0.999f) return db;
    const double blend = m * std::pow(10.0, db / 20.0) + (1.0 - m);
    return float(20 * std::log10(std::max(blend, 0.000001)));
}

// The cutoff is a parameter so that the base and the modulated curve share this code; type,
// resonance, param and mix come from the members, which must be set first.
void ZRFilterResponse::regenInto(float cut, float* out) const {
    for (int i = 0; i < kPoints; ++i)
        out[i] = clampDb(mixedDb(magnitudeDb(filterType, pointFrequency(i), cut, resonance, param), mix));
}

void ZRFilterResponse::regenPhase() {
    phaseValid = hasPhaseResponse(filterType);
    if (!phaseValid) return;
    for (int i = 0; i < kPoints; ++i) phases[i] = phaseDegrees(filterType, pointFrequency(i), cutoff, resonance, param);
}

void ZRFilterResponse::setResponse(float cut, float res, int type, float par) {
    if (type < 0 || type >= kTypes) return;
    // Compared with the values last used, not last passed, so a slow drift still triggers an
    // update once it adds up.
    if (responseValid && type == filterType && std::fabs(cut - cutoff) < 0.5f && std::fabs(res - resonance) < 0.0001f &&
        std::fabs(par - param) < 0.0001f)
        return;
    cutoff = cut;
    resonance = res;
    filterType = type;
    param = par;
    regenInto(cutoff, magnitudes);
    regenPhase();
    responseValid = true;
    // The modulated curve depends on the same type, resonance and param, so it would be stale
    // without this.
    if (modValid) regenInto(modCutoff, modMagnitudes);
    invalidate();
}

void ZRFilterResponse::setMix(float m) {
    m = std::clamp(m, 0.0f, 1.0f);
    // Before the first response there is no curve to rebuild; setResponse will pick up the stored
    // mix.
    if (!responseValid) {
        mix = m;
        return;
    }
    if (std::fabs(m - mix) < 0.0001f) return;
    mix = m;
    regenInto(cutoff, magnitudes);
    if (modValid) regenInto(modCutoff, modMagnitudes);
    invalidate();
}

// Shows the second curve only when it is more than 2% from the base cutoff, and rebuilds it only
// for moves over 1%. With a cutoff of 1000, 1015 hides it, 1030 shows it, 1035 is then skipped and
// 1045 rebuilds it. Zero or a negative value hides it too.
void ZRFilterResponse::setModCutoff(float value) {
    if (value > 0 && cutoff > 0 && std::fabs(value - cutoff) > 0.02f * cutoff) {
        if (modValid && std::fabs(value - modCutoff) <= 0.01f * value) return;
        modCutoff = value;
        regenInto(modCutoff, modMagnitudes);
        modValid = true;
        invalidate();
        return;
    }
    if (modValid) invalidate();
    modValid = false;
    modCutoff = -1;
}

// Resamples evenly spaced dB bins, from 0 to maxFreq, to the logarithmic axis, taking the peak in
// each band so that narrow tones survive. With 1025 bins up to 24000 Hz a bin is 23.4 Hz wide:
// band 0 reads only bin 0, while band 255 covers bins 830 to 853.
void ZRFilterResponse::setSpectrum(const float* values, int count, float maxFreq) {
    if (maxFreq <= 0 || count < 2 || values == nullptr || displayMode == 0) return;
    const double width = double(maxFreq) / (count - 1);
    for (int i = 0; i < kPoints; ++i) {
        const double low = 20 * std::pow(1000.0, i / 256.0), high = 20 * std::pow(1000.0, (i + 1) / 256.0);
        const int first = std::clamp(int(low / width), 0, count - 1);
        // Clamped from first upward, so a band narrower than a bin still reads one value.
        const int last = std::clamp(int(high / width), first, count - 1);
        float peak = kMinDb;
        for (int b = first; b <= last; ++b) peak = std::max(peak, values[b]);
        spectrum[i] = clampDb(peak);
    }
    spectrumValid = true;
}

// ---- Painting ----

void ZRFilterResponse::paintGrid(DrawList* list, const qk::RectT<int>& plot) const {
    const float x = float(plot.x), y = float(plot.y), w = float(plot.w), h = float(plot.h);
    list->beginPath();
    // The places of 100, 1000 and 10000 Hz on the axis, as log(f / 20) / log(1000).
    for (double at : {0.2329900014453396, 0.5663233347786729, 0.8996566681120063}) {
        list->moveTo(x + float(at) * w, y);
        list->lineTo(x + float(at) * w, y + h);
    }
    list->moveTo(x, y + 0.3f * h);
    list->lineTo(x + w, y + 0.3f * h);
    list->strokePath(gridColor, 1, kGridStroke);
}

void ZRFilterResponse::paintSpectrum(DrawList* list, const qk::RectT<int>& plot) const {
    const float x = float(plot.x), y = float(plot.y), w = float(plot.w), h = float(plot.h);
    list->beginPath();
    list->moveTo(x, y + h);
    // 60 dB span the plot's height, with kMaxDb at the top.
    for (int i = 0; i < kPoints; ++i) list->lineTo(x + float(i) * w / 255, y + (kMaxDb - spectrum[i]) / 60 * h);
    list->lineTo(x + w, y + h);
    list->closePath();
    list->fillPath(spectrumColor, kConcaveAA);
}

void ZRFilterResponse::paintPhase(DrawList* list, const qk::RectT<int>& plot, float width) const {
    const float x = float(plot.x), w = float(plot.w), h = float(plot.h), mid = float(plot.y) + h / 2;
    list->beginPath();
    list->moveTo(x, mid);
    list->lineTo(x + w, mid);
    list->strokePath(gridColor, 1, kGridStroke);
    list->beginPath();
    for (int i = 0; i < kPoints; ++i) {
        // Zero degrees lies on the middle line, 180 at the top and -180 at the bottom. A step from
        // 179 to -179 is a jump of 358, so it counts as a wrap.
        const float px = x + float(i) * w / 255, py = mid - phases[i] / 180 * h / 2;
        // A wrap of the phase ends one stroke and starts the next.
        if (i == 0 || std::fabs(phases[i] - phases[i - 1]) > 180) {
            if (i > 0) {
                list->strokePath(curveColor, width, kGridStroke);
                list->beginPath();
            }
            list->moveTo(px, py);
        } else {
            list->lineTo(px, py);
        }
    }
    list->strokePath(curveColor, width, kGridStroke);
}

void ZRFilterResponse::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> pad = getPaddingRect();
    // With 5 pixels taken off each side, 13 leaves a plot of at least 3 by 3.
    if (!responseValid || pad.w < 13 || pad.h < 13) return;
    const qk::RectT<int> plot{pad.x + 5, pad.y + 5, pad.w - 10, pad.h - 10};
    const float width = dimConv().scaleFloat(lineWidth);
    paintGrid(list, plot);
    if (spectrumValid && displayMode != 0) paintSpectrum(list, plot);
    // The phase view replaces the magnitude curves; a type without a phase falls through to them.
    if (displayMode == 2 && phaseValid) {
        paintPhase(list, plot, width);
        return;
    }
    const qk::RangeT<float> range{kMinDb, kMaxDb};
    // Drawn first and thinner, so the main curve stays on top.
    if (modValid) plotWaveformStroke(list, plot, range, modMagnitudes, kPoints, modCurveColor, 0.8f * width);
    plotWaveformStroke(list, plot, range, magnitudes, kPoints, curveColor, width);
    if (filterType >= 44 && cutoff > 0) {
        // The inverse of pointFrequency's mapping: a cutoff of 200 lands a third of the way
        // across. Outside 20 to 20000 Hz the marker is left out.
        const float mx = float(plot.x) + std::log(cutoff / 20) / std::log(1000.0f) * float(plot.w);
        if (mx >= float(plot.x) && mx <= float(plot.x + plot.w)) {
            list->beginPath();
            list->moveTo(mx, float(plot.y));
            list->lineTo(mx, float(plot.y + plot.h));
            list->strokePath(curveColor, width, kGridStroke);
        }
    }
}

} // namespace zr
