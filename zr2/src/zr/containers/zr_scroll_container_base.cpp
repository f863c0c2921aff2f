/*
 * Keeps one shared ScrollInfo in step with the scroll root, the two bars, the header strip and the
 * content. Changes mark the layout dirty; onProcess then runs validateLayout, which measures the
 * content, decides which bars show, places the parts, and finally derives the limits and feeds
 * them to the bars. After the children have been processed, automatic bars are compared with the
 * current limits, and another layout may be requested. Wheel, key and bar input ends in a new
 * position, and scrollTo stores it, notifies onScroll and refreshes the bars. A subclass has to
 * set scrollRoot; until it does, the page size is zero.
 */
#include "zr/containers/zr_scroll_container_base.h"

#include "zr/animation/scroller.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/containers/scroll_bar_visibility.h"
#include "zr/containers/scroll_geometry.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/edge_fade_style.h"
#include "zr/layout/layout_inflate.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/process_props.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// A side of this size or more is treated as unbounded: bars, padding and header are not subtracted
// from it.
constexpr int kMaxSide = 30000;

// Clamps before narrowing, because a negative int would wrap in uint16_t: -1 would become 65535
// and look like a huge side.
uint16_t toConstraint(int v) { return uint16_t(std::clamp(v, 0, kMaxSide)); }

// Subtracts used room from a constraint without going below 0. An unbounded side stays unbounded,
// and a result above 29999, possible when the amount is negative, becomes kMaxSide again. For
// example, 300 less 22 gives 278, 10 less 22 gives 0, and 30000 less 22 stays 30000.
int reduceConstraint(int c, int by) {
    if (c >= kMaxSide) return kMaxSide;
    const int v = std::max(0, c - by);
    return v > 29999 ? kMaxSide : v;
}

// Tells whether content must be measured with room left for a bar. An automatic bar counts while
// it is on screen, so the answer depends on the previous layout; an overlay bar never counts.
bool reservesRoom(const ScrollAxisOptions& o, bool shownNow) {
    return !o.overlay && (o.scrollbar == ScrollbarMode::On || (o.scrollbar == ScrollbarMode::Auto && shownNow));
}

} // namespace

// headerRoot is built from scrollInfo, so scrollInfo has to stay declared before it in the class:
// members are constructed in declaration order, whatever the initializer list says.
ZRScrollContainerBase::ZRScrollContainerBase()
    : headerRoot(scrollInfo), hBar(LayoutAxis::X), vBar(LayoutAxis::Y) {
    setGravity(Gravity::All);
    headerRoot.setLockY(true);
    // The bars and corner start hidden, and validateLayout turns them on once it knows the sizes.
    hBar.setVisibility(Visibility::Invisible);
    vBar.setVisibility(Visibility::Invisible);
    corner.setVisibility(Visibility::Invisible);
    corner.setPaintParentBackground(true);
    for (ZRScrollBar* bar : {&hBar, &vBar}) {
        bar->setWheelEnabled(false);
        bar->setHideFullThumb(false);
    }
    for (ZRWidget* w : std::initializer_list<ZRWidget*>{&hBar, &vBar, &corner, &headerRoot})
        addChildRelative(w, WidgetZRel::Before, nullptr);
}

// The parts are members and not heap objects, so they leave the child list before their own
// destructors run. The parent check skips a part that is no longer a child of this widget.
// scrollRoot is not in the list: when it is a member of a subclass, it has already been destroyed
// by the time this body runs.
ZRScrollContainerBase::~ZRScrollContainerBase() {
    for (ZRWidget* w : std::initializer_list<ZRWidget*>{&headerRoot, &corner, &vBar, &hBar})
        if (w->getParent() == this) removeChild(w);
}

void ZRScrollContainerBase::deleteAllChildren() {
    // The bars, corner and roots are members: take them out, delete the
    // rest, and put them back in their order.
    ZRWidget* parts[8];
    int count = 0;
    // Collects first and removes in a second loop, so that the walk does not follow sibling links
    // that a removal has changed. Five different parts can match at most, which fits the array.
    // The order saved is the current one, so a bar that was moved by afterAxisOptionsChanged keeps
    // its place among the parts.
    for (ZRWidget* c = getFirstChild(); c != nullptr && count < 8; c = c->getNextSibling()) {
        const bool member = c == &hBar || c == &vBar || c == &corner || c == &headerRoot || c == scrollRoot;
        if (member) parts[count++] = c;
    }
    for (int i = 0; i < count; ++i) removeChild(parts[i]);
    ZRWidget::deleteAllChildren();
    for (int i = 0; i < count; ++i) addChildRelative(parts[i], WidgetZRel::Before, nullptr);
}

// ---- Options -------------------------------------------------------------------

void ZRScrollContainerBase::setScrollAxisOptions(const ScrollAxisOptions& options) {
    // Returns early when both axes already match; if one differs, both bars are set up again.
    if (axisX == options && axisY == options) return;
    axisX = options;
    axisY = options;
    afterAxisOptionsChanged(hBar, axisX);
    afterAxisOptionsChanged(vBar, axisY);
}

