/*
 * Keeps the plot's index-axis state and decides when its cached display values must be remade.
 * Setters store a value, then mark the cache dirty, ask for a repaint, or both; a change of width
 * also marks it dirty. Two ranges describe the view: the limits span the whole axis and the
 * visible range is the part on screen, so zooming and scrolling touch only the latter. Both are in
 * the current axis unit (frames, Hz or octaves), so switching the unit resets the visible range.
 */
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include "zr/styling/css/style_context.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zoom_info.h"
#include "zraudio/widgets/widget_color_cache.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// 20 Hz and 22050 Hz as octave numbers: what the log scale shows of samples.
const qk::RangeT<double> kAudibleOctaves(1.2905683813627027, 11.397131321807585);
constexpr qk::RangeT<double> kAudibleHz(20.0, 22050.0);

} // namespace

// Yields 0 for a detached layer as well as for a root without a style context.
int64_t PlotLayer::rootStyleGeneration() const {
    const css::StyleContext* styles = root != nullptr ? root->getStyleContext() : nullptr;
    return styles != nullptr ? int64_t(styles->getVariableGeneration()) : 0;
}

// A captured widget takes precedence over the hovered one, so a drag that leaves the plot still
// counts as being over it. The position is converted to the root's own coordinates, and mouse is
// left untouched when the result is false.
bool PlotLayer::mouseOverRoot(qk::Vec2T<int>& mouse) const {
    const ZRWidget* active = ZRWidget::getCapturedWidget();
    if (active == nullptr) active = ZRWidget::getHoveredWidget();
    if (root == nullptr || active == nullptr || (active != root && !root->isAncestorOf(active))) return false;
    mouse = root->convertFromRoot(ZRWidget::getMouseMoveRootPos());
    return true;
}

// Asks only for a repaint; the active state does not make the root's display values stale.
void PlotLayer::setActive(bool on) {
    if (on == active) return;
    active = on;
    if (root != nullptr) root->invalidate();
}

ZRWaveformPlotRoot::ZRWaveformPlotRoot() {
    setCSSClassString(qk::ImmutableString("waveform-plot"));
}

// Deletes the layers still in the list. One taken out with removePlotLayer is the caller's to
// delete.
ZRWaveformPlotRoot::~ZRWaveformPlotRoot() {
    for (PlotLayer* layer : layers) delete layer;
}

// Assigning an equal value costs nothing: neither a rebuild nor a repaint is requested.
template <typename T> void ZRWaveformPlotRoot::setChanged(T& field, T value) {
    if (field == value) return;
    field = value;
    invalidatePlot();
}

void ZRWaveformPlotRoot::invalidatePlot() {
    dirty = true;
    invalidate();
}

double ZRWaveformPlotRoot::pixels(double units) const {
    return double(dimConv().scaleFloat(float(units)));
}

// The layer must come from new and must not already be in a list, because the destructor deletes
// each entry.
void ZRWaveformPlotRoot::addPlotLayer(PlotLayer* layer) {
    layer->root = this;
    layers.push_back(layer);
}

// Hands ownership back to the caller. Clearing the back pointer matters because the layer may
// outlive this root; a layer that is not in the list is ignored.
void ZRWaveformPlotRoot::removePlotLayer(PlotLayer* layer) {
    const auto found = std::find(layers.begin(), layers.end(), layer);
    if (found == layers.end()) return;
    layers.erase(found);
    layer->root = nullptr;
}

void ZRWaveformPlotRoot::invokePlotLayersSkinChanged() {
    for (PlotLayer* layer : layers) layer->skinChanged();
}

void ZRWaveformPlotRoot::setSplitChannels(bool on) {
    setChanged(splitChannels, on);
}
void ZRWaveformPlotRoot::setOverlayChannels(bool on) {
    setChanged(overlayChannels, on);
}
void ZRWaveformPlotRoot::setPlotFillMode(PlotFillMode mode) {
    setChanged(fillMode, mode);
}
void ZRWaveformPlotRoot::setInterpolation(PlotInterpolation mode) {
    setChanged(interpolation, mode);
}
void ZRWaveformPlotRoot::setFrameShift(int frames) {
    setChanged(frameShift, frames);
}
void ZRWaveformPlotRoot::setMaxTestSamples(int samples) {
    setChanged(maxTestSamples, samples);
}
void ZRWaveformPlotRoot::setIndexRage(const qk::RangeT<double>& range) {
    setChanged(indexRange, range);
}

// Repaints without marking the display values dirty. Negative insets count as 0.
void ZRWaveformPlotRoot::setValueInsetBottom(int units) {
    units = std::max(units, 0);
    if (units == valueInsetBottom) return;
    valueInsetBottom = units;
    invalidate();
}

// Marks the display values stale but asks for no repaint; a caller that needs the change on screen
// at once must invalidate the widget.
void ZRWaveformPlotRoot::setValueLimits(const qk::RangeT<float>& limits) {
    if (limits == valueLimits) return;
    valueLimits = limits;
    dirty = true;
}

