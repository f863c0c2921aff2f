/*
 * Moves a widget's scroll position and zoom, partly straight from input calls and partly in
 * per-frame steps. An input call puts the scroller into one state, and update() hands each frame
 * to the step function of that state. A step reads the widget's current scroll or zoom info, moves
 * the widget, and calls stop() once both axes have arrived. Panning and pinch zooming have no
 * step, because their move calls act on the widget directly. The two axis objects are shared by
 * panning, flinging, smooth scrolling and wheel zooming, so a change of state usually goes through
 * stop() first.
 */
#include "zr/animation/scroller.h"

#include "zr/animation/scroller_zoom.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// A rest longer than this before release flings nothing.
constexpr double kFlingRestLimit = 0.05;
// Below this release speed on both axes the content only settles.
constexpr double kSettleVelocity = 0.01;
constexpr double kPanReleaseTimeScale = 0.8;
// Tracking a descendant into view gives up this long after its duration.
constexpr double kIntoViewGrace = 2.0;
constexpr double kZoomReached = 1e-5;
const qk::RectT<int> kNoRect(9999, 9999, 9999, 9999);

// Returns a reference, so that the loop in processFling can write one axis of the position it is
// building.
int64_t& component(qk::Vec2T<int64_t>& v, bool y) {
    return y ? v.y : v.x;
}

} // namespace

Scroller::~Scroller() {
    removeFromTarget();
    intoViewWidget = nullptr;
}

// The flag has to be cleared while the pointer still leads to the widget, otherwise the widget
// would stay marked after the scroller let go of it.
void Scroller::removeFromTarget() {
    if (target != nullptr) target->setFlag(wflag::kHasScroller, false);
    target = nullptr;
}

// Leaves the target, the wheel sensitivity and the locked axis alone, which is what lets stop()
// run between two inputs on the same widget. Whatever a new motion sets up must be written after
// this call, or it is lost.
void Scroller::resetMotion() {
    intoViewWidget = nullptr;
    axisX.reset();
    axisY.reset();
    intoViewLastRect = {};
    intoViewDuration = 1.0;
    intoViewAlignX = intoViewAlignY = ScrollIntoViewAlign::Start;
    state = ScrollerState::Idle;
    lastMoveTime = 0;
    zoomTarget = {1, 1};
    zoomAnchor = {};
}

void Scroller::reset(ZRWidget* newTarget) {
    removeFromTarget();
    resetMotion();
    intoViewStartTime = 0;
    lockedAxis = 0;
    wheelSensitivity = 1.0;
    if (newTarget == nullptr) return;
    target = newTarget;
    target->setFlag(wflag::kHasScroller, true);
    // Read once per target: a later change of this option has no effect until the next reset. The
    // overscroll and axis lock flags, in contrast, are read again on each use.
    wheelSensitivity = readOptions().wheelSensitivity;
}

// Does not move the widget: content that is past an edge at this point stays there, since the
// bounce state is dropped too. Callers that want it brought back use stopAnimated() or
// stopOrSnapScroll().
void Scroller::stop() {
    if (state == ScrollerState::Idle) return;
    resetMotion();
}

double Scroller::pixelScale() const {
    const qk::DimensionConverter conv = target->dimConv();
    // A source dpi of 0 would divide by zero and counts as unscaled. Otherwise 144 over 96 gives
    // 1.5.
    if (conv.srcDpi == 0) return 1.0;
    return double(conv.dstDpi) / double(conv.srcDpi);
}

// Each side is at least 1, so a widget with an empty rectangle does not pass a zero size to the
// axes.
qk::Vec2T<double> Scroller::targetSize() const {
    const qk::RectT<int>& r = target->getRect();
    return {std::max(1.0, double(r.w)), std::max(1.0, double(r.h))};
}

qk::Vec2T<int64_t> Scroller::getTargetScrollPos() const {
    if (target == nullptr) return {};
    const ScrollInfo info = readInfo();
    return {info.x.position, info.y.position};
}