void ZRScrollContainerBase::setScrollAxisOptionsX(const ScrollAxisOptions& options) {
    if (axisX == options) return;
    axisX = options;
    afterAxisOptionsChanged(hBar, axisX);
}

void ZRScrollContainerBase::setScrollAxisOptionsY(const ScrollAxisOptions& options) {
    if (axisY == options) return;
    axisY = options;
    afterAxisOptionsChanged(vBar, axisY);
}

// Brings a bar in line with options that are already stored. An auto-hiding overlay bar gets
// opacity 0, which barShown reports as not shown even while its visibility is Visible.
void ZRScrollContainerBase::afterAxisOptionsChanged(ZRScrollBar& bar, const ScrollAxisOptions& options) {
    bar.setHideFullThumb(options.scrollbar == ScrollbarMode::On);
    // An overlay bar floats above the content; auto-hiding ones start hidden.
    bar.setOpacity(options.overlay && options.autoHide ? 0.0f : 1.0f);
    constexpr ZRID kOverlayClass = makeZRID("overlay");
    if (!options.overlay) bar.removeCSSClass(kOverlayClass);
    if (options.overlay) {
        bar.addCSSClass(kOverlayClass);
        // Taking the bar out and adding it again changes its place among the siblings, which is
        // what puts it above the content. The bar is a member, so removing it does not end its
        // life.
        removeChild(&bar);
        addChildRelative(&bar, WidgetZRel::Before, nullptr);
    }
    // A level above 1 sets layoutDirty in onInvalidateLayout; without that, validateLayout would
    // return at once and the new options would have no effect on the layout.
    invalidateLayout(3);
}

void ZRScrollContainerBase::setPaintOverflowFadeout(bool on) {
    if (paintOverflowFadeout == on) return;
    paintOverflowFadeout = on;
    invalidate();
}

void ZRScrollContainerBase::setClipAlways(bool on) {
    if (clipAlways == on) return;
    clipAlways = on;
    invalidate();
}

void ZRScrollContainerBase::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Each block starts from the options it replaces, so absent or
        // unknown words keep what was there.
        if (ZRNode* both = node->getNodeInternal("scroll-axis")) {
            ScrollAxisOptions o = axisX;
            WidgetsReader::readScrollAxisOptions(info, both, o);
            setScrollAxisOptions(o);
        }
        // The per-axis blocks are read after the shared one, so they start from its result and can
        // override single values for their axis.
        if (ZRNode* x = node->getNodeInternal("scroll-axis-x")) {
            ScrollAxisOptions o = axisX;
            WidgetsReader::readScrollAxisOptions(info, x, o);
            setScrollAxisOptionsX(o);
        }
        if (ZRNode* y = node->getNodeInternal("scroll-axis-y")) {
            ScrollAxisOptions o = axisY;
            WidgetsReader::readScrollAxisOptions(info, y, o);
            setScrollAxisOptionsY(o);
        }
        // Each of these reads passes the current value as its default, so an absent attribute
        // leaves the setting alone.
        setWheelScrolling(inflateEnum(node, "wheel-scroll", wheelScrolling, logger));
        setScrollbarFadeDelay(node->getValueInt("scrollbar-fade-delay", scrollbarFadeDelay, logger));
        setPaintOverflowFadeout(node->getValueBool("overflow-fadeout", paintOverflowFadeout, logger));
        setClipAlways(node->getValueBool("clip-always", clipAlways, logger));
        setResizeAutoScroll(node->getValueBool("resize-scroll", resizeAutoScroll, logger));
        setDisableOverscroll(node->getValueBool("disable-overscroll", disableOverscroll, logger));
        setScrollPredominantAxis(node->getValueBool("scroll-predominant-axis", scrollPredominantAxis, logger));
    }
    ZRWidget::onInflate(info);
}

// Adds flags to those of ZRWidget and clears none, so an option set by the base stays on even when
// the matching switch here is off.
ScrollOptions ZRScrollContainerBase::getScrollOptions() const {
    ScrollOptions o = ZRWidget::getScrollOptions();
    if (disableOverscroll) o.optionFlags |= ScrollOptions::kNoOverscroll;
    if (scrollPredominantAxis) o.lockFlags |= ScrollOptions::kLockDominantAxis;
    return o;
}

// ---- Geometry ------------------------------------------------------------------

bool ZRScrollContainerBase::barShown(const ZRWidget& w) const {
    return w.getVisibility() == Visibility::Visible && w.getOpacity() > 0.0f;
}

// The area left beside the solid bars that are on screen. With a 200 by 100 container and a shown
// horizontal bar 10 high, the result is 200 by 90; an overlay bar would leave it at 200 by 100.
// The header is not taken off here.
qk::RectT<int> ZRScrollContainerBase::getPaddingRect() const {
    const qk::RectT<int>& r = getRect();
    int w = r.w;
    int h = r.h;
    if (barShown(hBar) && !axisX.overlay) h -= hBar.getRect().h;
    if (barShown(vBar) && !axisY.overlay) w -= vBar.getRect().w;
    return {0, 0, w, h};
}

