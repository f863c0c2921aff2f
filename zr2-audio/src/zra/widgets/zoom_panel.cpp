/*
 * Shows a design-size canvas fitted to the panel, and lets the user zoom it by wheel or pinch and
 * return to the fitted view with a button. The zoom factor is relative to the fit scale: onZoom
 * stores it and requests layout, and the preferred content size is then the design size times
 * both. Two tracked fingers first arm a pinch and start it once their span has changed enough,
 * after which each move feeds ratios to the scroller. An optional strip keeps its fitted size at
 * the bottom of the view and is placed again after each process pass and resize.
 */
#include "zra/widgets/zoom_panel.h"

#include "zr/animation/widget_scrolling.h"
#include "zr/input/touch_state.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"
#include "zra/widgets/zoom_strip.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvui {

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast
// because converting an out-of-range double to int is undefined.
int roundHalfAway(double v) {
    const double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    return int(std::clamp(r, double(INT_MIN), double(INT_MAX)));
}

// Signed distance past the limits: with a range of 0 to 100, position -15 gives -15, 120 gives 20,
// and anything inside gives 0.
int64_t axisOverscroll(const zr::ScrollInfo::Axis& a) {
    if (a.position < a.min) return a.position - a.min;
    if (a.position > a.max) return a.position - a.max;
    return 0;
}

double distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return std::hypot(double(x0) - x1, double(y0) - y1);
}

} // namespace

ZoomPanel::ZoomPanel() {
    const zr::ScrollAxisOptions options = zr::ScrollAxisOptions()
                                              .withScrollbar(zr::ScrollbarMode::Off)
                                              .withAlignContent(zr::AlignContent::Center)
                                              .withAdaptContent(zr::AdaptContent::None)
                                              .withAdaptToContent(zr::AdaptToContent::None)
                                              .withOverlay(false)
                                              .withAutoHide(false);
    setScrollAxisOptions(options);
    setClipAlways(true);
    setPaintOverflowFadeout(false);
    setContent(&canvas);
    resetButton.setClickFunction([this] { animateZoomToFit(); });
    addChildRelative(&resetButton, zr::WidgetZRel::Before, nullptr);
    addChildRelative(&popupRegion, zr::WidgetZRel::Before, nullptr);
}

// Takes the canvas, button and region out of the tree before the base destructor runs, each only
// if it still sits where the constructor put it.
ZoomPanel::~ZoomPanel() {
    if (zr::ZRWidget* root = getScrollRoot(); root != nullptr && canvas.getParent() == root) root->removeChild(&canvas);
    if (resetButton.getParent() == this) removeChild(&resetButton);
    if (popupRegion.getParent() == this) removeChild(&popupRegion);
}

void ZoomPanel::setDesignSize(double width, double height) {
    if (width == designW && height == designH) return;
    designW = width;
    designH = height;
    invalidateLayout(3);
}

int ZoomPanel::designToPx(double v) const {
    const qk::DimensionConverter conv = dimConv();
    // With equal or unset source DPI there is nothing to scale, so the value is only rounded.
    if (conv.srcDpi == conv.dstDpi || conv.srcDpi == 0) return roundHalfAway(v);
    return conv.scaleDoubleToInt(v);
}

// ---- Events and frames -----------------------------------------------------------

bool ZoomPanel::onEvent(const zr::WidgetEvent& event) {
    // Pinch tracking sees every event first. It claims only the moves of a running pinch, so touch
    // downs and ups still reach the base class.
    if (handlePinch(event)) return true;
    switch (event.type) {
    case zr::EventType::KeyDown:
    case zr::EventType::KeyUp:
    case zr::EventType::Shortcut:
        // Keys are declined here, before the scroll container could act on them.
        return false;
    case zr::EventType::Wheel:
        if (event.target != nullptr && event.target != this) {
            // The zoom anchors on the event's point, which arrives in the
            // coordinates of the widget under the pointer.
            zr::WidgetEvent own = event;
            const qk::Vec2T<int> p = convertFromRoot(event.target->convertToRoot({event.targetX, event.targetY}));
            own.targetX = p.x;
            own.targetY = p.y;
            return zr::ZRScrollContainerBase::onEvent(own);
        }
        return zr::ZRScrollContainerBase::onEvent(event);
    default:
        return zr::ZRScrollContainerBase::onEvent(event);
    }
}

