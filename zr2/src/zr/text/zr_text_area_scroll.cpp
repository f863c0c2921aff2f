/*
 * Scrolls text by keeping the inner text area at viewport size and setting which part of the text
 * it shows. The container holds the scroll position and hands the clamped value to the root before
 * and after its own base processing. Once the root has processed itself, onRootAfterProcess
 * carries a moved visible top or a new text height back into the scroll range. Elastic overscroll
 * stays out of this exchange and shows up only as a translation during painting. Font zoom scales
 * the container's font size into the root's.
 */
#include "zr/text/zr_text_area_scroll.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/text/text_area_property_table.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// The upper bound is the larger of min and max because std::clamp needs ordered bounds; with max
// below min the result is min.
int clampAxis(const ScrollInfo::Axis& a) {
    return int(std::clamp(a.position, a.min, std::max(a.min, a.max)));
}

// The sign is that of the paint shift, not of the excess: with min 0 and max 300, position -20
// gives 20, and position 320 gives -20.
int overscrollAxis(const ScrollInfo::Axis& a) {
    if (a.position < a.min) return int(a.min - a.position);
    if (a.position > a.max) return int(a.max - a.position);
    return 0;
}

bool isKeyOrShortcut(EventType type) {
    return type == EventType::KeyDown || type == EventType::KeyUp || type == EventType::KeyPressed ||
           type == EventType::KeyChar || type == EventType::Shortcut;
}

} // namespace

// ---- Root ------------------------------------------------------------------------

ZRTextAreaScroll* ZRTextAreaRoot::container() const { return typedCast<ZRTextAreaScroll>(getParent()); }

void ZRTextAreaRoot::onProcess(const ProcessProps& props) {
    ZRTextArea::onProcess(props);
    // Must follow the text area's processing, as the container reads the text size and visible top
    // that it leaves behind.
    if (ZRTextAreaScroll* scroll = container()) scroll->onRootAfterProcess();
}

void ZRTextAreaRoot::onPaint(DrawList* drawList, PaintProps& props, const qk::RectT<int>& clip) {
    ZRTextAreaScroll* scroll = container();
    if (scroll == nullptr) {
        ZRTextArea::onPaint(drawList, props, clip);
        return;
    }
    scroll->onRootBeforePaint(drawList, props, clip);
    ZRTextArea::onPaint(drawList, props, clip);
    scroll->onRootAfterPaint(drawList, props, clip);
}

// ---- Container ---------------------------------------------------------------------

ZRTextAreaScroll::ZRTextAreaScroll() {
    root.setSqueezable(true);
    scrollRoot = &root;
    addChildRelative(&root, WidgetZRel::Before, nullptr);
}

ZRTextAreaScroll::~ZRTextAreaScroll() {
    // The root is a member and dies before the base class destructor runs, so it is unlinked while
    // both objects are still whole.
    if (root.getParent() == this) removeChild(&root);
}

WidgetTypeProperties& ZRTextAreaScroll::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRTextAreaScroll";
        WidgetTypeProperties built(ZRScrollContainerBase::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Text;
        addTextAreaProperties<ZRTextAreaScroll>(built, kOwner,
                                                {"", "Show Overflow Ellipsis",
                                                 "Show an ellipsis when a line does not fit horizontally.",
                                                 "Use a text select area available in the the tree hierarchy."});
        // Static, so the property object outlives this lambda.
        static auto zoom =
            makeProperty("font-zoom", &ZRTextAreaScroll::setFontZoom, &ZRTextAreaScroll::getFontZoom, kOwner);
        describeLayoutProperty(built, zoom, "Font Zoom", "");
        return built;
    }();
    return properties;
}

void ZRTextAreaScroll::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        inflateTextAreaKeywords(*this, node, logger);
        // The current zoom is passed as the fallback, and setFontZoom limits whatever value comes
        // back.
        setFontZoom(node->getValueFloat("font-zoom", fontZoom, logger));
    }
    ZRScrollContainerBase::onInflate(info);
}

bool ZRTextAreaScroll::getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                                     qk::Vec2T<int>&) {
    out = root.getPreferredSize(constraints);
    return true;
}

// ---- Scroll position ------------------------------------------------------------------

qk::Vec2T<int> ZRTextAreaScroll::clampedPosition() const {
    const ScrollInfo& s = getScrollInfoRef();
    return {clampAxis(s.x), clampAxis(s.y)};
}

qk::Vec2T<int> ZRTextAreaScroll::overscroll() const {
    const ScrollInfo& s = getScrollInfoRef();
    return {overscrollAxis(s.x), overscrollAxis(s.y)};
}

// Both the content offset and the visible origin get the clamped position, so the text layout
// never sees overscroll.
void ZRTextAreaScroll::syncRootPosition() {
    const qk::Vec2T<int> p = clampedPosition();
    root.contentOffset = p;
    root.setVisibleRectOrigin(p);
}

void ZRTextAreaScroll::onProcess(const ProcessProps& props) {
    syncRootPosition();
    ZRScrollContainerBase::onProcess(props);
    // Repeated because the base processing may have moved the scroll position.
    syncRootPosition();
}