// The page is the scroll root's padding rect and not the container's, so header and solid bars are
// already excluded. It is current only after validateLayout has placed the root.
qk::Vec2T<int> ZRScrollContainerBase::getPageSize() {
    if (scrollRoot == nullptr) return {0, 0};
    const qk::RectT<int> p = scrollRoot->getPaddingRect();
    return {p.w, p.h};
}

void ZRScrollContainerBase::updateScrollInfoLimits(qk::Vec2T<int> contentSize) {
    const qk::Vec2T<int> page = getPageSize();
    ScrollGeometry::updateLimits(scrollInfo.x, contentSize.x, page.x);
    ScrollGeometry::updateLimits(scrollInfo.y, contentSize.y, page.y);
}

void ZRScrollContainerBase::updateScrollBars() {
    // The bars report these changes; they must not scroll the content back.
    const bool wasSuspended = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    const qk::Vec2T<int> page = getPageSize();
    const std::pair<ZRScrollBar*, std::pair<const ScrollInfo::Axis*, int>> axes[] = {
        {&hBar, {&scrollInfo.x, page.x}}, {&vBar, {&scrollInfo.y, page.y}}};
    for (const auto& [bar, axis] : axes) {
        const ScrollGeometry::Thumb t = ScrollGeometry::thumb(*axis.first, axis.second);
        bar->setLimits(double(axis.first->min), double(axis.first->max), double(t.visible));
        bar->setValueDouble(t.value);
    }
    // Restores the earlier state instead of clearing the flag, so a caller that had suspended
    // events itself still has them suspended afterwards.
    setFlag(wflag::kEventsSuspended, wasSuspended);
}

void ZRScrollContainerBase::validateLayoutForSize() {
    validateLayout({toConstraint(getRect().w), toConstraint(getRect().h)});
}