bool Scroller::update(double dt) {
    // The step functions use the target without a test of their own, so this check has to come
    // before them.
    if (target == nullptr) {
        stop(); // the widget is gone
        return false;
    }
    switch (state) {
    case ScrollerState::Flinging: return processFling(dt);
    case ScrollerState::SmoothScrolling: return processWheelSmooth(dt);
    case ScrollerState::WheelZooming: return processWheelZoom(dt);
    default: return false;
    }
}

// ---- Panning ----------------------------------------------------------------

void Scroller::startPan() {
    if (state == ScrollerState::Panning || target == nullptr) return;
    stop();
    // Dated back by about one frame, so that the first move gets a usable time step; a distance
    // recorded over no time would give no velocity. It must follow stop(), which sets the time to
    // 0.
    lastMoveTime = ZRSystem::getTime() - 0.016;
    state = ScrollerState::Panning;
    lockedAxis = 0;
    const ScrollInfo info = readInfo();
    const qk::Vec2T<double> size = targetSize();
    axisX.startPan(toAxisInfo(info.x), size.x);
    axisY.startPan(toAxisInfo(info.y), size.y);
}

bool Scroller::onPanMove(qk::Vec2T<int> delta, PanningSource source) {
    if (target == nullptr) return true;
    if (state != ScrollerState::Panning) startPan();
    ScrollInfo info = readInfo();
    const double now = ZRSystem::getTime();
    if (readOptions().lockFlags & ScrollOptions::kLockDominantAxis) lockToDominantAxis(lockedAxis, delta);
    const double previous = lastMoveTime;
    lastMoveTime = now;

    // Axes past an edge hold the content until a movement back covers the
    // visible offset.
    qk::Vec2T<int> content(axisX.panDeltaForContent(toAxisInfo(info.x), delta.x),
                           axisY.panDeltaForContent(toAxisInfo(info.y), delta.y));
    // scrollByRecursive changes its argument, and what is left in it is the part that could not be
    // scrolled. If the content can take 6 of a pan of 10, the remaining 4 go on to onPanMovedAxis
    // below. An axis already past its edge passes on its whole delta instead.
    qk::Vec2T<int> rest = content;
    target->scrollByRecursive(rest);
    if (axisX.inOverscroll) rest.x = delta.x;
    if (axisY.inOverscroll) rest.y = delta.y;

    // A clock that went back counts as no time. The samples take the pan delta and not the
    // distance scrolled, so the release velocity follows the finger even where the content is held
    // at an edge.
    const double dt = std::max(now - previous, 0.0);
    axisX.deltas.addDelta(dt, delta.x);
    axisY.deltas.addDelta(dt, delta.y);
    axisX.panSource = axisY.panSource = uint32_t(source);

    // Read again because the scroll above may have changed the position, and the overscroll has to
    // be worked out from where the content is now.
    info = readInfo();
    const bool stiff = noOverscroll();
    const qk::Vec2T<double> size = targetSize();
    const qk::Vec2T<int64_t> pos(axisX.onPanMovedAxis(rest.x, size.x, toAxisInfo(info.x), stiff),
                                 axisY.onPanMovedAxis(rest.y, size.y, toAxisInfo(info.y), stiff));
    if (pos.x != info.x.position || pos.y != info.y.position) target->scrollTo(pos, false);
    return true;
}