// The new position isn't passed on here; syncRootPosition picks it up when the container is next
// processed.
void ZRTextAreaScroll::onScroll(qk::Vec2T<int64_t>, qk::Vec2T<int64_t>) { root.invalidateLayout(1); }

void ZRTextAreaScroll::onRootAfterProcess() {
    ScrollInfo& s = getScrollInfoMutable();
    const int textHeight = root.getPaddedTextSize().y;
    // The viewport, not the whole container: a horizontal bar would
    // otherwise keep the last lines out of reach.
    const int viewHeight = root.getRect().h;
    const int64_t newMaxY = std::max(textHeight - viewHeight, 0);
    const qk::Vec2T<int> clamped = clampedPosition();
    const int visibleY = root.getVisibleRect().y;
    // Nothing to carry over when the root kept the top it was given and the scroll range is
    // unchanged.
    if (visibleY == clamped.y && newMaxY == s.y.max) return;
    // The text area may have moved its visible top (a re-wrap above the
    // view); the container follows, keeping any elastic overscroll.
    const int64_t oldOver = s.y.position < s.y.min ? s.y.position - s.y.min
                            : s.y.position > s.y.max ? s.y.position - s.y.max
                                                     : 0;
    // Set only after oldOver was measured, which needs the previous maximum.
    s.y.max = newMaxY;
    // With a text height of 500 and a view of 200 the maximum is 300: a visible top of 350 is
    // pulled back to 300, and an old overscroll of 20 then gives position 320. If the text is
    // shorter than the view, the difference is negative and the next line raises it to 0.
    const int64_t base = visibleY > newMaxY ? textHeight - viewHeight : visibleY;
    s.y.position = std::max<int64_t>(base, 0) + oldOver;
    // The offset leaves the overscroll out again, so it is 300 in that example, not 320.
    root.contentOffset = {clamped.x, int(std::clamp(s.y.position, s.y.min, std::max(s.y.min, newMaxY)))};
    updateScrollBars();
}

// ---- Painting ------------------------------------------------------------------------

void ZRTextAreaScroll::onRootBeforePaint(DrawList* drawList, PaintProps&, const qk::RectT<int>& clip) {
    // Paired with the popState in onRootAfterPaint, which keeps the scissor and the translation
    // from leaking into later painting.
    drawList->pushState();
    drawList->intersectScissor(clip);
    drawList->transformTranslate(overscroll());
}

void ZRTextAreaScroll::onRootAfterPaint(DrawList* drawList, PaintProps&, const qk::RectT<int>&) {
    drawList->popState();
}

// ---- Input and zoom -----------------------------------------------------------------------

bool ZRTextAreaScroll::forwardToRoot(const WidgetEvent& event) {
    // The root's unhandled event must not come back here.
    const bool wasSuspended = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    // The root works on a copy, so the caller's event is unchanged if it still has to go to the
    // base class.
    WidgetEvent copy = event;
    const bool handled = root.invokeEvent(copy);
    // Restores the earlier value instead of clearing the flag, so events that were already
    // suspended stay so.
    setFlag(wflag::kEventsSuspended, wasSuspended);
    return handled;
}

bool ZRTextAreaScroll::onEvent(const WidgetEvent& event) {
    // Only keys aimed at the container itself are forwarded; if the root declines one, the base
    // class gets it.
    if (isKeyOrShortcut(event.type) && event.target == this) {
        if (forwardToRoot(event)) return true;
    } else if (event.type == EventType::Wheel && event.modifierKeys == modifier::kSuper) {
        // Twelve wheel units double or halve the zoom: a delta of -12 multiplies it by 2, a delta
        // of 12 by 0.5. Being a factor, equal steps up and down cancel out unless a limit is hit.
        setFontZoom(fontZoom * float(std::exp2(-double(event.wheelDeltaY) / 12.0)));
        return true;
    }
    return ZRScrollContainerBase::onEvent(event);
}

float ZRTextAreaScroll::calculateZoomedFontSize(FontSpec spec) const {
    return std::max(spec.getSize() * fontZoom, 1.0f);
}

void ZRTextAreaScroll::setFontZoom(float zoom) {
    FontSpec spec = getFontSpec();
    const float size = spec.getSize();
    // The zoomed font never falls below one pixel.
    const float low = size > 0 ? std::max(1.0f / size, 0.125f) : 0.125f;
    // For a font size of 4 the lower limit is 0.25, which gives one pixel; for size 16 it is
    // 0.125, as 1/16 is smaller still.
    zoom = std::clamp(zoom, low, 8.0f);
    if (zoom == fontZoom) return;
    fontZoom = zoom;
    const float zoomed = std::max(size * zoom, 1.0f);
    // The zoom is already stored at this point; only the font change is skipped when the size
    // stays the same.
    if (zoomed == root.getFontSpec().getSize()) return;
    spec.setSize(zoomed);
    root.setFontSpec(spec);
}

} // namespace zr