// Does the whole layout in one pass: measure, choose bars, place the parts, size the content, then
// update limits and bars. The order matters because later steps read what earlier ones set. It
// does nothing unless layoutDirty is set.
void ZRScrollContainerBase::validateLayout(SizeConstraints constraints) {
    if (!layoutDirty) return;
    // Cleared before the work starts, so an invalidation raised during the layout sets it again
    // and is not lost.
    layoutDirty = false;
    const int width = constraints.width;
    const int height = constraints.height;
    const SizeConstraints none;
    const int hThick = hBar.getPreferredSize(none).prefHeight;
    const int vThick = vBar.getPreferredSize(none).prefWidth;
    // Room for an automatic bar is reserved if the previous layout showed it. With width 300, a
    // bar 12 thick and 5 padding on both sides, the content is measured at 278 with the bar and at
    // 290 without it.
    const int reserveV = reservesRoom(axisY, barShown(vBar)) ? vThick : 0;
    const int reserveH = reservesRoom(axisX, barShown(hBar)) ? hThick : 0;

    const qk::EdgeInset& pad = getPadding();
    const int padX = pad.left + pad.right;
    const int padY = pad.top + pad.bottom;
    SizeConstraints contentC;
    contentC.width = uint16_t(reduceConstraint(width, reserveV + padX));
    contentC.height = uint16_t(reduceConstraint(height, reserveH + padY));

    // These values stand if there is no content: the return value is not checked here, and a
    // subclass may leave the struct untouched. The viewport cap matters for the preferred size and
    // is ignored in this pass.
    PreferredSize content{0, 0, 10000, 0, 0, 10000, 0};
    qk::Vec2T<int> cap{0, 0};
    getPreferredSizeScrollContent(content, contentC, cap);

    // The header widens the content and takes its height from the top.
    int headerHeight = 0;
    ZRWidget* header = headerRoot.getFirstChild();
    // A header that is Invisible still takes its height; Gone gives the space up. The height is
    // limited to that of the container, so the scroll root does not get a negative height from the
    // header alone.
    if (header != nullptr && header->getVisibility() != Visibility::Gone) {
        const PreferredSize hs = header->getPreferredSize(contentC);
        content.prefWidth = std::max(content.prefWidth, hs.prefWidth);
        headerHeight = std::min(hs.prefHeight, height);
        headerRoot.setVisibility(Visibility::Visible);
    } else {
        headerRoot.setVisibility(Visibility::Gone);
    }

    // An axis that may not shrink gets its preferred size as minimum. Both the bar decision and
    // the fit step below work from the minimum, so this is what makes such content scroll instead
    // of being squeezed.
    if (!axisX.shrinks()) content.minWidth = content.prefWidth;
    if (!axisY.shrinks()) content.minHeight = content.prefHeight;
    // The content was measured without padding, so it is added back here. From this point the
    // sizes include it, until it is taken off again for the header and content rects.
    content.minWidth += padX;
    content.prefWidth += padX;
    content.maxWidth += padX;
    content.minHeight += padY;
    content.prefHeight += padY;
    content.maxHeight += padY;

    // The minimum sizes go in, since content that can shrink into the view needs no bar. The
    // header is taken off the height because it does not scroll vertically.
    const ScrollBarVisibility vis = ScrollBarVisibility::solve(axisX, axisY, content.minWidth, content.minHeight,
                                                               width, height - headerHeight, hThick, vThick);
    hBar.setVisibility(vis.showX ? Visibility::Visible : Visibility::Invisible);
    // The corner follows the horizontal bar alone. That is enough, because its rect is as wide as
    // the room the vertical bar takes, and so is empty when that bar is hidden or overlaid.
    corner.setVisibility(vis.showX ? Visibility::Visible : Visibility::Invisible);
    vBar.setVisibility(vis.showY ? Visibility::Visible : Visibility::Invisible);

    const int bottom = vis.showX && !axisX.overlay ? hThick : 0;
    const int right = vis.showY && !axisY.overlay ? vThick : 0;
    // A solid vertical bar runs from the top, beside the header, while an overlay one starts below
    // it. Take 300 by 200, a header of 20 and two solid bars 10 thick: the vertical bar is at
    // 290,0 with size 10 by 190, the horizontal one at 0,190 with size 290 by 10, and the scroll
    // root at 0,20 with size 290 by 170.
    const int top = axisY.overlay ? headerHeight : 0;
    hBar.setOuterRect({0, height - hThick, width - right, hThick});
    vBar.setOuterRect({width - vThick, top, vThick, height - bottom - top});
    corner.setOuterRect({width - right, height - bottom, right, bottom});
    if (scrollRoot != nullptr) scrollRoot->setOuterRect({0, headerHeight, width - right, height - bottom - headerHeight});
    // Read back from the root after placing it, so the content is fitted to the rect the root
    // really has and the header gets the same width.
    const int viewW = scrollRoot != nullptr ? scrollRoot->getRect().w : width - right;
    const int viewH = scrollRoot != nullptr ? scrollRoot->getRect().h : height - bottom - headerHeight;
    headerRoot.setOuterRect({0, 0, viewW, headerHeight});

    // Picks the content size on one axis. In a view of 300, a preferred 200 stays 200, or becomes
    // 300 if the axis grows. A preferred 400 with minimum 150 shrinks to 300; with minimum 350 it
    // stays at 350 and is larger than the view.
    auto fit = [](const ScrollAxisOptions& o, int pref, int min, int view) {
        const int grown = o.grows() ? std::max(pref, view) : pref;
        return grown <= view ? grown : std::max(min, view);
    };
    // Offset for content smaller than the view. With a view of 300 and content of 200 there are
    // 100 free, so End gives 100, Center 50 and other alignments 0. Content larger than the view
    // starts at 0.
    auto spare = [](const ScrollAxisOptions& o, int view, int size) {
        const int free = std::max(0, view - size);
        return o.align == AlignContent::End ? free : o.align == AlignContent::Center ? free / 2 : 0;
    };
    const int contentW = fit(axisX, content.prefWidth, content.minWidth, viewW);
    const int contentH = fit(axisY, content.prefHeight, content.minHeight, viewH);
    contentOrigin = {spare(axisX, viewW, contentW) + pad.left, spare(axisY, viewH, contentH) + pad.top};
    // The header shares the content's x offset and width, which keeps the two aligned while they
    // scroll sideways.
    if (header != nullptr) header->setOuterRect({contentOrigin.x, 0, contentW - padX, headerHeight});
    setContentRect({contentOrigin.x, contentOrigin.y, contentW - padX, contentH - padY});
    // The limits use the size with padding, so the padding can be scrolled into view too. This
    // needs the scroll root already placed, as getPageSize reads its rect, and has to come before
    // updateScrollBars, which reads the limits.
    updateScrollInfoLimits({contentW, contentH});
    updateScrollBars();
}