void ZoomPanel::onProcess(const zr::ProcessProps& props) {
    zr::ZRScrollContainer::onProcess(props);
    // Runs after the base pass, so the strip is placed from the scroll position and zoom that pass
    // left behind.
    pollArmedSpan();
    placeStrip();
}

void ZoomPanel::onResized(qk::Vec2T<int> oldSize) {
    zr::ZRScrollContainer::onResized(oldSize);
    const qk::RectT<int> p = getPaddingRect();
    if (p.w >= 3 && p.h >= 3) {
        // The side is a twelfth of the shorter edge, held between 28 and 44 design units. At one
        // pixel per unit, a 600 x 400 area at (0, 0) gives side 33 and margin 8, so the button
        // sits at (559, 8). The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp requires.
        const int s = std::clamp(std::min(p.w, p.h) / 12, designToPx(28), std::max(designToPx(28), designToPx(44)));
        resetButton.setRect(p.x + p.w - s - s / 4, p.y + s / 4, s, s);
    }
    placeStrip();
}

// ---- Zoom and size ---------------------------------------------------------------

zr::ZoomInfo ZoomPanel::getZoomInfo() const {
    zr::ZoomInfo info;
    // Zoom 1.0 means fitted, so the user cannot shrink the canvas below the fit.
    info.x = {1.0, kMaxZoom, zoom};
    info.y = {1.0, kMaxZoom, zoom};
    info.uniform = true;
    return info;
}

double ZoomPanel::fitScaleFor(double width, double height) const {
    const qk::RectT<int> p = getPaddingRect();
    const double pw = p.w, ph = p.h;
    if (width <= 0 || height <= 0 || pw < 2 || ph < 2) return 1.0;
    const double sx = pw / width, sy = ph / height;
    // With fitWidth on, the width decides even if the height then overflows slightly. A 500 x 500
    // design in a 500 x 480 area has sx 1 and sy 0.96, so the scale is 1; at a height of 450, sy
    // is 0.9 and the smaller scale is used.
    const bool widthLed = fitWidth && sy >= sx * 0.94;
    return widthLed ? sx : std::min(sx, sy);
}

bool ZoomPanel::getPreferredSizeScrollContent(zr::PreferredSize& out, zr::SizeConstraints constraints,
                                              qk::Vec2T<int>& maxViewport) {
    if (!(designW > 0 && designH > 0))
        return zr::ZRScrollContainer::getPreferredSizeScrollContent(out, constraints, maxViewport);
    const double s = fitScale() * zoom;
    int w = std::max(1, roundHalfAway(designW * s));
    int h = std::max(1, roundHalfAway(designH * s));
    const qk::RectT<int> p = getPaddingRect();
    // At fitted zoom the content never exceeds the panel, so neither rounding nor a width-led fit
    // leaves a few pixels to scroll.
    if (zoom <= kFittedZoom && p.w >= 2 && p.h >= 2) {
        w = std::min(w, p.w);
        h = std::min(h, p.h);
    }
    // Equal minimum, preferred and maximum sizes leave the layout no freedom to stretch the
    // canvas.
    out.minWidth = out.prefWidth = out.maxWidth = w;
    out.minHeight = out.prefHeight = out.maxHeight = h;
    return true;
}

void ZoomPanel::onZoom(const qk::Vec2T<double>& newZoom, qk::Vec2T<int>, bool, bool& adjusted) {
    // The zoom is uniform, so x stands for both axes. The stored value takes effect when the
    // requested layout asks for the preferred size.
    zoom = newZoom.x;
    adjusted = true;
    showResetButton(zoom > kFittedZoom);
    invalidateLayout(3);
    invalidate();
}