void Scroller::onPanReleased(double bounceTimeScale) {
    if (target == nullptr) return;
    // The time since the last move decides what the samples are worth. After 0.08 s at rest they
    // are dropped. After 0.02 s a sample without movement is added, which lowers the average: 30
    // units in 0.03 s are about 1000 units per second, but about 600 over 0.05 s.
    const double dt = ZRSystem::getTime() - lastMoveTime;
    for (ScrollerAxis* axis : {&axisX, &axisY}) {
        if (dt > kFlingRestLimit)
            axis->deltas.clear();
        else if (dt > 0)
            axis->deltas.addDelta(dt, 0);
    }
    const ScrollInfo info = readInfo();
    const double scale = pixelScale();
    const double threshold = std::max(scale, 0.5);
    // Has to run before startFling: it uses the collected samples for the velocity, and the
    // inOverscroll flags tested below are read after it.
    const double vx = axisX.onPanReleased(toAxisInfo(info.x), bounceTimeScale, threshold);
    const double vy = axisY.onPanReleased(toAxisInfo(info.y), bounceTimeScale, threshold);
    state = ScrollerState::Flinging;
    if (!axisX.inOverscroll && !axisY.inOverscroll && std::abs(vx) < kSettleVelocity &&
        std::abs(vy) < kSettleVelocity) {
        // FlingCurveProcessor starts no motion for a velocity of 0. The state is Flinging all the
        // same, so the next processFling finds both axes done and stops.
        axisX.startFling(toAxisInfo(info.x), 0, std::max(scale, 1.0));
        axisY.startFling(toAxisInfo(info.y), 0, std::max(scale, 1.0));
        return;
    }
    axisX.startFling(toAxisInfo(info.x), vx, scale);
    axisY.startFling(toAxisInfo(info.y), vy, scale);
    axisX.deltas.clear();
    axisY.deltas.clear();
}

void Scroller::scroll(double vx, double vy) {
    if (target == nullptr) return;
    // Clears any earlier motion, including overscroll. It also sets lastMoveTime to 0, so the time
    // of an old pan does not shorten the first fling step.
    stop();
    const ScrollInfo info = readInfo();
    const double scale = pixelScale();
    axisX.startFling(toAxisInfo(info.x), vx, scale);
    axisY.startFling(toAxisInfo(info.y), vy, scale);
    state = ScrollerState::Flinging;
}

void Scroller::stopOrSnapScroll() {
    // Keeps the axes' overscroll, so that content past an edge bounces back.
    if (target == nullptr) return;
    const ScrollInfo info = readInfo();
    const double scale = std::max(pixelScale(), 1.0);
    axisX.startFling(toAxisInfo(info.x), 0, scale);
    axisY.startFling(toAxisInfo(info.y), 0, scale);
    state = ScrollerState::Flinging;
}

bool Scroller::processFling(double dt) {
    // Keeps the first step after a release from covering time before the last move: with a frame
    // of 0.016 s and a move 0.004 s ago, the fling advances by 0.004 s. If no time has passed, the
    // animation goes on and waits for the next frame.
    dt = std::min(dt, ZRSystem::getTime() - lastMoveTime);
    if (dt <= 0) return true;
    ScrollInfo info = readInfo();
    axisX.lastPos = info.x.position;
    axisY.lastPos = info.y.position;

    // Axes whose fling runs this step move the content.
    const bool flingingX = !axisX.inOverscroll && !axisX.fling.isFinished();
    const bool flingingY = !axisY.inOverscroll && !axisY.fling.isFinished();
    // The flags above are taken before this step because it can finish a fling, and the movement
    // of that last step still has to count.
    qk::Vec2T<int> moved(axisX.flingStep(dt), axisY.flingStep(dt));
    if (moved.x != 0 || moved.y != 0) {
        // A copy, because scrollByRecursive overwrites its argument while bounceIfAtEdge below
        // needs the full step.
        qk::Vec2T<int> rest = moved;
        target->scrollByRecursive(rest);
    }

    info = readInfo();
    if (!noOverscroll()) {
        const double threshold = std::max(pixelScale(), 0.5);
        axisX.bounceIfAtEdge(toAxisInfo(info.x), moved.x, threshold);
        axisY.bounceIfAtEdge(toAxisInfo(info.y), moved.y, threshold);
    }
    bool bounced = false;
    // Starts from the current position, so an axis without overscroll keeps its place when both
    // are written together.
    qk::Vec2T<int64_t> pos(info.x.position, info.y.position);
    for (bool y : {false, true}) {
        ScrollerAxis& axis = y ? axisY : axisX;
        if (!axis.inOverscroll) continue;
        // Asked before bouncePosition advances the spring, so that the frame in which the bounce
        // ends still counts as movement.
        bounced = bounced || !axis.bounce.isFinished();
        component(pos, y) = axis.bouncePosition(toAxisInfo(y ? info.y : info.x), dt);
    }
    target->scrollTo(pos, false);

    if (axisX.isMotionDone() && axisY.isMotionDone()) {
        stop();
        return false;
    }
    if (flingingX || flingingY || bounced) {
        const ScrollInfo after = readInfo();
        axisX.lastPos = after.x.position;
        axisY.lastPos = after.y.position;
    } else {
        target->invalidate(); // nothing moved yet: ask for another frame
    }
    return true;
}

