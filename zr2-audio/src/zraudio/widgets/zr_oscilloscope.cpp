/*
 * Plots live stereo audio from two ring buffers, as a waveform over time or as an XY figure. Each
 * onProcess polls the feed, moves the plot's frame shift so that the window follows the newest
 * audio or a sync point, updates the graticule and then renders the phosphor layer. While frozen,
 * the plot stops following and the ruler replaces the graticule. The time window is kept in
 * seconds and turned into a zoom whenever the sample rate or the plot limits change; user zooms
 * are read back into seconds.
 */
#include "zraudio/widgets/zr_oscilloscope.h"

#include "zr/animation/scroller.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zr {

namespace {

constexpr uint64_t kRingFrames = dsp::CircularBuffer::kSize;
constexpr uint64_t kMaxXyPoints = 32768;
constexpr int32_t kMaxWaitMs = 16;

} // namespace

ZROscilloscope::ZROscilloscope() {
    root.setCircularBuffer(true);
    zoomSlider.setVisibility(Visibility::Gone);
    setPaintOverflowFadeout(false);
    setWheelScrolling(WheelScrolling::Off);
    setScrollXEnabled(false);
    rulerPosition = RulerPosition::Overlay;
    ruler.ticksAtBottom = false;
    ruler.dragPan = false;
    root.addPlotLayer(&phosphor);
    root.addPlotLayer(&graticule);
    root.showWaveform = false;
    ruler.removeCSSClass(ZRRuler::kOwnClass);
    updateGraticule();
}

ZROscilloscope::~ZROscilloscope() {
    // The plot holds the addresses of these layers, so they are detached before they are
    // destroyed.
    root.removePlotLayer(&graticule);
    root.removePlotLayer(&phosphor);
    processor.removeFromManager();
    feed.setSource(nullptr);
}

void ZROscilloscope::onFeedRestart(double sampleRate) {
    processor.onAudioStart(int(sampleRate), 2);
    // XY drawing starts at the current write position, leaving out frames from before the restart.
    xyReadIndex = processor.ring0.written();
    // The time base follows the source, so divisions read true at any rate.
    if (sampleRate != this->sampleRate) {
        setSampleRate(sampleRate);
        applyViewWindowZoom();
    }
}

void ZROscilloscope::onFeedChunk(BufferView<float const> const& chunk) {
    processor.onAudioData(chunk, 0.0, 0);
}

void ZROscilloscope::setViewWindowSeconds(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > 0.0)) return;
    viewWindowSeconds = seconds;
    applyViewWindowZoom();
}

void ZROscilloscope::showGain(float gain) {
    const float g = std::clamp(gain, kMinGain, kMaxGain);
    // The gain shrinks the visible range: 2 shows -0.5 to 0.5. The phosphor needs the same limit,
    // or its trace would not match the plot.
    setValueLimits({-1.0f / g, 1.0f / g});
    phosphor.valueLimit = 1.0f / g;
}

void ZROscilloscope::setVerticalScale(float gain) {
    // Stored even while auto scale is on; setAutoScale(false) then brings this gain back.
    verticalScale = std::clamp(gain, kMinGain, kMaxGain);
    if (!autoScale) showGain(verticalScale);
}

void ZROscilloscope::setAutoScale(bool on) {
    if (on == autoScale) return;
    autoScale = on;
    // Starting from the manual gain avoids a jump when auto scale takes over.
    if (on) autoGain = verticalScale;
    else setVerticalScale(verticalScale);
}

void ZROscilloscope::applyVerticalScale() {
    showGain(autoScale ? autoGain : verticalScale);
}

double ZROscilloscope::computeSyncCenter(double width) const {
    // The centre of a window that ends at the newest frame. The sync modes take a centre no later
    // than this, so the window does not reach past the written audio.
    const double written = double(processor.ring0.written());
    const double free = written - width / 2.0;
    switch (processor.getSyncKind()) {
    case SyncKind::RisingZero: {
        const uint64_t from = uint64_t(std::max(free, 0.0));
        const uint64_t crossing = OscilloscopeProcessor::findPrevUpwardCrossing(processor.ring0, from, 32768);
        // A result of 0 means that no crossing was found, and the display runs free.
        return crossing != 0 ? double(crossing) : free;
    }
    case SyncKind::LastTrigger: return std::min(free, double(processor.getTriggerIndex()));
    case SyncKind::Correlation: return std::min(free, double(processor.correlationDisplayStart()));
    default: return free;
    }
}