void ZoomPanel::updateScrollInfoLimits(qk::Vec2T<int> contentSize) {
    // Read before the base call, which may change the limits and the position that this is
    // measured against.
    const int64_t o = axisOverscroll(getScrollInfoRef().y);
    zr::ZRScrollContainer::updateScrollInfoLimits(contentSize);
    if (stripWidget == nullptr || !(stripDesignH > 0) || !(zoom > kFittedZoom)) return;
    const double s = fitScale();
    // The strip stays at fitted size while its area in the canvas grows with the zoom, and the
    // difference is cut from the scroll range. A strip 40 high at fit scale 1 and zoom 2.5 takes
    // up 100 in the canvas, so the maximum drops by 60.
    const int extra = roundHalfAway(s * stripDesignH * zoom) - std::max(1, roundHalfAway(s * stripDesignH));
    zr::ScrollInfo& info = const_cast<zr::ScrollInfo&>(getScrollInfoRef());
    if (extra < 1 || !(info.y.max > info.y.min)) return;
    info.y.max = std::max(info.y.min, info.y.max - extra);
    // An overscroll in progress is kept relative to the new limit. If the maximum falls from 200
    // to 140 during an overscroll of 15, position 215 becomes 155; without overscroll, 200 becomes
    // 140.
    const int64_t low = info.y.min + std::min<int64_t>(o, 0);
    const int64_t high = info.y.max + std::max<int64_t>(o, 0);
    info.y.position = std::min(std::max(info.y.position, low), high);
}

void ZoomPanel::showResetButton(bool show) {
    // onZoom calls this on every zoom step, so an unchanged state must not restart the fade.
    if (show == resetShown) return;
    resetShown = show;
    if (zr::WidgetAnimationManager* wam = zr::WidgetAnimationManager::current())
        wam->abortAnimations(&resetButton, zr::WidgetAnimationOpacity::staticTypeId());
    const float target = show ? 1.0f : 0.0f;
    zr::AnimationManager* animations = zr::AnimationManager::currentOrNull();
    if (animations == nullptr) {
        resetButton.setOpacity(target);
        return;
    }
    // The fade starts at the button's current opacity, so a reversal halfway does not jump.
    animations->startAnimation(new zr::WidgetAnimationOpacity(&resetButton, resetButton.getOpacity(), target, false),
                               qk::Easing::EaseOutQuad, 0.18, zr::AnimationTimeStart::FirstUpdate, 0.0);
}

void ZoomPanel::animateZoomToFit() {
    // A running scroller or an earlier callback animation would go on changing the zoom against
    // this one, so both are stopped first.
    stopStartedScroller(true);
    if (zr::WidgetAnimationManager* wam = zr::WidgetAnimationManager::current())
        wam->abortAnimations(this, zr::WidgetAnimationCallback::staticTypeId());
    if (zoom <= 1.0) return;
    const double z0 = zoom;
    auto step = [this, z0](zr::WidgetAnimationCallback*, double p) {
        zr::ZRWidget* root = getScrollRoot();
        const qk::RectT<int> r = root != nullptr ? root->getPaddingRect() : getPaddingRect();
        // The zoom is anchored at the centre of the scroll root's padding area, offset by the
        // root's own position. It is read anew on each step, so a resize during the animation is
        // followed.
        const qk::Vec2T<int> origin = root != nullptr ? qk::Vec2T<int>{root->getRect().x, root->getRect().y}
                                                      : qk::Vec2T<int>{0, 0};
        // Linear from the starting zoom to 1: from 3, p = 0.5 gives 2 and p = 1 gives exactly 1.
        const double z = z0 + (1.0 - z0) * p;
        // Kept within the scroll limits: unlike a pinch, nothing settles an
        // overscroll afterwards, and the panel would stay off its place.
        setZoom({z, z}, {origin.x + r.x + r.w / 2, origin.y + r.y + r.h / 2}, true);
    };
    zr::AnimationManager* animations = zr::AnimationManager::currentOrNull();
    if (animations == nullptr) {
        step(nullptr, 1.0);
        return;
    }
    animations->startAnimation(new zr::WidgetAnimationCallback(this, step), qk::Easing::EaseOutCubic, 0.3,
                               zr::AnimationTimeStart::FirstUpdate, 0.0);
}

// ---- Strip -------------------------------------------------------------------------

qk::Vec2T<int64_t> ZoomPanel::overscroll() const {
    const zr::ScrollInfo& info = getScrollInfoRef();
    return {axisOverscroll(info.x), axisOverscroll(info.y)};
}

void ZoomPanel::placePopupRegion() {
    qk::RectT<int> r = getPaddingRect();
    // The region ends where the strip begins. A strip that has not been placed yet has no height
    // in stripRect, and the region then covers the whole padding area.
    if (stripWidget != nullptr && stripRect.h >= 1) r.h = std::max(0, stripRect.y - r.y);
    if (r != popupRegion.getRect()) popupRegion.setRect(r);
}