void Scroller::stopAnimated() {
    const bool moving = state == ScrollerState::Panning || state == ScrollerState::Flinging;
    if (!moving || (!axisX.inOverscroll && !axisY.inOverscroll)) {
        stop();
        return;
    }
    // A pan has no bounce running yet, so it is released first to start one. Any fling that the
    // release started is then ended below, which leaves only the bounce for processFling to
    // finish.
    if (state == ScrollerState::Panning) onPanReleased(kPanReleaseTimeScale);
    axisX.fling.markFinished();
    axisY.fling.markFinished();
}

// ---- Smooth scrolling -----------------------------------------------------

void Scroller::enterSmoothScrolling() {
    // A scroll that is already being smoothed goes on with its present motion, so successive wheel
    // steps do not restart it from rest.
    if (state == ScrollerState::SmoothScrolling) return;
    stop();
    state = ScrollerState::SmoothScrolling;
    const ScrollInfo info = readInfo();
    axisX.startSmooth(toAxisInfo(info.x));
    axisY.startSmooth(toAxisInfo(info.y));
}

void Scroller::startWheelSmooth() {
    if (target != nullptr) enterSmoothScrolling();
}

void Scroller::onScrollBy(int64_t dx, int64_t dy, bool addToTarget, double, double) {
    if (target == nullptr) return;
    // While a descendant is tracked, processWheelSmooth sets both targets anew each frame and
    // would overwrite this request. Stopping drops the descendant and makes the call below start
    // afresh.
    if (intoViewWidget) stop();
    enterSmoothScrolling();
    axisX.smoothScrollBy(double(dx), addToTarget, wheelSensitivity);
    axisY.smoothScrollBy(double(dy), addToTarget, wheelSensitivity);
}

void Scroller::onScrollTo(int64_t x, int64_t y) {
    if (target == nullptr) return;
    if (intoViewWidget) stop();
    enterSmoothScrolling();
    axisX.smoothScrollTo(double(x));
    axisY.smoothScrollTo(double(y));
}

void Scroller::scrollIntoView(ZRWidget* descendant, ScrollIntoViewAlign alignX, ScrollIntoViewAlign alignY,
                              double duration) {
    if (target == nullptr) return;
    enterSmoothScrolling();
    // Set only after enterSmoothScrolling, whose stop() would clear it again. With a null
    // descendant nothing is tracked and the current smooth scroll simply runs out.
    intoViewWidget = descendant;
    intoViewStartTime = ZRSystem::getTime();
    intoViewDuration = duration;
    intoViewAlignX = alignX;
    intoViewAlignY = alignY;
    // Stands for no earlier rectangle, so that the first comparison in processWheelSmooth is not
    // taken for a descendant standing still.
    intoViewLastRect = kNoRect;
}