// Leaves the visible range as it is, even where it now lies outside the new limits. No repaint is
// requested here either.
void ZRWaveformPlotRoot::setIndexLimits(const qk::RangeT<double>& limits) {
    if (limits == indexLimits) return;
    indexLimits = limits;
    dirty = true;
}

void ZRWaveformPlotRoot::setCircularBuffer(bool on) {
    circular = on;
    dirty = true;
}

// Function objects cannot be compared, so each call counts as a change.
void ZRWaveformPlotRoot::setIndexMapper(const std::function<double(double)>& mapper) {
    indexMapper = mapper;
    invalidatePlot();
}

// Replaces the stored view, so callers must compare frame counts before calling it. Zeroing
// lastWidth makes onProcess see a changed width as well.
void ZRWaveformPlotRoot::storeView(BufferView<float const> newView) {
    view = newView;
    lastWidth = 0;
    dirty = true;
}

// Each end of the visible range keeps its fraction of the limits: with limits 0..1000 growing to
// 0..2000, a range of 250..500 becomes 500..1000. An old span of zero has no fractions to keep, so
// it is treated as a reset. When the length is unchanged only the limits are replaced.
void ZRWaveformPlotRoot::followLimits(const qk::RangeT<double>& limits, bool reset, bool lengthChanged) {
    const double oldSpan = indexLimits.max - indexLimits.min;
    if (reset || (lengthChanged && !(oldSpan > 0.0))) {
        indexLimits = indexRange = limits;
        return;
    }
    if (lengthChanged) {
        auto follow = [&](double e) { return limits.min + (e - indexLimits.min) / oldSpan * (limits.max - limits.min); };
        indexRange = {follow(indexRange.min), follow(indexRange.max)};
    }
    indexLimits = limits;
}

// The reset flag is worked out before freqMode is cleared, since a range left over from frequency
// mode is not in frames. With the log scale the axis is fixed to the audible octaves, so a new
// length does not move the visible range.
void ZRWaveformPlotRoot::setWaveForm(BufferView<float const> newView, const BufferMips* newMips, bool resetView) {
    const bool reset = resetView || freqMode || newView.numFrames == 0;
    const bool lengthChanged = newView.numFrames != view.numFrames;
    freqMode = false;
    mips = newMips;
    storeView(newView);
    if (!logScale) {
        followLimits({0.0, double(newView.numFrames)}, reset, lengthChanged);
    } else {
        dataFreqRange = kAudibleHz;
        indexLimits = kAudibleOctaves;
        if (reset) indexRange = indexLimits;
    }
    invalidate();
}

// The limits are stored as given, so they must already be in the unit of the current axis.
void ZRWaveformPlotRoot::setWaveForm(BufferView<float const> newView, const BufferMips* newMips, bool resetView,
                                     const qk::RangeT<double>& limits) {
    const bool reset = resetView || freqMode;
    freqMode = false;
    setWaveFormInternal(newView, newMips, reset, limits);
}

void ZRWaveformPlotRoot::setWaveFormInternal(BufferView<float const> newView, const BufferMips* newMips,
                                             bool resetView, const qk::RangeT<double>& limits) {
    const bool lengthChanged = newView.numFrames != view.numFrames;
    mips = newMips;
    storeView(newView);
    followLimits(limits, resetView || newView.numFrames == 0, lengthChanged);
    invalidate();
}

// Entering frequency mode forces a reset because the old visible range was not in frequency units.
// The limits arrive in Hz and are converted to octaves under the log scale.
void ZRWaveformPlotRoot::setWaveFormFreq(BufferView<float const> newView, bool resetView,
                                         const qk::RangeT<double>& dataFreq, const qk::RangeT<double>& freqLimits) {
    const bool reset = resetView || !freqMode || newView.numFrames == 0;
    const bool lengthChanged = newView.numFrames != view.numFrames;
    freqMode = true;
    mips = nullptr;
    dataFreqRange = dataFreq;
    storeView(newView);
    followLimits(logScale ? freqToOctave(freqLimits) : freqLimits, reset, lengthChanged);
    invalidate();
}

// Any real switch shows the full axis again, since the old range is in another unit.
void ZRWaveformPlotRoot::setLogScale(bool on) {
    if (on == logScale) return;
    logScale = on;
    dirty = true;
    if (!freqMode && on) {
        indexLimits = indexRange = kAudibleOctaves;
        dataFreqRange = {0.0, 22050.0};
        invalidate();
        return;
    }
    if (!freqMode) {
        indexLimits = {0.0, double(view.numFrames)};
    } else if (on) {
        // An empty or unusable data range would give the octave axis no span, so the default one
        // is used.
        if (dataFreqRange.max <= 1.0 || !(dataFreqRange.max > dataFreqRange.min)) dataFreqRange = {0.0, 22050.0};
        const double top = dataFreqRange.max;
        // Starts the axis at 20 Hz or higher, because the logarithm of 0 is not finite. For data
        // of 0..22050 Hz the lower end is 20; if the data ends at 15 Hz, the lower end sits just
        // below 15 so that the span stays positive.
        const double lower = top - 1e-8 < 20.0 ? top - 1e-8 : std::max(dataFreqRange.min, 20.0);
        indexLimits = freqToOctave({lower, top});
    } else {
        indexLimits = dataFreqRange;
    }
    indexRange = indexLimits;
    invalidate();
}