void ZROscilloscope::updatePlot() {
    // Leaves the picture and its scroll position untouched while frozen.
    if (processor.frozen.load(std::memory_order_acquire)) return;
    BufferView<float const> rings;
    rings.channels[0] = processor.ring0.items;
    rings.channels[1] = processor.ring1.items;
    rings.numChannels = 2;
    rings.numFrames = uint32_t(kRingFrames);
    rings.hasData = true;
    // The plot's limits differ from the ring length on first use, so the waveform is reset once
    // and the zoom must be set again.
    const bool reset = std::llround(root.indexLimits.max) != int64_t(kRingFrames);
    // While the guard is above zero, onZoom does not take a zoom made by this class for one made
    // by the user.
    ++zoomGuard;
    setWaveForm(rings, nullptr, reset);
    --zoomGuard;
    if (reset) applyViewWindowZoom();
    if (getSyncKind() == SyncKind::Correlation) processor.scheduleCorrelation();
    const double start = root.indexRange.min, width = root.indexRange.max - root.indexRange.min;
    const double anchor = computeSyncCenter(width);
    // Turns the wanted centre into an offset from the current range. With 100000 frames written,
    // range 0 to 4800 and no sync, the centre is 97600 and the shift 95200, which shows 95200 to
    // 100000. Until a full window has been written the shift stays 0.
    const double shift = std::clamp(std::round(anchor - start - width / 2.0), 0.0, double(INT_MAX));
    root.setFrameShift(int(shift));
    if (autoScale) updateAutoScale();
    invalidate();
}

void ZROscilloscope::applyViewWindowZoom() {
    const double limits = root.indexLimits.max - root.indexLimits.min;
    const double shown = viewWindowSeconds * sampleRate;
    if (!(limits > 0.0) || !(shown > 0.0)) return;
    const ZoomInfo info = getZoomInfo();
    // Limits of 96000 frames with 4800 shown give a zoom of 20. The inner max keeps the upper
    // bound from falling below the lower, which std::clamp does not allow.
    const double zoom = std::clamp(limits / shown, info.x.min, std::max(info.x.max, info.x.min));
    const bool frozen = processor.frozen.load(std::memory_order_acquire);
    ++zoomGuard;
    // Frozen audio zooms about the middle of the view, live audio about its left edge.
    setZoom({zoom, 1.0}, frozen ? qk::Vec2T<int>(root.getPaddingRect().w / 2, 0) : qk::Vec2T<int>(0, 0), false);
    --zoomGuard;
    const double seconds = (root.indexRange.max - root.indexRange.min) / sampleRate;
    // If the zoom was clamped, the window takes on the length really shown. Differences within 0.1
    // percent count as rounding, so the requested length does not drift.
    if (seconds > 0.0 && std::fabs(seconds - viewWindowSeconds) > 0.001 * viewWindowSeconds) {
        viewWindowSeconds = seconds;
        ++viewChangeCount;
    }
}

void ZROscilloscope::onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> pivot, bool animate, bool& adjusted) {
    ZRWaveformPlot::onZoom(zoom, pivot, animate, adjusted);
    if (zoomGuard > 0 || !(sampleRate > 0.0)) return;
    const double seconds = (root.indexRange.max - root.indexRange.min) / sampleRate;
    if (seconds > 0.0 && seconds != viewWindowSeconds) {
        viewWindowSeconds = seconds;
        ++viewChangeCount;
    }
}

void ZROscilloscope::updateAutoScale() {
    const uint64_t written = processor.ring0.written();
    const uint64_t window = uint64_t(std::max(viewWindowSeconds * sampleRate, 1.0));
    const bool xy = phosphor.xyMode;
    // Channel mode 0 measures the left channel alone, mode 1 the right alone; other modes and XY
    // use both.
    const bool left = xy || phosphor.channelMode != 1, right = xy || phosphor.channelMode != 0;
    const float peak = processor.peakMagnitude(written > window ? written - window : 0, written, left, right);
    const double dt = ZRSystem::getRenderDeltaTime();
    // Near silence keeps the present gain instead of driving it to its maximum.
    if (peak > 1e-6f && dt > 0.0) {
        const float target = std::clamp(autoTarget / peak, autoMinGain, autoMaxGain);
        const float t = target < autoGain ? autoAttack : autoRelease;
        // Exponential smoothing that does not depend on the frame rate: a frame as long as the
        // time constant covers about 63 percent of the way. A constant of zero jumps straight to
        // the target.
        const float k = t > 0.0f ? float(1.0 - std::exp(-dt / t)) : 1.0f;
        autoGain += (target - autoGain) * k;
    }
    applyVerticalScale();
}

void ZROscilloscope::updateGraticule() {
    const bool frozen = processor.frozen.load(std::memory_order_acquire);
    const bool active = !frozen && !phosphor.xyMode;
    graticule.setActive(active);
    // The ruler appears only for a frozen time view; live, the graticule does its work, and XY has
    // no time axis.
    setRulerPosition(frozen && !phosphor.xyMode ? RulerPosition::Overlay : RulerPosition::Hidden);
    if (!active) {
        graticule.resolveColors();
        ruler.setColors(graticule.textColor, graticule.majorColor);
        return;
    }
    graticule.split = phosphor.channelMode == 4;
    // Ten divisions across: 4800 frames at 48000 Hz are 0.1 s, so 0.01 s each.
    graticule.timePerDiv = sampleRate > 0.0 ? (root.indexRange.max - root.indexRange.min) / sampleRate / 10.0 : 0.0;
    const double values = double(root.valueLimits.max) - double(root.valueLimits.min);
    // Eight divisions over the value range: -1 to 1 gives 0.25 each, or 0.5 when split.
    graticule.valuePerDiv = values * 0.125 * (graticule.split ? 2.0 : 1.0);
}