qk::Vec2T<int> Scroller::calculateScrollToDelta(ZRWidget* scrollWidget, ZRWidget* descendant,
                                                ScrollIntoViewAlign alignX, ScrollIntoViewAlign alignY) {
    if (scrollWidget == nullptr || descendant == nullptr) return {};
    const qk::RectT<int> r = descendant->getRectInRoot();
    const qk::RectT<int> view = scrollWidget->getScrollRoot()->getRectInRoot();
    const qk::DimensionConverter conv = scrollWidget->dimConv();
    // Rounded to whole dots: a ratio of 3 to 2 gives 144 dpi, for which the margin is 23.
    const int dpi = conv.srcDpi == 0 ? 96 : int(std::lround(96.0 * conv.dstDpi / conv.srcDpi));
    return calculateScrollToDeltaInView(r, view, scrollIntoViewMargin(dpi), alignX, alignY);
}

qk::RectT<int> Scroller::getScrollToRectInViewRect() const {
    ZRWidget* widget = intoViewWidget;
    if (widget == nullptr || target == nullptr) return {};
    ZRWidget* root = target->getScrollRoot();
    qk::RectT<int> r = widget->getRectInAncestor(root, false);
    const qk::Vec2T<int> shift = root->getChildTranslation();
    r.x -= shift.x;
    r.y -= shift.y;
    return r;
}

bool Scroller::checkOverscrollTransition(ScrollerAxis& axis, const ScrollInfo::Axis& info, int, int moved, double,
                                         double velocity, double threshold) {
    return axis.bounceAtEdge(toAxisInfo(info), moved, velocity, std::max(threshold, 0.5));
}

bool Scroller::processWheelSmooth(double dt) {
    ScrollInfo info = readInfo();
    axisX.followContent(toAxisInfo(info.x), axisX.targetFollowsContent);
    axisY.followContent(toAxisInfo(info.y), axisY.targetFollowsContent);

    bool settled = true;
    ZRWidget* tracked = intoViewWidget;
    ZRWidget* root = target->getScrollRoot();
    if (tracked != nullptr && root != nullptr && root->isAncestorOf(tracked)) {
        const double elapsed = ZRSystem::getTime() - intoViewStartTime;
        qk::Vec2T<int> d = calculateScrollToDelta(target, tracked, intoViewAlignX, intoViewAlignY);
        // With a duration of 1 the limit is reached 3 seconds after the start.
        if (elapsed >= intoViewDuration + kIntoViewGrace) {
            // Out of time (frames came too slowly, or the descendant kept
            // moving): the rest of the way at once, so that it ends in view.
            target->scrollByRecursive(d);
            stop();
            return false;
        }
        // The target is set again each frame from the current position and the distance still to
        // go, so a descendant that moves is chased. At position 200 with 50 to go it becomes 250.
        axisX.wheelTarget = double(info.x.position + d.x);
        axisY.wheelTarget = double(info.y.position + d.y);
        const qk::RectT<int> r = getScrollToRectInViewRect();
        // Arriving at the target is not enough while tracking: a second must have passed, the
        // rectangle must equal that of the last frame, and the descendant must be visible in its
        // ancestors. Layout that still shifts therefore keeps the scroll alive.
        settled = elapsed >= 1 && r == intoViewLastRect && tracked->isInViewInAncestors(root);
        intoViewLastRect = r;
    }

    qk::Vec2T<int> steps(int(axisX.smoothStep(dt)), int(axisY.smoothStep(dt)));
    // Kept because scrollByRecursive leaves the unscrolled part in steps. If 12 were wanted and 5
    // are left over, the axis is blocked.
    const qk::Vec2T<int> wanted = steps;
    target->scrollByRecursive(steps);
    const bool blockedX = wanted.x != 0 && steps.x != 0;
    const bool blockedY = wanted.y != 0 && steps.y != 0;
    // A blocked axis counts as arrived; otherwise a target beyond the end of the content would
    // keep the animation running for good.
    if (settled && (axisX.smoothReachedTarget() || blockedX) && (axisY.smoothReachedTarget() || blockedY)) {
        stop();
        return false;
    }

    info = readInfo();
    for (bool y : {false, true}) {
        ScrollerAxis& axis = y ? axisY : axisX;
        const ScrollAxisInfo a = toAxisInfo(y ? info.y : info.x);
        if (y ? blockedY : blockedX)
            axis.startSmooth(a); // it cannot go on: rest where it is
        else
            axis.followContent(a, true);
    }
    return true;
}