void ZoomPanel::placeStrip() {
    // Done before the early returns so that the region follows the panel even without a strip, and
    // repeated below once the strip has moved.
    placePopupRegion();
    const qk::RectT<int> p = getPaddingRect();
    if (stripWidget == nullptr || p.w < 2 || p.h < 2 || !(designW > 0 && designH > 0)) return;
    const double s = fitScale();
    const int hS = std::max(1, roundHalfAway(s * stripDesignH));
    const int wS = std::max(1, roundHalfAway(s * designW));
    const qk::RectT<int> c = convertFromRoot(canvas.getRectInRoot());
    const qk::Vec2T<int64_t> o = overscroll();
    // Adding the overscroll back gives the canvas's resting place, so the strip holds still while
    // the content is pulled past its limits.
    const int cx = int(c.x + o.x), cy = int(c.y + o.y);
    const int w = std::min({p.w, c.w, wS});
    const int left = std::max(cx, p.x), right = std::min(cx + c.w, p.x + p.w);
    int x = (left + right - w) / 2;
    x = std::max(x, p.x);
    if (x > p.x + p.w - w) x = p.x + p.w - w;
    // The strip sits at the canvas's bottom edge or the panel's, whichever is higher, but not
    // above the panel's top. With a 600 high panel, a strip 40 high and a canvas ending at 1000, y
    // is 560.
    const int y = std::max(p.y, std::min(cy + c.h, p.y + p.h) - hS);
    const qk::RectT<int> placed{x, y, w, hS};
    // This runs on each process pass, so an unchanged result must not set the rect or call
    // onStripPlaced again.
    if (placed == stripRect && s == stripScale) return;
    stripRect = placed;
    stripScale = s;
    // Compared as float because that is how the strip takes its scale; a double that float cannot
    // hold exactly would look different every time.
    if (auto* zs = zr::typedCast<ZoomStrip>(stripWidget); zs != nullptr && float(s) > 0 && float(s) != zs->getStripScale()) {
        zs->setStripScale(float(s));
        zs->invokeUIScaleUpdate(zs->ownUIScale(), true);
    }
    stripWidget->setRect(placed);
    placePopupRegion();
    onStripPlaced(stripWidget, s);
}

// ---- Pinch ---------------------------------------------------------------------------

bool ZoomPanel::zoomPossible() const {
    const zr::ZoomInfo info = getZoomInfo();
    return info.uniform ? info.x.isZoomable() : (info.x.isZoomable() || info.y.isZoomable());
}

// Positions are in root coordinates. On failure t keeps its old position.
bool ZoomPanel::refreshTouch(Tracked& t) const {
    zr::TouchState* touches = zr::ZRSystem::getTouchState();
    zr::TouchInfo* info = touches != nullptr ? touches->get(t.id) : nullptr;
    if (info == nullptr) return false;
    t.x = info->rootPos.x;
    t.y = info->rootPos.y;
    return true;
}

bool ZoomPanel::handlePinch(const zr::WidgetEvent& event) {
    // Returns the finger's index or -1, so 0 is a valid hit.
    auto isTracked = [this](uint32_t id) {
        for (int i = 0; i < trackedCount; ++i)
            if (tracked[i].id == id) return i;
        return -1;
    };
    switch (event.type) {
    case zr::EventType::TouchDown: {
        const bool inside = event.target == this || (event.target != nullptr && isAncestorOf(event.target));
        // A third finger is ignored, as is an id that would not fit the 16-bit field.
        if (!inside || trackedCount >= 2 || isTracked(event.touchId) >= 0 || event.touchId > 0xFFFF) return false;
        Tracked t;
        t.id = uint16_t(event.touchId);
        if (!refreshTouch(t)) return false;
        tracked[trackedCount++] = t;
        if (trackedCount == 2) armPinch();
        return false;
    }
    case zr::EventType::TouchMove:
        if (isTracked(event.touchId) < 0) return false;
        // Frames without layout work may skip the process pass: the span
        // is also checked as the fingers move.
        if (!pinching) {
            pollArmedSpan();
            return false;
        }
        return updatePinch();
    case zr::EventType::TouchUp:
    case zr::EventType::TouchCancel: {
        const int i = isTracked(event.touchId);
        if (i < 0) return false;
        // Closes the gap, so a remaining second finger moves to index 0 and the next touch can arm
        // a new pinch with it.
        for (int j = i; j + 1 < trackedCount; ++j) tracked[j] = tracked[j + 1];
        tracked[trackedCount - 1] = Tracked{};
        --trackedCount;
        if (trackedCount < 2) {
            armed = false;
            if (pinching) {
                pinching = false;
                if (zr::Scroller* s = zr::getScroller(this)) s->onPinchZoomReleased(1.0);
            }
        }
        return false;
    }
    default:
        return false;
    }
}

