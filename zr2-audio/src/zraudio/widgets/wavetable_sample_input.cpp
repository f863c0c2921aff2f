/*
 * Turns pointer events on the sample picture into one drag at a time. A press looks for a slice,
 * then a window marker, then the threshold line, and otherwise starts a pan; moves feed the drag
 * it chose and the release ends it. The choice is held in dragSlice, dragMarker, thresholdDrag and
 * panning. Slice, marker and threshold changes go out through callbacks, while a pan sets the view
 * directly. Horizontal positions are fractions of the whole sample, not of the visible part.
 */
#include "zr/input/input_types.h"
#include "zraudio/widgets/zr_wavetable_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The sample picture's pointer input: slices, the play window's markers,
// the threshold line, and zoom and pan by dragging the picture.

namespace zr {

namespace {
constexpr float kMarkerReach = 7, kSliceReach = 6, kThresholdReach = 4;
constexpr float kMarkerGap = 0.01f, kTinySpan = 0.000000001f;
} // namespace

// The threshold is measured up from the bottom, so 0.25 in a picture 200 high lies 150 below its
// top. A negative threshold means there is no line to hit.
bool ZRWavetableView::thresholdAt(qk::Vec2T<int> point) const {
    if (threshold < 0) return false;
    const qk::RectT<float> r = contentArea();
    const float line = r.y + r.h - threshold * r.h;
    return std::fabs(float(point.y) - line) <= dimConv().scaleFloat(kThresholdReach);
}

// Gives 0 for the start marker, 1 for the end marker and -1 for neither. The nearer one wins, and
// the start wins a tie.
int ZRWavetableView::markerAt(qk::Vec2T<int> point) const {
    const qk::RectT<float> r = contentArea();
    const float reach = dimConv().scaleFloat(kMarkerReach), y = float(point.y);
    if (r.h <= 1 || y < r.y - reach || y > r.y + r.h + reach) return -1;
    const float ds = std::fabs(float(point.x) - sampleXFor(windowStart, r));
    const float de = std::fabs(float(point.x) - sampleXFor(windowEnd, r));
    if (ds <= de && ds <= reach) return 0;
    return de <= reach ? 1 : -1;
}

int ZRWavetableView::sliceAt(qk::Vec2T<int> point) const {
    if (slices == nullptr || sliceCount <= 1 || sliceLength <= 1 || getPaddingRect().w < 14) return -1;
    const qk::RectT<float> r = contentArea();
    const float span = viewEnd - viewStart;
    if (span <= kTinySpan) return -1;
    int best = -1;
    float bestDistance = dimConv().scaleFloat(kSliceReach);
    // Slice 0 is skipped, so it can be neither dragged nor removed here.
    for (int i = 1; i < sliceCount; ++i) {
        const float x = r.x + (float(slices[i]) / float(sliceLength) - viewStart) / span * r.w;
        const float d = std::fabs(float(point.x) - x);
        // The first hit may lie exactly at the reach; after that only a strictly nearer slice
        // replaces it, so the lower index wins a tie.
        if (d <= bestDistance && (best < 0 || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool ZRWavetableView::onSampleEvent(const WidgetEvent& e) {
    const bool press = (e.type == EventType::MouseDown && (e.button == MouseButton::Left || e.touch)) ||
                       e.type == EventType::TouchDown;
    const bool release = (e.type == EventType::MouseUp && (e.button == MouseButton::Left || e.touch)) ||
                         e.type == EventType::TouchUp;
    const bool move = e.type == EventType::MouseMove || e.type == EventType::TouchMove;
    // Clamped so that a drag leaving the picture still reports a position within the sample.
    const float pos = std::clamp(sampleNormFor(float(e.targetX), contentArea()), 0.0f, 1.0f);
    if (press) return onSamplePress(e, pos);
    if (move && isPointerHeld(e)) {
        onSampleMove(e, pos);
        return dragSlice >= 0 || dragMarker >= 0 || thresholdDrag || panning;
    }
    if (release) return onSampleRelease();
    return false;
}

bool ZRWavetableView::onSamplePress(const WidgetEvent& e, float pos) {
    const qk::Vec2T<int> at{e.targetX, e.targetY};
    if (onSliceMove || onSliceAdd || onSliceRemove) {
        const int s = sliceAt(at);
        // An Alt press removes the slice under it or adds one elsewhere. It is consumed even when
        // the matching callback is not set, so it doesn't go on to start a marker drag or a pan.
        if ((e.modifierKeys & modifier::kAlt) != 0 && contentArea().w > 1) {
            if (s >= 0) {
                if (onSliceRemove) onSliceRemove(s);
            } else if (onSliceAdd) {
                onSliceAdd(pos);
            }
            return true;
        }
        if (s >= 0 && onSliceMove) {
            dragSlice = s;
            return true;
        }
    }
    if (!markersLocked) {
        dragMarker = markerAt(at);
        if (dragMarker >= 0) {
            if (onMarkerGesture) onMarkerGesture(dragMarker, true);
            return true;
        }
    }
    if (thresholdAt(at)) {
        thresholdDrag = true;
        if (onThresholdGesture) onThresholdGesture(true);
        return true;
    }
    if (viewLocked || sampleData == nullptr || sampleFrames < 2) return false;
    panning = true;
    // panTo works from this snapshot on each move, not from the previous view, so clamping during
    // the drag leaves no lasting offset.
    panStart = at;
    panViewStart = viewStart;
    panViewEnd = viewEnd;
    panAnchor = pos;
    return true;
}

void ZRWavetableView::panTo(qk::Vec2T<int> point) {
    const qk::RectT<float> r = contentArea();
    if (r.w < 2 || r.h < 2) return;
    // Dragging down by half the height doubles the visible span, and dragging up by as much halves
    // it.
    const float z = std::exp2(2 * float(point.y - panStart.y) / r.h);
    const float oldSpan = panViewEnd - panViewStart;
    const float span = std::clamp(oldSpan * z, 0.002f, 1.0f);
    // Keeps the pressed sample position under the pointer while zooming. From a view of 0.2..0.6
    // pressed at 0.3, a drag straight down by half the height gives a span of 0.8 and a start of
    // 0.1, with 0.3 still a quarter of the way across.
    const float anchored = oldSpan > kTinySpan ? (panAnchor - panViewStart) / oldSpan * span : 0;
    float start = panAnchor - anchored - float(point.x - panStart.x) / r.w * span;
    start = std::max(start, 0.0f);
    if (start + span > 1) start = 1 - span;
    setSampleView(start, start + span);
}

void ZRWavetableView::onSampleMove(const WidgetEvent& e, float pos) {
    const qk::RectT<float> r = contentArea();
    if (panning) {
        panTo({e.targetX, e.targetY});
    } else if (dragSlice >= 0) {
        if (onSliceMove) onSliceMove(dragSlice, pos);
    } else if (thresholdDrag) {
        if (r.h >= 2 && onThresholdChange)
            onThresholdChange(std::clamp((r.y + r.h - float(e.targetY)) / r.h, 0.0f, 1.0f));
    } else if (dragMarker >= 0 && r.w >= 2) {
        float q = pos;
        if (snapMarker) {
            const float snapped = snapMarker(dragMarker, pos);
            // A snap result outside 0..1 is ignored and the marker follows the pointer.
            if (snapped >= 0 && snapped <= 1) q = snapped;
        }
        // Each marker stops kMarkerGap short of the other: with the end at 0.5, a start dragged to
        // 0.7 becomes 0.49. The limit to 0..1 is applied last and so takes precedence over the
        // gap.
        const float value = dragMarker == 0 ? std::max(std::min(q, windowEnd - kMarkerGap), 0.0f)
                                            : std::min(std::max(q, windowStart + kMarkerGap), 1.0f);
        if (onWindowChange) onWindowChange(dragMarker, value);
        invalidate();
    }
}

bool ZRWavetableView::onSampleRelease() {
    if (dragSlice >= 0) {
        dragSlice = -1;
    } else if (thresholdDrag) {
        thresholdDrag = false;
        if (onThresholdGesture) onThresholdGesture(false);
    } else if (panning) {
        panning = false;
    } else if (dragMarker >= 0) {
        // Cleared before the callback, so the handler already sees the drag as ended.
        const int marker = std::exchange(dragMarker, -1);
        if (onMarkerGesture) onMarkerGesture(marker, false);
    } else {
        // No drag was active, as after an Alt press, so the release is left unhandled.
        return false;
    }
    return true;
}

} // namespace zr