// Starts from a default size, adapts it to content and header as the axis options allow, then adds
// room for bars and header. It relies on the visibility left by the last layout for automatic bars
// and for the header root, so the answer can change once a layout has run.
PreferredSize ZRScrollContainerBase::onCalculatePreferredContentSize(SizeConstraints constraints) {
    // Scales the defaults by uiScale and rounds: 50 becomes 75 at a scale of 1.5.
    auto dip = [this](int v) { return int(std::lround(v * uiScale)); };
    PreferredSize result{dip(50), dip(100), 10000, dip(50), dip(100), 10000, 0};
    const SizeConstraints none;
    const int hThick = hBar.getPreferredSize(none).prefHeight;
    const int vThick = vBar.getPreferredSize(none).prefWidth;
    SizeConstraints reduced = constraints;
    if (constraints.width < kMaxSide && reservesRoom(axisY, barShown(vBar)))
        reduced.width = uint16_t(std::max(0, constraints.width - vThick));
    if (constraints.height < kMaxSide && reservesRoom(axisX, barShown(hBar)))
        reduced.height = uint16_t(std::max(0, constraints.height - hThick));

    PreferredSize content{0, 0, 10000, 0, 0, 10000, 0};
    qk::Vec2T<int> cap{0, 0};
    const bool hasContent = getPreferredSizeScrollContent(content, reduced, cap);
    ZRWidget* header = headerRoot.getFirstChild();
    int headerHeight = 0;
    if (header != nullptr) {
        const PreferredSize hs = header->getPreferredSize(reduced);
        headerHeight = barShown(headerRoot) ? hs.prefHeight : 0;
        // With content, the header widens the content's sizes before they are adapted. Without
        // content, the header alone shapes the width and the height keeps its default.
        if (hasContent) {
            content.minWidth = std::max(content.minWidth, hs.minWidth);
            content.prefWidth = std::max(content.prefWidth, hs.prefWidth);
            content.maxWidth = std::max(content.maxWidth, hs.maxWidth);
            content.minHeight = std::max(content.minHeight, hs.minHeight);
        } else {
            ScrollGeometry::adaptPreferredSizeToContent(result, hs, axisX.adaptToContent, ScrollGeometry::Axis::X);
        }
    }
    if (hasContent) {
        ScrollGeometry::adaptPreferredSizeToContent(result, content, axisX.adaptToContent, ScrollGeometry::Axis::X);
        ScrollGeometry::adaptPreferredSizeToContent(result, content, axisY.adaptToContent, ScrollGeometry::Axis::Y);
        // The content's dependency bits are passed on just for an axis that adapts to the content:
        // 1 goes with X and 2 with Y.
        if ((content.dependency & 1) && axisX.adaptToContent != AdaptToContent::None) result.dependency |= 1;
        if ((content.dependency & 2) && axisY.adaptToContent != AdaptToContent::None) result.dependency |= 2;
    }

    // An unbounded height is not reduced by the header, so it is still recognised as unbounded. A
    // positive cap then narrows the room used for the bar decision: 400 available with a cap of
    // 120 counts as 120.
    int availW = constraints.width;
    int availH = constraints.height >= kMaxSide ? kMaxSide : constraints.height - headerHeight;
    if (cap.x > 0) availW = std::min(availW, cap.x);
    if (cap.y > 0) availH = std::min(availH, cap.y);
    const ScrollBarVisibility vis = ScrollBarVisibility::solve(axisX, axisY, result.prefWidth, result.prefHeight,
                                                               availW, availH, hThick, vThick);
    if (cap.x > 0) {
        result.maxWidth = std::min(result.maxWidth, cap.x);
        // The minimum may not exceed the cap: a minimum of 250 with a preferred 300 and a cap of
        // 200 becomes 200. Bars and header are added later and come on top of it.
        result.minWidth = std::min(result.minWidth, std::min(result.prefWidth, cap.x));
    }
    if (cap.y > 0) {
        result.maxHeight = std::min(result.maxHeight, cap.y);
        result.minHeight = std::min(result.minHeight, std::min(result.prefHeight, cap.y));
    }
    // A bar takes room when it will show, or while an automatic one is
    // still on screen.
    auto takesRoom = [this](bool show, const ScrollAxisOptions& o, const ZRWidget& bar) {
        if (o.overlay) return false;
        return show || (o.scrollbar == ScrollbarMode::Auto && barShown(bar));
    };
    // The bar room crosses axes: a horizontal bar adds to the height and a vertical one to the
    // width.
    if (takesRoom(vis.showX, axisX, hBar)) {
        result.minHeight += hThick;
        result.prefHeight += hThick;
    }
    if (takesRoom(vis.showY, axisY, vBar)) {
        result.minWidth += vThick;
        result.prefWidth += vThick;
    }
    result.minHeight += headerHeight;
    result.prefHeight += headerHeight;
    // The additions above changed minimum and preferred but not the maximum, so the order minimum,
    // preferred, maximum is restored here. For 100, 80 and 90 the result is 100, 100 and 100.
    result.prefWidth = std::max(result.minWidth, result.prefWidth);
    result.maxWidth = std::max(result.maxWidth, result.prefWidth);
    result.prefHeight = std::max(result.minHeight, result.prefHeight);
    result.maxHeight = std::max(result.maxHeight, result.prefHeight);
    auto dependsOnOther = [](const ScrollAxisOptions& o) { return o.scrollbar == ScrollbarMode::Auto && !o.overlay; };
    // An automatic solid bar appears because of one axis and takes room on the other, so the bits
    // are crossed compared with those of the content: axisX sets 2 and axisY sets 1.
    if (dependsOnOther(axisX)) result.dependency |= 2;
    if (dependsOnOther(axisY)) result.dependency |= 1;
    return result;
}

void ZRScrollContainerBase::onProcess(const ProcessProps&) { validateLayoutForSize(); }

