#pragma once

#include "zr/animation/elastic_overscroll_processor.h"
#include "zr/animation/fling_curve_processor.h"
#include "zr/animation/panning_deltas.h"
#include "zr/animation/scroll_wheel_filter.h"

#include "qk/math/vec2.h"

#include <cstdint>

namespace zr {

// One axis of a scrollable target as the scroller sees it.
struct ScrollAxisInfo {
    int64_t min = 0;
    int64_t max = 0;
    int64_t pos = 0;

    // How far the position stands beyond the content's edges (negative
    // before min), 0 inside.
    int64_t visualOverscroll() const;
};

// Motion state of one scroller axis: pan history, fling, bounce-back and
// wheel smoothing.
struct ScrollerAxis {
    PanningDeltas deltas;
    FlingCurveProcessor fling;
    ElasticOverscrollProcessor bounce;
    ScrollWheelFilter wheelFilter;
    double wheelTarget = 0;
    int64_t lastPos = 0;
    // Raw pan distance beyond the edge, before resistance.
    int32_t overscroll = 0;
    // Sub-unit part of the fling not yet applied to the content.
    double fraction = 0;
    uint32_t panSource = 0;
    bool inOverscroll = false;
    bool targetFollowsContent = false;

    void reset() { *this = ScrollerAxis{}; }

    // Applies the part d of a pan movement that the content could not take
    // and returns the new position: past an edge the content follows the
    // rubber band of a view of the given size. With noOverscroll the content
    // stays where it is.
    int64_t onPanMovedAxis(int d, double size, const ScrollAxisInfo& info, bool noOverscroll);

    // The part of a pan movement d that goes to the content. Past an edge
    // the content is held (0) until a movement back covers the whole visible
    // offset; then the axis leaves the overscroll and d goes through.
    int panDeltaForContent(const ScrollAxisInfo& info, int d);

    // A pan begins at the current position; when the content is past an
    // edge (caught during a bounce-back) the raw pull resumes from there.
    void startPan(const ScrollAxisInfo& info, double size);

    // The pan ends: past an edge the spring takes over (returning 0),
    // otherwise the release velocity of the recent movements is returned.
    double onPanReleased(const ScrollAxisInfo& info, double bounceTimeScale, double threshold);

    // Starts the fling from the current position (velocity 0: finished).
    void startFling(const ScrollAxisInfo& info, double velocity, double scale);

    // Advances the fling by dt and returns the whole units to move now; the
    // sub-unit rest is kept for later steps.
    int flingStep(double dt);

    // After the content moved by `moved` units: when the fling ran into an
    // edge, the spring takes its velocity and carries the content past the
    // edge and back.
    void bounceIfAtEdge(const ScrollAxisInfo& info, int moved, double threshold);
    // The same with a given velocity (limited to what a spring can take):
    // content that moved and now stands at or past an edge of a scrollable
    // range starts its bounce-back. True when it started.
    bool bounceAtEdge(const ScrollAxisInfo& info, int moved, double velocity, double threshold);

    // Position of an axis past an edge after the spring advanced by dt.
    int64_t bouncePosition(const ScrollAxisInfo& info, double dt);

    // Smooth scrolling starts (or restarts after being blocked) at rest at
    // the current position.
    void startSmooth(const ScrollAxisInfo& info);
    // Scrolls by delta times sensitivity, from the previous target when
    // addToTarget (successive wheel steps add up) or else from where the
    // content is now. The target then moves along with the content.
    void smoothScrollBy(double delta, bool addToTarget, double sensitivity);
    // Heads for an absolute position that stays put when the content moves.
    void smoothScrollTo(double position);
    // Takes in a move of the content made by someone else: the smoothing
    // shifts with it, and the target too when moveTarget.
    void followContent(const ScrollAxisInfo& info, bool moveTarget);
    // Advances the smoothing by dt and returns the whole units to scroll now;
    // the content never passes the target.
    int64_t smoothStep(double dt);
    bool smoothReachedTarget() const;

    // The fling (inside the content) or the spring (past an edge) ended.
    bool isMotionDone() const { return inOverscroll ? bounce.isFinished() : fling.isFinished(); }
};

// Dominant-axis lock of a pan: lockedAxis 0 is free, 1 horizontal, 2
// vertical. The first non-zero movement of a free pan picks the axis it moves
// most along; the other axis of delta is dropped.
void lockToDominantAxis(uint8_t& lockedAxis, qk::Vec2T<int>& delta);

} // namespace zr