void ZoomPanel::armPinch() {
    if (!zoomPossible()) return;
    const bool a = refreshTouch(tracked[0]);
    const bool b = refreshTouch(tracked[1]);
    // Fingers on the same point, or a touch that can no longer be read, give span 0 and leave the
    // pinch unarmed.
    initialSpan = (a && b) ? roundHalfAway(distance(tracked[0].x, tracked[0].y, tracked[1].x, tracked[1].y)) : 0;
    armed = initialSpan > 0;
}

void ZoomPanel::pollArmedSpan() {
    if (!armed || pinching || trackedCount < 2) return;
    // Works on copies, so polling does not move the stored positions.
    Tracked a = tracked[0], b = tracked[1];
    if (!refreshTouch(a) || !refreshTouch(b)) return;
    const int c = roundHalfAway(distance(a.x, a.y, b.x, b.y));
    if (c < 1) return;
    const int t = std::max(0, designToPx(pinchThreshold));
    // Spreading and closing both count: with a starting span of 200 and a threshold of 20, the
    // pinch begins at 220 or at 180.
    if (t == 0 || std::abs(c - initialSpan) >= t) beginPinch();
}

void ZoomPanel::beginPinch() {
    if (!zoomPossible()) return;
    // A drag already held by the panel or a descendant is ended first, so that it does not compete
    // with the pinch for the same fingers.
    if (zr::ZRWidget* captured = getCapturedWidget();
        captured != nullptr && (captured == this || isAncestorOf(captured))) {
        captured->stopStartedScroller(false);
        captured->releaseCapture();
    }
    setCancelClick(true);
    zr::TouchState* touches = zr::ZRSystem::getTouchState();
    for (int i = 0; i < trackedCount; ++i) {
        // The ratios in updatePinch start from these positions, so the movement spent reaching the
        // threshold does not make the zoom jump.
        refreshTouch(tracked[i]);
        if (touches != nullptr) touches->setCapturedWidget(tracked[i].id, this);
    }
    zr::Scroller* scroller = zr::getOrCreateScroller(this);
    if (scroller == nullptr) return;
    const qk::Vec2T<int> mid{(tracked[0].x + tracked[1].x) / 2, (tracked[0].y + tracked[1].y) / 2};
    scroller->startPinchZoom(convertFromRoot(mid));
    // Set only after the scroller has begun the pinch, since from here on moves go to updatePinch.
    pinching = true;
}

bool ZoomPanel::updatePinch() {
    Tracked a = tracked[0], b = tracked[1];
    if (!refreshTouch(a) || !refreshTouch(b)) return false;
    // The least distance counted per axis, 100 at uiScale 1 and 125 at 1.25. It keeps fingers that
    // are nearly level on one axis from producing wild ratios there.
    const int m = (roundHalfAway(uiScale * 96.0) * 100) / 96;
    const double dx0 = std::max(m, std::abs(tracked[0].x - tracked[1].x));
    const double dy0 = std::max(m, std::abs(tracked[0].y - tracked[1].y));
    if (dx0 * dx0 + dy0 * dy0 == 0) return false;
    // Stored after the old distances are taken, so each move reports the change since the previous
    // one and not since the start.
    tracked[0] = a;
    tracked[1] = b;
    const double dx1 = std::max(m, std::abs(a.x - b.x));
    const double dy1 = std::max(m, std::abs(a.y - b.y));
    zr::Scroller* scroller = zr::getScroller(this);
    if (scroller == nullptr) return false;
    const qk::Vec2T<int> mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // If dx goes from 200 to 220 while dy stays under a minimum of 100, the overall ratio is about
    // 1.08 and the axis ratios are 1.1 and 1.
    scroller->onPinchZoomMove(std::sqrt(dx1 * dx1 + dy1 * dy1) / std::sqrt(dx0 * dx0 + dy0 * dy0),
                              {dx1 / dx0, dy1 / dy0}, convertFromRoot(mid));
    setCancelClick(true);
    return true;
}

} // namespace kvui