// Runs after the children because content may replace the limits itself while it is laid out,
// through getScrollInfoMutable or setScrollAxisY. A maximum of 0 or less means there is nothing to
// scroll.
void ZRScrollContainerBase::onProcessAfterChildren() {
    // An automatic bar whose need changed since the last layout: overlay
    // bars switch at once, others ask for one more layout.
    bool relayout = false;
    bool pendingSolid = false;
    const std::pair<ZRScrollBar*, std::pair<const ScrollAxisOptions*, int64_t>> axes[] = {
        {&hBar, {&axisX, scrollInfo.x.max}}, {&vBar, {&axisY, scrollInfo.y.max}}};
    for (const auto& [bar, a] : axes) {
        const ScrollAxisOptions& o = *a.first;
        if (o.scrollbar != ScrollbarMode::Auto) continue;
        const bool shown = barShown(*bar);
        if (shown && a.second <= 0) {
            if (o.overlay)
                bar->setVisibility(Visibility::Invisible);
            else
                relayout = true;
        } else if (!shown && a.second > 0) {
            if (o.overlay)
                bar->setVisibility(Visibility::Visible);
            else
                pendingSolid = true;
        }
    }
    // The latch keeps a solid bar that is needed but still hidden from requesting a layout on
    // every pass. The first pass with a maximum of 40 sets the latch and asks for a layout; if the
    // bar is still hidden on the next pass, no new request is made. A bar that has to go away
    // still triggers one, and the latch clears once no solid bar is waiting.
    if (pendingSolid) {
        const bool latched = autoShowLatch;
        autoShowLatch = true;
        if (!latched || relayout) invalidateLayout(2);
    } else {
        autoShowLatch = false;
        if (relayout) invalidateLayout(2);
    }
}

void ZRScrollContainerBase::onResized(qk::Vec2T<int> oldSize) {
    (void)oldSize;
    layoutDirty = true;
    // During an overscroll the position is outside its range on purpose, so there is no meaningful
    // fraction to keep and the layout alone is refreshed.
    const bool overscrolled = [](const ScrollInfo& s) {
        auto out = [](const ScrollInfo::Axis& a) { return a.position < a.min || a.position > a.max; };
        return out(s.x) || out(s.y);
    }(scrollInfo);
    if (!resizeAutoScroll || overscrolled) {
        validateLayoutForSize();
        return;
    }
    // Keep the same fraction of the range in view when the content size
    // follows the container's.
    const qk::Vec2T<int> oldContent = getContentSize();
    // A copy is needed because the layout below rewrites the limits in scrollInfo.
    const ScrollInfo before = scrollInfo;
    validateLayoutForSize();
    const qk::Vec2T<int> newContent = getContentSize();
    if (newContent == oldContent) return;
    const bool hadRange = before.x.isScrollable() || before.y.isScrollable();
    const bool hasRange = scrollInfo.x.isScrollable() || scrollInfo.y.isScrollable();
    if (!hadRange || !hasRange) return;
    qk::Vec2T<int64_t> pos{scrollInfo.x.position, scrollInfo.y.position};
    // An axis whose content size did not change keeps its position; the clamping in scrollTo then
    // keeps both within the new limits.
    if (newContent.x != oldContent.x) pos.x = ScrollGeometry::keepRelativePosition(before.x, scrollInfo.x);
    if (newContent.y != oldContent.y) pos.y = ScrollGeometry::keepRelativePosition(before.y, scrollInfo.y);
    scrollTo(pos, true);
}

// Level 1 leaves the existing layout valid, while higher ones make the next validateLayout run.
// When neither axis adapts to its content, the result is 1 whatever the base returned, but the
// base is still called.
LayoutInvalidation ZRScrollContainerBase::onInvalidateLayout(LayoutInvalidation level) {
    if (level > 1) layoutDirty = true;
    const LayoutInvalidation base = ZRWidget::onInvalidateLayout(level);
    const bool adapts = axisX.adaptToContent != AdaptToContent::None || axisY.adaptToContent != AdaptToContent::None;
    return adapts ? base : 1;
}

// ---- Painting ------------------------------------------------------------------

void ZRScrollContainerBase::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                            ZRWidget* firstChild) {
    // A container smaller than its bars clips them; the roots clip themselves.
    const qk::RectT<int>& h = hBar.getRect();
    const qk::RectT<int>& v = vBar.getRect();
    // Bars are anchored to the far edges, so a container smaller than a bar pushes it past the
    // near one: with height 8 and a bar 12 thick, y is -4.
    const bool tooSmall = (barShown(hBar) && (h.y <= 0 || h.y + h.h > rect.h)) ||
                          (barShown(vBar) && (v.x <= 0 || v.x + v.w > rect.w));
    const bool clipped = (clipAlways && scrollRoot != nullptr) || tooSmall;
    if (clipped) {
        list->pushState();
        list->intersectScissor(qk::RectT<int>{0, 0, rect.w, rect.h});
    }
    // The fade is painted after the children so that it lies over them, and before popState so
    // that it is clipped like them.
    ZRWidget::onPaintChildren(list, props, clip, firstChild);
    if (paintOverflowFadeout) paintFadeout(list);
    if (clipped) list->popState();
}