// ---- Zoom ------------------------------------------------------------------

void Scroller::enterWheelZooming() {
    if (state == ScrollerState::WheelZooming) return;
    stop();
    state = ScrollerState::WheelZooming;
    const ZoomInfo zoom = target->getZoomInfo();
    // Starts from the current zoom, so an entry without a new target zooms nowhere. It must follow
    // stop(), which sets the target to 1 on both axes.
    zoomTarget = {zoom.x.current, zoom.y.current};
    startZoomSmoothing(axisX, zoom.x);
    startZoomSmoothing(axisY, zoom.y);
}

void Scroller::startWheelZoom(qk::Vec2T<int> anchor) {
    // A wheel zoom in progress keeps its anchor here, whereas onWheelZoomBy and onSmoothZoomTo
    // move it.
    if (target == nullptr || state == ScrollerState::WheelZooming) return;
    enterWheelZooming();
    zoomAnchor = anchor;
}

void Scroller::onWheelZoomBy(qk::Vec2T<double> wheel, qk::Vec2T<int> anchor) {
    if (target == nullptr) return;
    enterWheelZooming();
    zoomAnchor = anchor;
    const ZoomInfo zoom = target->getZoomInfo();
    zoomTarget = {wheelZoomTarget(zoom.x, wheel.y), std::clamp(zoom.y.current, zoom.y.min, zoom.y.max)};
}

void Scroller::onSmoothZoomTo(const qk::Vec2T<double>& zoom, qk::Vec2T<int> anchor) {
    if (target == nullptr) return;
    enterWheelZooming();
    zoomAnchor = anchor;
    zoomTarget = clampZoom(target->getZoomInfo(), zoom);
}

bool Scroller::processWheelZoom(double dt) {
    const ZoomInfo zoom = target->getZoomInfo();
    bool reachedX = false, reachedY = false;
    const qk::Vec2T<double> now(zoomSmoothingStep(axisX, zoom.x, zoomTarget.x, dt, reachedX),
                                zoomSmoothingStep(axisY, zoom.y, zoomTarget.y, dt, reachedY));
    if (!reachedX || !reachedY) {
        target->setZoom(now, zoomAnchor, true);
        return true;
    }
    // Sets the exact target instead of the last smoothed value, so no small remainder is left.
    // This has to come before stop(), which resets both the zoom target and the anchor.
    target->setZoom(zoomTarget, zoomAnchor, true);
    stop();
    return false;
}

void Scroller::startPinchZoom(qk::Vec2T<int> anchor) {
    if (target == nullptr || state == ScrollerState::PinchZooming) return;
    stop();
    state = ScrollerState::PinchZooming;
    zoomAnchor = anchor;
}

bool Scroller::onPinchZoomMove(double factor, const qk::Vec2T<double>& factors, qk::Vec2T<int> anchor) {
    if (target == nullptr) return false;
    // Takes effect on the first move only. On later ones it returns early, and zoomAnchor still
    // holds the centre of the previous move.
    startPinchZoom(anchor);
    target->setZoom(pinchZoomTarget(target->getZoomInfo(), factor, factors), zoomAnchor, false);
    // The content under the fingers' centre follows it.
    const ScrollInfo info = readInfo();
    // The zoom above is applied around the old centre, and the scroll then adds the centre's own
    // movement: from 100 to 110 the position drops by 10, which carries the content along with the
    // fingers. The position is read after setZoom so that a shift made by the zoom is included.
    const qk::Vec2T<int64_t> pos(info.x.position + zoomAnchor.x - anchor.x,
                                 info.y.position + zoomAnchor.y - anchor.y);
    target->scrollTo(pos, false);
    zoomAnchor = anchor;
    return true;
}

} // namespace zr
