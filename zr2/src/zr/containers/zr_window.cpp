/*
 * Builds a window's frame from member widgets and keeps the content clear of the title bar.
 * Settings end up in applyChromeSettings, which matches the grip, buttons and mover to the flags.
 * Geometry changes set layoutInvalid and end in validateLayout, which measures the title, resizes
 * the content by the change since the last pass, then places the bar and grip. titleExtent and
 * paddingRect carry that state between passes. The title container and grip are children in the
 * tree but members in storage, so code that walks or deletes children treats them apart.
 */
#include "zr/containers/zr_window.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/layout/layout_inflate.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <initializer_list>

namespace zr {

using namespace window_setting;

namespace {

constexpr WindowSettings kDefaultSettings =
    kTitleBar | kResizable | kCloseButton | kMaximizeButton | kCanActivate | kMovable | kRaiseWithOwner;
constexpr ZRID kActiveClass = makeZRID("active");
constexpr ZRID kMaximizeClass = makeZRID("maximize-btn");
constexpr ZRID kRestoreClass = makeZRID("restore-btn");

// Gone, not Invisible: the sizing code here counts a Gone widget as taking no room.
void showIf(ZRWidget& w, bool on) {
    w.setVisibility(on ? Visibility::Visible : Visibility::Gone);
}

} // namespace

ZRWindow::ZRWindow() {
    setViewportHandle(kNoViewport);
    mover.addCSSClass(makeZRID("mover"));
    mover.setGravity(Gravity::All);
    // The window's own input moves it by the title, with its own limits.
    mover.setBypass(true);
    titleLabel.addCSSClass(makeZRID("title"));
    titleLabel.setIgnoreInput(true);
    titleLabel.setGravity(Gravity::LeftRight);
    titleLabel.setAlignTextToParentRect(true);
    titleLabel.setSqueezable(true);
    maximizeButton.addCSSClass(kMaximizeClass);
    maximizeButton.setID(kMaximizeButtonId);
    maximizeButton.setIsFocusable(false);
    closeButton.addCSSClass(makeZRID("close-btn"));
    closeButton.setID(kCloseButtonId);
    closeButton.setIsFocusable(false);

    mover.setRect(titleContainer.getPaddingRect());
    titleLayout.setRect(mover.getPaddingRect());
    for (ZRWidget* w : std::initializer_list<ZRWidget*>{&titleLabel, &maximizeButton, &closeButton})
        titleLayout.addChildRelative(w, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    mover.addChildRelative(&titleLayout, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    {
        // Blocked so that a new window has its title bar open at once instead of sliding in.
        AnimationBlocker blocker(true);
        titleContainer.addChildRelative(&mover, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
        titleContainer.setToggle(ZRToggleContainer::Toggle::DrawerTop);
        titleContainer.setValue(1);
    }
    ZRWidget::addChildRelative(&titleContainer, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    ZRWidget::addChildRelative(&resizer, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    // titleExtent is still 0 here, so this is the full padding area, the baseline for the first
    // deltas in validateLayout.
    paddingRect = getPaddingRect();
    // Comes last because applyChromeSettings works on the parts and checks whether the grip
    // already has a parent.
    setWindowSettings(kDefaultSettings);
}

// Takes the tree apart from the leaves up. Members are destroyed before the base destructors run,
// so a part still linked would leave the base with a dangling child. Parents are checked because a
// part may be detached already, as the grip is when kResizable is off.
ZRWindow::~ZRWindow() {
    deletePlaceholder();
    // The parts are members: out of the tree before anyone deletes children.
    for (ZRWidget* w : std::initializer_list<ZRWidget*>{&closeButton, &maximizeButton, &titleLabel})
        if (w->getParent() == &titleLayout) titleLayout.removeChild(w, InvokeInfo::Internal);
    if (titleLayout.getParent() == &mover) mover.removeChild(&titleLayout, InvokeInfo::Internal);
    if (mover.getParent() == &titleContainer) titleContainer.removeChild(&mover, InvokeInfo::Internal);
    for (ZRWidget* w : std::initializer_list<ZRWidget*>{&resizer, &titleContainer})
        if (w->getParent() == this) removeChild(w, InvokeInfo::Internal);
}

// Deletes the content but keeps the frame: the parts are members and must never be deleted, so
// they leave the tree while the base clears it. The grip returns only if it was there before.
void ZRWindow::deleteAllChildren() {
    const bool grip = resizer.getParent() == this;
    for (ZRWidget* w : std::initializer_list<ZRWidget*>{&resizer, &titleContainer})
        if (w->getParent() == this) removeChild(w, InvokeInfo::Internal);
    ZRWidget::deleteAllChildren();
    ZRWidget::addChildRelative(&titleContainer, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    if (grip) ZRWidget::addChildRelative(&resizer, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
}

// ---- Title ----------------------------------------------------------------------------

void ZRWindow::setText(const qk::ImmutableString& text) {
    ZRBaseWindow::setText(text);
    titleLabel.setText(text);
    invalidateLayout(3, true);
    // An in-app title lives in the label alone; the platform is told only when the window has a
    // platform window of its own.
    if (!hasWindowSetting(kOwnPlatformWindow)) return;
    ViewportMgr* mgr = ViewportMgr::current();
    if (Viewport* vp = getOwnedViewport(); mgr != nullptr && vp != nullptr) mgr->platformSetWindowTitle(vp, text);
}

// The order matters: applyTitleSide reads the new titlePosition and turns the row and its text,
// and only then can the layout measure the extent for the new side. Layout is tried at once
// instead of waiting for onProcess.
void ZRWindow::setTitlePosition(WindowTitlePosition position) {
    if (position == titlePosition) return;
    titlePosition = position;
    applyTitleSide();
    layoutInvalid = true;
    onPaddingRectChanged(paddingRect);
}

void ZRWindow::applyTitleSide() {
    using Toggle = ZRToggleContainer::Toggle;
    AnimationBlocker blocker(true);
    const bool alongX = titleAlongX();
    titleLayout.setAxis(alongX ? LayoutAxis::X : LayoutAxis::Y);
    titleLabel.setGravity(alongX ? Gravity::LeftRight : Gravity::TopBottom);
    titleLabel.setTextDirection(alongX ? TextDirection::Horizontal : TextDirection::Down);
    Toggle drawer = Toggle::DrawerTop;
    switch (titlePosition) {
    case WindowTitlePosition::Top: drawer = Toggle::DrawerTop; break;
    case WindowTitlePosition::Left: drawer = Toggle::DrawerLeft; break;
    case WindowTitlePosition::Right: drawer = Toggle::DrawerRight; break;
    case WindowTitlePosition::Bottom: drawer = Toggle::DrawerBottom; break;
    }
    titleContainer.setToggle(drawer);
}

void ZRWindow::showTitleBar(bool show, bool animate) {
    if (!animate) {
        setWindowSetting(kTitleBar, show);
        return;
    }
    // applyChromeSettings sets the container's value under an AnimationBlocker, so the animated
    // path stores the flag itself and sets the value with no blocker around it.
    storeWindowSettings(show ? getWindowSettings() | kTitleBar : getWindowSettings() & ~kTitleBar);
    titleContainer.setValue(show ? 1 : 0);
    layoutInvalid = true;
    onPaddingRectChanged(paddingRect);
}

// ---- Settings and the active look -------------------------------------------------

void ZRWindow::onWindowSettingsChanged(WindowSettings previous) {
    ZRBaseWindow::onWindowSettingsChanged(previous);
    applyChromeSettings();
}

// Can run again at any time: it checks the grip's parent before adding or removing it, and takes
// off one maximize button class before adding the other.
void ZRWindow::applyChromeSettings() {
    const WindowSettings s = getWindowSettings();
    {
        AnimationBlocker blocker(true);
        titleContainer.setValue((s & kTitleBar) != 0 ? 1 : 0);
    }
    const bool resizable = (s & kResizable) != 0;
    if (resizable && resizer.getParent() != this)
        ZRWidget::addChildRelative(&resizer, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    else if (!resizable && resizer.getParent() == this)
        removeChild(&resizer, InvokeInfo::Internal);
    // A maximized window keeps its grip in the tree, only unseen, so placeTitleBar still positions
    // it.
    resizer.setVisibility(resizable && (s & kMaximized) == 0 ? Visibility::Visible : Visibility::Invisible);
    resizer.setIsResizeEnabled((s & kOwnPlatformWindow) == 0);
    showIf(closeButton, (s & kCloseButton) != 0);
    showIf(maximizeButton, (s & kMaximizeButton) != 0);
    // In a platform window of its own the title bar drags that window (the
    // viewport root does it); otherwise the window moves itself in-app.
    mover.setMovingEnabled((s & kMovable) != 0 && (s & (kMaximized | kDocked)) == 0);
    mover.setActsOnPlatformWindow((s & kOwnPlatformWindow) != 0);
    const bool maximized = (s & kMaximized) != 0;
    maximizeButton.removeCSSClass(maximized ? kMaximizeClass : kRestoreClass);
    maximizeButton.addCSSClass(maximized ? kRestoreClass : kMaximizeClass);
    layoutInvalid = true;
}

void ZRWindow::setActiveState(bool on) {
    ZRBaseWindow::setActiveState(on);
    mover.setState(WidgetState::Active, on);
    titleLabel.setState(WidgetState::Active, on);
    if (on)
        addCSSClass(kActiveClass);
    else
        removeCSSClass(kActiveClass);
}

// ---- Geometry -------------------------------------------------------------------------

int ZRWindow::computeTitleExtent() {
    // The extent is the bar's thickness: its height on Top or Bottom, its width on Left or Right.
    // The clamp at 0 keeps the callers' uint16_t cast from turning a negative size into a huge
    // one.
    if (titleContainer.getVisibility() == Visibility::Gone) return 0;
    const PreferredSize ps = titleContainer.getPreferredSize(SizeConstraints());
    return std::max(0, titleAlongX() ? ps.prefHeight : ps.prefWidth);
}

// Returns the stored extent, which can lag until the next layout or preferred size pass. With the
// title on Left or Right it is a width.
int ZRWindow::getTitleHeight() const {
    return titleContainer.getVisibility() == Visibility::Gone ? 0 : titleExtent;
}

// Cuts the title strip off the padding area. Top and Left also move the origin, then fall through
// to the shrinking. For an area of 0,0,400,300 and an extent of 30, Top gives 0,30,400,270 and
// Bottom gives 0,0,400,270. A window smaller than its title gets an empty area, not a negative
// one.
qk::RectT<int> ZRWindow::contentRectFor(int extent) const {
    qk::RectT<int> r = ZRWidget::getPaddingRect();
    switch (titlePosition) {
    case WindowTitlePosition::Top: r.y += extent; [[fallthrough]];
    case WindowTitlePosition::Bottom: r.h -= extent; break;
    case WindowTitlePosition::Left: r.x += extent; [[fallthrough]];
    case WindowTitlePosition::Right: r.w -= extent; break;
    }
    r.w = std::max(r.w, 0);
    r.h = std::max(r.h, 0);
    return r;
}

qk::RectT<int> ZRWindow::getPaddingRect() const {
    return contentRectFor(titleExtent);
}

// Own parts are skipped because the title is added below as titleExtent and would otherwise count
// twice. This also refreshes titleExtent, so a size query can change what getPaddingRect returns.
PreferredSize ZRWindow::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize s;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (isOwnPart(c) || c->getVisibility() == Visibility::Gone || c->isDying()) continue;
        s.add(c->getPreferredSize(constraints));
    }
    const qk::EdgeInset& p = getPadding();
    const int padW = p.left + p.right, padH = p.top + p.bottom;
    s.minWidth += padW, s.prefWidth += padW, s.maxWidth += padW;
    s.minHeight += padH, s.prefHeight += padH, s.maxHeight += padH;
    titleExtent = uint16_t(computeTitleExtent());
    if (titleAlongX())
        s.minHeight += titleExtent, s.prefHeight += titleExtent, s.maxHeight += titleExtent;
    else
        s.minWidth += titleExtent, s.prefWidth += titleExtent, s.maxWidth += titleExtent;
    return s;
}

// ---- Layout ---------------------------------------------------------------------------

void ZRWindow::validateLayout() {
    const qk::RectT<int>& r = getRect();
    // Leaves layoutInvalid as it is, so a stale window without a size is tried again from
    // onProcess.
    if (r.w <= 0 || r.h <= 0) return;
    // Without a parent only the baseline is updated. Clearing contentLaidOut makes the next pass
    // with a parent go through the content even if the area is the same.
    if (getParent() == nullptr) {
        paddingRect = getPaddingRect();
        contentLaidOut = false;
        return;
    }
    layoutInvalid = false;
    titleExtent = uint16_t(computeTitleExtent());
    const qk::RectT<int> content = getPaddingRect();
    if (!contentLaidOut || content != paddingRect) {
        contentLaidOut = true;
        // Children that have a size are adjusted by the change since the last pass. If a title of
        // 30 appears at the top of a 400 by 300 area, dy is 30 and dh is -30. When only a new
        // child caused the pass, all four are 0 for its siblings. paddingRect is replaced after
        // the loop because the deltas need the old area.
        const int dx = content.x - paddingRect.x, dy = content.y - paddingRect.y;
        const int dw = content.w - paddingRect.w, dh = content.h - paddingRect.h;
        for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (isOwnPart(c)) continue;
            if (c->getRect().w <= 0 || c->getRect().h <= 0)
                c->setRect(content);
            else
                applyDefaultGravityResize(c, dx, dy, dw, dh);
        }
        paddingRect = content;
    }
    placeTitleBar();
}

void ZRWindow::placeTitleBar() {
    // Uses ZRWidget's rectangle because the override in this class has already cut off the strip
    // that the bar goes into.
    const qk::RectT<int> p = ZRWidget::getPaddingRect();
    const int e = titleExtent;
    qk::RectT<int> bar;
    switch (titlePosition) {
    case WindowTitlePosition::Top: bar = {p.x, p.y, p.w, e}; break;
    case WindowTitlePosition::Bottom: bar = {p.x, p.y + p.h - e, p.w, e}; break;
    case WindowTitlePosition::Left: bar = {p.x, p.y, e, p.h}; break;
    case WindowTitlePosition::Right: bar = {p.x + p.w - e, p.y, e, p.h}; break;
    }
    titleContainer.setRect(bar);
    if (resizer.getParent() != this) return;
    // The grip sits in the bottom right corner of the whole padding area, title strip included: 16
    // by 16 in 0,0,400,300 goes to 384,284.
    const PreferredSize grip = resizer.getPreferredSize(SizeConstraints());
    resizer.setRect(p.x + p.w - grip.prefWidth, p.y + p.h - grip.prefHeight, grip.prefWidth, grip.prefHeight);
}

// validateLayout doesn't read layoutInvalid itself. The flag is set first so that a pass that
// returns early is repeated from onProcess.
void ZRWindow::onPaddingRectChanged(const qk::RectT<int>&) {
    layoutInvalid = true;
    validateLayout();
}

void ZRWindow::onResized(qk::Vec2T<int>) {
    layoutInvalid = true;
    validateLayout();
}

LayoutInvalidation ZRWindow::onInvalidateLayout(LayoutInvalidation level) {
    if (level > 1) layoutInvalid = true;
    return ZRBaseWindow::onInvalidateLayout(level);
}

void ZRWindow::onProcess(const ProcessProps& props) {
    ZRBaseWindow::onProcess(props);
    // Changes that only set the flag are gathered into one pass here.
    if (layoutInvalid) validateLayout();
}

void ZRWindow::onChildAdded(ZRWidget* child, InvokeInfo info) {
    ZRBaseWindow::onChildAdded(child, info);
    if (info != InvokeInfo::Normal || isOwnPart(child)) return;
    // A new content child with no rectangle yet gets the content area.
    contentLaidOut = false;
    layoutInvalid = true;
    // Keeps the grip in front of the new content, which could otherwise cover the corner.
    if (resizer.getParent() == this) resizer.setZ(WidgetZ::Front);
}

void ZRWindow::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                               ZRWidget* firstChild) {
    const qk::RectT<int>& r = getRect();
    // A window 12 high with a title extent of 30 would paint the bar 18 past its lower edge, so a
    // window that short clips its children to its own rectangle.
    if (r.h >= titleExtent) {
        ZRBaseWindow::onPaintChildren(list, props, clip, firstChild);
        return;
    }
    const qk::RectT<int> own{0, 0, r.w, r.h};
    list->pushState();
    list->intersectScissor(own);
    ZRBaseWindow::onPaintChildren(list, props, clip.clip(own), firstChild);
    list->popState();
}

void ZRWindow::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) setTitlePosition(inflateEnum(node, "title-position", titlePosition, inflateLogger(info)));
    ZRBaseWindow::onInflate(info);
}

// ---- Border zones, hit testing and the pointer --------------------------------------

int ZRWindow::getBorderHitPadding(bool touch) const {
    const ContextOptions& o = ZRSystem::getOptions();
    return dimConv().scaleInt(touch ? o.windowBorderTouchHitSize : o.windowBorderMouseHitSize);
}

// The band reaches c pixels to both sides of an edge, in the window's own coordinates. For a 400
// by 300 window and a band of 6, the point -3,298 is near the left and bottom edges and gives
// kBottomLeft. Left is tested before right and top before bottom, so they win where a tiny
// window's bands overlap.
int ZRWindow::hitTestBorder(qk::Vec2T<int> p, bool touch) const {
    using namespace border_zone;
    if (!isResizeable()) return kNone;
    const int c = getBorderHitPadding(touch);
    const int w = getRect().w, h = getRect().h;
    auto near = [c](int v, int edge) { return v >= edge - c && v <= edge + c; };
    const bool top = near(p.y, 0), bottom = near(p.y, h);
    if (near(p.x, 0)) return top ? kTopLeft : (bottom ? kBottomLeft : kLeft);
    if (near(p.x, w)) return top ? kTopRight : (bottom ? kBottomRight : kRight);
    if (top) return kTop;
    if (bottom) return kBottom;
    return kNone;
}

HitStatus ZRWindow::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    if (getIgnoreInput() || hasState(WidgetState::Disabled) || isDying() ||
        getVisibility() != Visibility::Visible || !(getOpacity() > 0))
        return HitStatus::None;
    // The hit area grows by the wider of the border and the resize band, so the outer half of the
    // band that hitTestBorder accepts counts as a hit too. A window that can't be resized grows by
    // its border alone.
    const qk::EdgeInset b = getBorderWidthInset();
    const int c = isResizeable() ? getBorderHitPadding(touch) : 0;
    const qk::RectT<int> area = qk::RectT<int>(0, 0, getRect().w, getRect().h)
                                    .expand(std::max<int>(b.left, c), std::max<int>(b.top, c),
                                            std::max<int>(b.right, c), std::max<int>(b.bottom, c));
    if (!area.contains(point)) return HitStatus::None;
    // One flag closes off the window itself, the other its children; both together leave nothing
    // to hit.
    const bool direct = getIgnoreDirectInput(), children = getNoInputToChildren();
    if (direct && children) return HitStatus::None;
    if (direct) return HitStatus::HitChildrenOnly;
    if (children) return HitStatus::HitNoChildren;
    return HitStatus::Hit;
}

MouseCursor ZRWindow::onGetMouseCursor() {
    if (!isResizeable()) return {};
    // Indexed by border_zone, so the order must follow those constants: 5 is kTopLeft and gives
    // NwResize.
    static constexpr MouseCursorKind kCursors[] = {
        MouseCursorKind::Default,  MouseCursorKind::NResize,  MouseCursorKind::SResize,
        MouseCursorKind::WResize,  MouseCursorKind::EResize,  MouseCursorKind::NwResize,
        MouseCursorKind::NeResize, MouseCursorKind::SwResize, MouseCursorKind::SeResize};
    // While the window holds the capture, the stored resizeZone decides, so the cursor stays the
    // same when the pointer leaves the border during a drag.
    int zone = 0;
    if (getCapturedWidget() == this)
        zone = resizeZone;
    else if (getHoveredWidget() == this)
        zone = hitTestBorder(convertFromRoot(getMouseMoveRootPos()), false);
    if (zone <= 0 || zone > 8) return {};
    return MouseCursor(int32_t(kCursors[zone]));
}

} // namespace zr