qk::RectT<int> ZRScrollContainerBase::getEdgeFadeOutRect() {
    return scrollRoot != nullptr ? scrollRoot->getRect() : qk::RectT<int>{};
}

void ZRScrollContainerBase::paintFadeout(DrawList* list) {
    const EdgeFadeStyle style = resolveEdgeFadeStyle(this);
    paintEdgeFadeout(list, getEdgeFadeOutRect(), toScrollExtent(scrollInfo), style);
    if (headerRoot.getFirstChild() != nullptr && barShown(headerRoot)) {
        // The header does not scroll vertically, so it gets an extent with just the horizontal
        // axis filled in; passing the full scrollInfo would bring the vertical range into its
        // fade.
        ScrollInfo headerOnly;
        headerOnly.x = scrollInfo.x;
        paintEdgeFadeout(list, headerRoot.getRect(), toScrollExtent(headerOnly), style);
    }
}

// ---- Scrolling -----------------------------------------------------------------

void ZRScrollContainerBase::scrollTo(qk::Vec2T<int64_t> position, bool clamp) {
    if (clamp) {
        // std::clamp requires its lower bound not to exceed the upper one, so a maximum below the
        // minimum is raised to it first. Without clamp, a position outside the range is stored as
        // given, which is how overscroll gets in.
        position.x = std::clamp(position.x, scrollInfo.x.min, std::max(scrollInfo.x.min, scrollInfo.x.max));
        position.y = std::clamp(position.y, scrollInfo.y.min, std::max(scrollInfo.y.min, scrollInfo.y.max));
    }
    const qk::Vec2T<int64_t> old{scrollInfo.x.position, scrollInfo.y.position};
    if (position == old) return;
    // The position is stored before onScroll is called, so a handler that asks for the scroll info
    // sees the new one. The old position has to be saved first to work out the delta.
    scrollInfo.x.position = position.x;
    scrollInfo.y.position = position.y;
    onScroll(position, {position.x - old.x, position.y - old.y});
    flashOverlayScrollbars();
    updateScrollBars();
    if (scrollRoot != nullptr) scrollRoot->invalidate();
}

void ZRScrollContainerBase::setZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> anchor, bool animate) {
    const ZoomInfo info = getZoomInfo();
    // With uniform zoom both axes must be zoomable; otherwise one is enough.
    const bool possible =
        info.uniform ? info.x.isZoomable() && info.y.isZoomable() : info.x.isZoomable() || info.y.isZoomable();
    if (!possible) return;
    const qk::Vec2T<double> target{std::clamp(zoom.x, info.x.min, info.x.max),
                                   std::clamp(zoom.y, info.y.min, info.y.max)};
    if (target.x == info.x.current && target.y == info.y.current) return;
    // The position, page rect and root origin are saved before onZoom and the layout replace them,
    // because the anchor calculation needs the state from before the zoom.
    const ScrollInfo before = scrollInfo;
    const qk::RectT<int> oldPage = scrollRoot != nullptr ? scrollRoot->getPaddingRect() : qk::RectT<int>{};
    const qk::Vec2T<int> pageOrigin =
        scrollRoot != nullptr ? qk::Vec2T<int>{scrollRoot->getRect().x, scrollRoot->getRect().y} : qk::Vec2T<int>{};
    bool adjusted = false;
    onZoom(target, anchor, animate, adjusted);
    // Forces the layout to run even if onZoom did not invalidate anything, so the new maximum and
    // page size read below belong to the new zoom.
    layoutDirty = true;
    validateLayoutForSize();
    if (!adjusted) return;
    const qk::Vec2T<int> newPage = getPageSize();
    const qk::Vec2T<int64_t> pos{
        ScrollGeometry::keepAnchorAcrossZoom(before.x, scrollInfo.x.max, pageOrigin.x + oldPage.x, oldPage.w,
                                             newPage.x, anchor.x),
        ScrollGeometry::keepAnchorAcrossZoom(before.y, scrollInfo.y.max, pageOrigin.y + oldPage.y, oldPage.h,
                                             newPage.y, anchor.y)};
    scrollTo(pos, animate);
}

// Looks at the direction and not at the distance. A position at its maximum refuses a positive
// delta but accepts a negative one, a delta of 0 never counts, and a diagonal movement passes if
// one axis can move.
bool ZRScrollContainerBase::canScrollBy(double dx, double dy) const {
    auto can = [](double d, const ScrollInfo::Axis& a) {
        return (d > 0 && a.position < a.max) || (d < 0 && a.position > a.min);
    };
    return can(dx, scrollInfo.x) || can(dy, scrollInfo.y);
}