void ZROscilloscope::rebase(int shift, qk::RangeT<double> range) {
    // The earlier flag is put back at the end, so a caller that had already suspended events keeps
    // them suspended.
    const bool held = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    root.setFrameShift(shift);
    root.setIndexRage(range);
    updateScrollInfo();
    updateScrollBars();
    updateRuler();
    updateSlider();
    setFlag(wflag::kEventsSuspended, held);
}

void ZROscilloscope::reconcileScrollOnFreeze() {
    const uint64_t written = processor.ring0.written();
    const double base = std::min(double(written > kRingFrames ? written - kRingFrames : 0), double(INT_MAX));
    const double old = root.frameShift;
    // Moves the shift to the oldest frame still in the ring and the range by the opposite amount,
    // so the picture stays put. Shift 95200 with range 0 to 4800 and a base of 30000 becomes range
    // 65200 to 70000, still frames 95200 to 100000.
    rebase(int(base), {root.indexRange.min + old - base, root.indexRange.max + old - base});
}

void ZROscilloscope::restoreLiveScroll() {
    // Keeps the width, and thus the zoom; the next updatePlot sets the live shift.
    rebase(0, {0.0, root.indexRange.max - root.indexRange.min});
}

void ZROscilloscope::feedPhosphorXy() {
    const uint64_t written = processor.ring0.written();
    // Also keeps the unsigned subtraction below from wrapping.
    if (written <= xyReadIndex) return;
    uint64_t n = written - xyReadIndex;
    // A long backlog loses its oldest frames: of 40000 new ones, the first 7232 are skipped.
    if (n > kMaxXyPoints) {
        xyReadIndex = written - kMaxXyPoints;
        n = kMaxXyPoints;
    }
    phosphor.xyPoints.resize(size_t(n) * 2);
    for (uint64_t i = 0; i < n; ++i) {
        phosphor.xyPoints[size_t(2 * i)] = processor.ring0.at(xyReadIndex + i);
        phosphor.xyPoints[size_t(2 * i + 1)] = processor.ring1.at(xyReadIndex + i);
    }
    xyReadIndex = written;
}

void ZROscilloscope::feedPhosphor() {
    phosphor.frozen = processor.frozen.load(std::memory_order_acquire);
    const bool composes = phosphor.canRender() && phosphor.shaders[PlotLayerPhosphor::kScreen] != PlotLayerPhosphor::kNone;
    if (!composes) {
        graticule.drawnByPhosphor = false;
        graticule.labelInset = 0.0f;
        phosphor.gridTexture = PlotLayerPhosphor::kNone;
    } else {
        // The grid is drawn either inside the phosphor's screen pass, from a texture, or by the
        // graticule layer itself, so this flag must agree with the texture set below.
        graticule.drawnByPhosphor = graticule.isActive();
        const qk::RectT<int> r = root.getPaddingRect();
        graticule.labelInset = graticule.isActive() ? 0.07f * phosphor.screen.bend : 0.0f;
        phosphor.gridTexture = graticule.isActive() ? graticule.renderToTexture(r.w, r.h) : PlotLayerPhosphor::kNone;
    }
    if (phosphor.xyMode) feedPhosphorXy();
    phosphor.renderOffscreen();
}

void ZROscilloscope::onProcess(const ProcessProps& props) {
    // Polling comes first so that the plot sees this frame's audio, and updateGraticule runs
    // before feedPhosphor, which reads whether the graticule is active.
    feed.poll(*this);
    updatePlot();
    updateGraticule();
    if (hasAudio()) {
        feedPhosphor();
        root.showWaveform = !phosphor.canRender();
        int32_t& wait = ProcessFrameState::instance().waitTimeoutMs;
        // Shortens the wait for the next frame to keep the trace moving; a shorter wait set
        // elsewhere stays.
        wait = std::min(wait, kMaxWaitMs);
        invalidate();
        invalidateLayout(1);
    } else {
        root.showWaveform = !phosphor.canRender();
    }
    ZRWaveformPlot::onProcess(props);
}

bool ZROscilloscope::onEvent(const WidgetEvent& event) {
    const bool wheel = event.type == EventType::Wheel && event.modifierKeys == 0 &&
                       (event.wheelDeltaX != 0.0f || event.wheelDeltaY != 0.0f);
    if (!wheel || processor.frozen.load(std::memory_order_acquire) || phosphor.xyMode)
        return ZRWaveformPlot::onEvent(event);
    const ZoomInfo info = getZoomInfo();
    if (info.x.isZoomable() || info.y.isZoomable())
        if (Scroller* scroller = getOrCreateScroller(this))
            scroller->onWheelZoomBy({0.0, event.wheelDeltaY != 0.0f ? event.wheelDeltaY : event.wheelDeltaX},
                                    {event.targetX, event.targetY});
    // Consumed even when nothing can zoom, so a live view never passes a plain wheel turn on to
    // the base class.
    return true;
}

} // namespace zr
