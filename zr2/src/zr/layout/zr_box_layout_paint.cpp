/*
 * Paints the children of a box layout together with the rules in the gaps between them.
 * onPaintChildren sets the order: resting rules below the children, the hot gap's highlight above
 * them. Both gap passes take width and color from the CSS rule style through resolveGapRule and
 * visit the gaps through forEachPaintedGap. When the content overflows, the overscroll fill comes
 * first, the passes run inside a scissor, and an optional edge fade is painted last.
 */
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/edge_fade.h"
#include "zr/graphics/render/edge_fade_style.h"
#include "zr/layout/gap_drag_state.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/styling/css/computed_style.h"

#include <algorithm>

namespace zr {

namespace {

// The states that pointer interaction adds; gapRuleRestingState removes them.
constexpr uint32_t kLiveStates = uint32_t(WidgetState::Pressed) | uint32_t(WidgetState::ChildPressed) |
                                 uint32_t(WidgetState::Hovered) | uint32_t(WidgetState::ChildHovered);

} // namespace

ZRBoxLayout::GapRule ZRBoxLayout::resolveGapRule() const {
    return resolveGapRule(getAutoState());
}

// A horizontal box uses the column rule, as its gaps separate columns; otherwise the row rule
// applies. A rule that would not show gives an empty GapRule: style none or hidden, a transparent
// color, or a width that is not above 0, which includes NaN.
ZRBoxLayout::GapRule ZRBoxLayout::resolveGapRule(WidgetState state) const {
    const css::ComputedStyle* style = cssStyleForState(state);
    if (style == nullptr) return {};
    const bool x = settings.axis == LayoutAxis::X;
    const uint32_t kind = x ? style->columnRuleStyle : style->rowRuleStyle;
    const float width = x ? style->columnRuleWidth : style->rowRuleWidth;
    const qk::Color color = x ? style->columnRuleColor : style->rowRuleColor;
    if (kind == css::kKwNone || kind == css::kKwHidden || !(width > 0) || color.a() == 0) return {};
    return {roundPx(double(width) * uiScale), color};
}

WidgetState ZRBoxLayout::gapRuleRestingState() const {
    return WidgetState(uint32_t(getAutoState()) & ~kLiveStates);
}

// Mixes each channel linearly, alpha included, and drops the fraction: 0 to 255 at t = 0.5 gives
// 127. t has to stay within 0 to 1, or a channel could leave the range of uint8_t.
qk::Color ZRBoxLayout::blendGapRuleColor(qk::Color a, qk::Color b, float t) {
    const auto mix = [t](uint8_t from, uint8_t to) { return uint8_t(float(from) - float(from) * t + float(to) * t); };
    return qk::Color(mix(a.r(), b.r()), mix(a.g(), b.g()), mix(a.b(), b.b()), mix(a.a(), b.a()));
}

// Centers a bar in the gap that starts at `end`. With spacing 8 and thickness 2, a gap at 100 gets
// its bar at 100 + 6 / 2 = 103. A bar thicker than the gap sticks out on both sides: spacing 2 and
// thickness 6 give 98.
qk::RectT<int> ZRBoxLayout::gapQuad(int end, int thickness) const {
    const qk::RectT<int> p = getPaddingRect();
    const int pos = end + (getCalculatedSpacing() - thickness) / 2;
    if (settings.axis == LayoutAxis::X) return {pos, p.y, thickness, p.h};
    return {p.x, pos, p.w, thickness};
}

template <class Fn> void ZRBoxLayout::forEachPaintedGap(const qk::RectT<int>& clip, ZRWidget* firstChild, Fn fn) const {
    // The walk starts one child early, because the gap before the first visible child belongs to
    // the child in front of it.
    ZRWidget* c = getPrevNonCollapsedWidget(firstChild);
    if (c == nullptr) c = skipGone(firstChild, true);
    const bool x = settings.axis == LayoutAxis::X;
    // Child rectangles don't include the scroll offset, so it is added to the clip's end: scroll
    // 40 and a clip from 0 to 200 give 240.
    const int visibleEnd = overflowScroll + (x ? clip.x + clip.w : clip.y + clip.h);
    for (; c != nullptr; c = getNextNonCollapsedWidget(c)) {
        // The last child has no gap after it.
        if (getNextNonCollapsedWidget(c) == nullptr) break;
        const qk::RectT<int>& r = c->getRect();
        fn(c, gapStart(c));
        if ((x ? r.x : r.y) > visibleEnd) break;
    }
}

void ZRBoxLayout::paintSpaces(DrawList* list, const qk::RectT<int>& clip, ZRWidget* firstChild) {
    const int space = getCalculatedSpacing();
    if (firstChild == nullptr || !settings.paintSpaces || space <= 0) return;
    // With gap dragging on, hover and press must not change these rules, as paintHotGap shows them
    // for the gaps concerned.
    const GapRule rule =
        settings.gapDrag != LayoutGapDrag::Off ? resolveGapRule(gapRuleRestingState()) : resolveGapRule();
    if (rule.width <= 0) return;
    // Limited to the spacing, so a resting rule never covers the children beside it.
    const int thickness = std::min(rule.width, space);
    const qk::Vec2T<int> t = getChildTranslation();
    list->transformTranslate(t);
    forEachPaintedGap(clip, firstChild, [&](ZRWidget*, int end) { list->fillQuad(gapQuad(end, thickness), rule.color); });
    // Undoes the shift above; otherwise whatever is painted next would be moved too.
    list->transformTranslate(qk::Vec2T<int>{-t.x, -t.y});
}

void ZRBoxLayout::paintHotGap(DrawList* list, const qk::RectT<int>& clip, ZRWidget* firstChild) {
    const GapDragState* s = GapDragState::current();
    if (firstChild == nullptr || !settings.paintSpaces || settings.gapDrag == LayoutGapDrag::Off || s == nullptr ||
        !(s->highlight.amount > 0) || cssCurrentStyle() == nullptr)
        return;
    const WidgetState resting = gapRuleRestingState();
    // A drag anywhere selects the pressed look, otherwise the hovered one is used.
    const WidgetState live = s->dragOwner != nullptr ? WidgetState::Pressed : WidgetState::Hovered;
    const GapRule rest = resolveGapRule(resting);
    const GapRule active = resolveGapRule(WidgetState(uint32_t(resting) | uint32_t(live)));
    const auto visible = [](const GapRule& r) { return r.color.a() != 0 && r.width >= 1; };
    // One visible rule is enough, because the blend can fade a rule in from nothing or out to
    // nothing.
    if (!visible(rest) && !visible(active)) return;
    const qk::Vec2T<int> t = getChildTranslation();
    list->transformTranslate(t);
    forEachPaintedGap(clip, firstChild, [&](ZRWidget* c, int end) {
        const float amount = gapHighlightAmount(c);
        if (!(amount > 0)) return;
        // Width and color follow the same amount: from 2 to 6 at 0.25 gives 2 + 4 * 0.25 = 3. The
        // width is at least 1 and is not limited to the spacing, so a wide active rule can overlap
        // the children.
        const int width =
            std::max(1, LayoutProcessor::roundHalfAway(rest.width + (active.width - rest.width) * double(amount)));
        list->fillQuad(gapQuad(end, width), blendGapRuleColor(rest.color, active.color, amount));
    });
    list->transformTranslate(qk::Vec2T<int>{-t.x, -t.y});
}

void ZRBoxLayout::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                  ZRWidget* firstChild) {
    if (overflowRange == 0) {
        paintSpaces(list, clip, firstChild);
        ZRWidgetArrayBased::onPaintChildren(list, props, clip, firstChild);
        paintHotGap(list, clip, firstChild);
        return;
    }
    const bool x = settings.axis == LayoutAxis::X;
    const qk::RectT<int> box(0, 0, rect.w, rect.h);
    if (settings.overflow == LayoutOverflow::Scroll || settings.overflow == LayoutOverflow::ScrollEnd) {
        // A scroller pulled the content past an end: fill what it uncovers.
        const int over = overflowScroll < 0              ? overflowScroll
                         : overflowScroll > overflowRange ? overflowScroll - overflowRange
                                                          : 0;
        // The sign tells the end: scroll -20 gives -20, and scroll 130 with range 100 gives 30.
        if (over != 0) paintFillOverscroll(list, props, box, x ? qk::Vec2T<int>(over, 0) : qk::Vec2T<int>(0, over));
    }
    // Children may paint up to e past the box, except at an edge past which
    // content is scrolled out of view: there they are cut at the box's edge.
    const int e = roundPx(double(uiScale) * 96.0);
    // In a box 200 wide with e = 96 and content at its start, `before` is 96 and `after` is 0. The
    // cut then runs from -96 for 296, so it ends exactly at 200.
    const int before = overflowScroll == 0 ? e : 0;
    const int after = overflowScroll == overflowRange ? e : 0;
    qk::RectT<int> cut(0, 0, rect.w, rect.h);
    if (x)
        cut = {-before, -e, rect.w + before + after, rect.h + 2 * e};
    else
        cut = {-e, -before, rect.w + 2 * e, rect.h + before + after};
    // Leaves before pushState, so that push and pop stay paired.
    if (cut.w < 1 || cut.h < 1) return;
    list->pushState();
    list->intersectScissor(cut);
    paintSpaces(list, clip, firstChild);
    ZRWidgetArrayBased::onPaintChildren(list, props, clip, firstChild);
    paintHotGap(list, clip, firstChild);
    // Comes after the children and the highlight so that it covers both, and before popState so
    // that the scissor still applies.
    if (settings.paintOverflowFadeout)
        paintEdgeFadeout(list, box, toScrollExtent(getScrollInfo()), resolveEdgeFadeStyle(this));
    list->popState();
}

} // namespace zr