bool ZRScrollContainerBase::onWheel(const WidgetEvent& event) {
    const ModifierKeys mods = event.modifierKeys;
    // Zooming is tested before the wheel mode, so it works even with wheel scrolling off. The
    // modifiers must match exactly: Super together with another key falls through and is refused
    // below.
    if (mods == modifier::kSuper) {
        const ZoomInfo z = getZoomInfo();
        const bool possible =
            z.uniform ? z.x.isZoomable() && z.y.isZoomable() : z.x.isZoomable() || z.y.isZoomable();
        if (!possible) return false;
        if (Scroller* s = getOrCreateScroller(this))
            s->onWheelZoomBy({event.wheelDeltaX, event.wheelDeltaY}, {event.targetX, event.targetY});
        return true;
    }
    if (wheelScrolling == WheelScrolling::Off) return false;
    if (mods != modifier::kNone && mods != modifier::kShift) return false;
    // Works as an exclusive or: Flip and Shift each swap the axes, and together they cancel out. A
    // delta of 0,3 becomes 3,0 with Shift in mode On, and stays 0,3 with Shift in mode Flip.
    bool swap = (wheelScrolling == WheelScrolling::Flip) != (mods == modifier::kShift);
    auto mapped = [&](bool s) {
        return s ? qk::Vec2T<double>(event.wheelDeltaY, event.wheelDeltaX)
                 : qk::Vec2T<double>(event.wheelDeltaX, event.wheelDeltaY);
    };
    qk::Vec2T<double> d = mapped(swap);
    if (!canScrollBy(d.x, d.y)) {
        // FlipAuto tries the other axis when the first choice cannot move. In a container that
        // scrolls just sideways, a delta of 0,3 is tried again as 3,0. Returning false at an end
        // reports the event as not handled.
        if (wheelScrolling != WheelScrolling::FlipAuto) return false;
        swap = !swap;
        d = mapped(swap);
        if (!canScrollBy(d.x, d.y)) return false;
    }
    const qk::Vec2T<int> page = getPageSize();
    const qk::Vec2T<int> amount = calculateScrollAmount({float(d.x), float(d.y)}, this, page);
    return scrollBySmooth(this, amount, d);
}

// Arrows are handled in a first switch and the paging keys in a second one, whose default returns
// the arrows' result. Arrow and page keys at the end of the range return false.
bool ZRScrollContainerBase::onKeyDown(const WidgetEvent& event) {
    const int line = ZRSystem::getPixelsPerLine(short(std::lround(uiScale * 96.0f)));
    const double vValue = vBar.getValueDouble();
    const double hValue = hBar.getValueDouble();
    bool handled = false;
    // With arrow-key focus moves the arrows are not scroll keys.
    const bool arrowsScroll = !ZRSystem::getOptions().arrowKeysChangeFocus;
    switch (arrowsScroll ? event.key : Key::None) {
    case Key::Up:
        if (vValue > vBar.getMinimum()) handled = scrollBySmooth(this, {0, -line}, {0, 0});
        break;
    case Key::Down:
        if (vValue < vBar.getMaximum()) handled = scrollBySmooth(this, {0, line}, {0, 0});
        break;
    case Key::Left:
        if (hValue > hBar.getMinimum()) handled = scrollBySmooth(this, {-line, 0}, {0, 0});
        break;
    case Key::Right:
        if (hValue < hBar.getMaximum()) handled = scrollBySmooth(this, {line, 0}, {0, 0});
        break;
    default:
        break;
    }
    const int pageH = getPageSize().y;
    const bool plain = event.modifierKeys == modifier::kNone;
    // Uses the real key and not the filtered one, so paging, Home and End still scroll when the
    // arrows move the focus. The page keys want no modifier, while Home and End do not check for
    // one and keep the horizontal position.
    switch (event.key) {
    case Key::PageUp:
        if (plain && vValue > vBar.getMinimum()) return scrollBySmooth(this, {0, -pageH}, {0, 0});
        return false;
    case Key::PageDown:
        if (plain && vValue < vBar.getMaximum()) return scrollBySmooth(this, {0, pageH}, {0, 0});
        return false;
    case Key::End:
        return scrollToSmooth(this, {ScrollGeometry::roundHalfAway(hValue),
                                     ScrollGeometry::roundHalfAway(vBar.getMaximum())});
    case Key::Home:
        return scrollToSmooth(this, {ScrollGeometry::roundHalfAway(hValue), 0});
    default:
        return handled;
    }
}

bool ZRScrollContainerBase::onEvent(const WidgetEvent& event) {
    switch (event.type) {
    case EventType::Wheel:
        return onWheel(event);
    case EventType::KeyDown:
        return onKeyDown(event);
    case EventType::Changed:
        // A bar reports its value for one axis, so the other keeps its current position. scrollTo
        // sets the bars again with events suspended, which stops the change from coming back here.
        // Changes from other targets are left unhandled.
        if (event.target == &hBar) {
            invalidate();
            scrollTo({ScrollGeometry::roundHalfAway(hBar.getValueDouble()), scrollInfo.y.position}, true);
            return true;
        }
        if (event.target == &vBar) {
            invalidate();
            scrollTo({scrollInfo.x.position, ScrollGeometry::roundHalfAway(vBar.getValueDouble())}, true);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace zr