// The floor of 1e-8 keeps the logarithm finite, and the gap of 1e-4 keeps the limits from
// collapsing. The visible range is not adjusted.
void ZRWaveformPlotRoot::setFreqLimits(const qk::RangeT<double>& limits) {
    const double lo = std::max(limits.min, logScale ? 1e-8 : 0.0);
    const double hi = std::max(limits.max, lo + 1e-4);
    indexLimits = logScale ? freqToOctave({lo, hi}) : qk::RangeT<double>(lo, hi);
    dirty = true;
}

void ZRWaveformPlotRoot::setFreqRange(const qk::RangeT<double>& range) {
    setChanged(indexRange, logScale ? freqToOctave(range) : range);
}

// Scrolls without zooming: moving 100..300 to index 150 gives 150..350. The result is not held to
// the limits.
void ZRWaveformPlotRoot::setLeftIndex(double index) {
    if (indexRange.min == index) return;
    indexRange = {index, index + (indexRange.max - indexRange.min)};
    invalidatePlot();
}

// Limits of 0..1000 with 0..250 visible give 4. The tiny floor prevents division by zero for an
// empty range.
double ZRWaveformPlotRoot::getZoom() const {
    return (indexLimits.max - indexLimits.min) / std::max(indexRange.max - indexRange.min, 1e-10);
}

ZoomInfo ZRWaveformPlotRoot::getZoomInfo() const {
    ZoomInfo info;
    info.uniform = false;
    const double unit = pixels(25.0);
    // On a linear axis the deepest zoom gives one index step 25 design units. With 500 pixels, a
    // unit of 25 pixels and limits of 0..1000, 20 steps fit, so the maximum is 50.
    info.x.max = logScale ? 24.0
                          : (indexLimits.max - indexLimits.min) / (std::max(getPaddingRect().w, 5) / unit);
    info.x.current = getZoom();
    return info;
}

// Zooms around the pivot, keeping the index under it in place. With 0..1000 visible over 500
// pixels, pivot 125 and zoom 4, the span is 250, the index under the pivot is 250, and the new
// range is 187.5..437.5. Near an end of the axis the window is shifted inwards with its span kept,
// so there the pivot may drift. The change is applied at once, whatever the animate argument.
void ZRWaveformPlotRoot::setZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> pivot, bool) {
    const ZoomInfo info = getZoomInfo();
    // Short data can make the maximum smaller than the minimum, and std::clamp requires ordered
    // bounds.
    const double z = std::clamp(zoom.x, info.x.min, std::max(info.x.max, info.x.min));
    if (z == getZoom()) return;
    const double span = (indexLimits.max - indexLimits.min) / z;
    const double h = double(pivot.x) / double(std::max(getPaddingRect().w, 1));
    const double q = indexRange.min + (indexRange.max - indexRange.min) * h;
    const double lo = q - span * h;
    qk::RangeT<double> range;
    if (lo < indexLimits.min) {
        range = {indexLimits.min, indexLimits.min + span};
    } else {
        const double hi = q + span * (1.0 - h);
        range = hi > indexLimits.max ? qk::RangeT<double>(indexLimits.max - span, indexLimits.max)
                                     : qk::RangeT<double>(lo, hi);
    }
    range = {std::clamp(range.min, indexLimits.min, indexLimits.max),
             std::clamp(range.max, indexLimits.min, indexLimits.max)};
    if (range != indexRange) {
        indexRange = range;
        invalidatePlot();
    }
    // Sent after the range is stored, so a listener that reads it gets the new values.
    WidgetEvent event(EventType::Custom);
    event.value = int32_t(makeZRID("zoom"));
    invokeEvent(event);
}

// Uses the parent's scroll state rather than its own: a parent scrolled to x = 120 shifts the
// children by -120.
qk::Vec2T<int> ZRWaveformPlotRoot::getChildTranslation() const {
    const ZRWidget* parent = getParent();
    if (parent == nullptr) return {};
    const ScrollInfo scroll = parent->getScrollInfo();
    return {int(-scroll.x.position), int(-scroll.y.position)};
}

// Compares the width only; a change of height alone does not make the display values stale.
void ZRWaveformPlotRoot::onProcess(const ProcessProps&) {
    if (getPaddingRect().w != lastWidth) dirty = true;
}

void ZRWaveformPlotRoot::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWidget::onPaddingRectChanged(oldPaddingRect);
    const char* names[2] = {"--waveform-left", "--waveform-right"};
    for (int c = 0; c < 2; ++c) {
        WavePlotParams& params = waveParams[c];
        const qk::Color colour = cssVarColor(*this, names[c], params.fillColorTop);
        // One skin colour replaces both ends of the fill and line gradients, so colours set by
        // hand last only with useSkinColors off.
        if (params.useSkinColors)
            params.fillColorTop = params.fillColorBottom = params.lineColorTop = params.lineColorBottom = colour;
    }
    invokePlotLayersSkinChanged();
}

} // namespace zr
