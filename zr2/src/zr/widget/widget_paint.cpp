/*
 * Draws a widget tree into draw lists. invokePaint either replays a widget's cached list or
 * records it anew through paintWidget, which picks the style for the current state, starts
 * transitions and animations, and draws box, content and children in that order. The child loop
 * calls invokePaint again with a clip in the child's own coordinates, and that closes the
 * recursion. The state painted last is kept in stateFlags, and the next paint compares against it
 * to detect a change. Pushes of state, layers, clips and marks are undone in reverse order, so an
 * early return between them would unbalance the list.
 */
#include "qk/hash/mix64.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/graphics/render/render_transform.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css/style_table.h"
#include "zr/styling/css_paint/css_box_painter.h"
#include "zr/styling/css_paint/css_pseudo_element.h"
#include "zr/widget/paint_style_scratch.h"
#include "zr/widget/pseudo_element_paint.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_css_lookup.h"
#include "zr/widget/widget_css_painter.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>

// The paint pass: the cached draw list of a widget, the painting of one
// widget with its CSS style, opacity, layers and transforms, the child loop
// with its culling and the default focus ring.

namespace zr {

// Counts the recordings made by invokePaint over all widgets; replaying a cached list does not
// raise it.
uint64_t ZRWidget::ms_drawListsRecorded = 0;
// Handed to beginMark with the mark of a widget or a focus ring.
uint32_t ZRWidget::ms_paintStamp = 0;

namespace {

using css_lookup::currentTable;
using css_lookup::paintStateMapping;

// The part of a widget's own state that is passed on to its children through extraState.
constexpr uint32_t kParentBitsMask = css_lookup::kParentBits;
// Width of the field in stateFlags that holds the state painted last. The mask below it is
// 0x3FFFFF, and a state must be cut to it before it is stored or compared.
constexpr int kPaintedStateBits = 22;
constexpr uint64_t kPaintedStateMask = (uint64_t(1) << kPaintedStateBits) - 1;

// The one painter shared by all widgets, created on first use. It is handed out by reference, so
// an install is seen by whoever still holds the result of get.
WidgetCSSPainter& painterSlot() {
    static WidgetCSSPainter painter = WidgetCSSPainter::cssLibrary();
    return painter;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: x 0 with width 10
// and x 10 with width 5 give false.
bool rectsOverlap(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Call it for overlapping rectangles; with a gap between them the width or height comes out
// negative.
qk::RectT<int> intersect(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The table must not be null; callers check it first.
const css::ComputedStyle* variantFor(const css::StyleTable* table, uint32_t state) {
    return table->getStyle(WidgetState(state));
}

// Falls back to a default-constructed root style, shared by all widgets without a style context,
// so callers always get a valid reference.
const css::RootStyle& rootStyleOf(const ZRWidget* w) {
    static const css::RootStyle builtIn;
    const css::StyleContext* sc = w->getStyleContext();
    return sc != nullptr ? sc->rootStyle : builtIn;
}

// Whether the table or one of its pseudo-element tables has animations.
bool animates(const css::StyleTable* table) {
    uint8_t flags = table->flags;
    if (table->before != nullptr) flags |= table->before->flags;
    if (table->after != nullptr) flags |= table->after->flags;
    return (flags & css::StyleTable::kHasAnimations) != 0;
}

// How far beyond the rectangle the style draws, in style units: shadows,
// outline and blur. backdropBlur is in quarter units.
float layerMargin(const css::ComputedStyle* s) {
    if (s == nullptr) return 0;
    float extent = 0;
    for (uint8_t i = 0; i < s->boxShadowCount && s->boxShadows != nullptr; ++i) {
        const css::ShadowSpec& shadow = s->boxShadows[i];
        // An inset shadow falls inside the box and needs no room outside it.
        if (shadow.inset) continue;
        const int reach = std::max(std::abs(int(shadow.offsetX)), std::abs(int(shadow.offsetY)));
        extent = std::max(extent, float(reach + shadow.blur + shadow.spread));
    }
    if (s->outlineWidth > 0) extent = std::max(extent, s->outlineOffset + s->outlineWidth);
    if (s->filterBlur > 0) extent = std::max(extent, 1.5f * s->filterBlur);
    // This is the same 1.5 factor as for filterBlur, divided by 4 for the quarter units: a value
    // of 16 stands for 4 units and gives 6.
    if (s->backdropBlur != 0) extent = std::max(extent, 0.375f * float(s->backdropBlur));
    return extent;
}

} // namespace

const WidgetCSSPainter& WidgetCSSPainter::get() {
    return painterSlot();
}

void WidgetCSSPainter::install(const WidgetCSSPainter& painter) {
    painterSlot() = painter;
}

// ---- Style lookups ---------------------------------------------------------------

const css::ComputedStyle* ZRWidget::cssStyleForState(WidgetState state) const {
    // Null when the widget has no style table, which callers have to expect.
    const css::StyleTable* table = currentTable(cssNode);
    if (table == nullptr) return nullptr;
    return variantFor(table, paintStateMapping(uint32_t(state)));
}

float ZRWidget::calculateOpacityInternal(WidgetState state) const {
    float o = opacity;
    // The disabled factor comes on top of the widget's own opacity: 0.8 with a disabledOpacity of
    // 0.5 gives 0.4.
    if (uint32_t(state) & uint32_t(WidgetState::Disabled)) o *= rootStyleOf(this).disabledOpacity;
    // clamp would let a NaN through, so it is turned into fully transparent first.
    return std::isnan(o) ? 0.0f : std::clamp(o, 0.0f, 1.0f);
}

// Adds up border and margin for each edge in pixels, as the two switches ask. A null style gives
// zero insets.
qk::EdgeInset ZRWidget::boxInsetFromStyle(const css::ComputedStyle* s, float scale, bool border,
                                          bool margin) {
    int l = 0, t = 0, r = 0, b = 0;
    if (s != nullptr && border) {
        // Border and margin are rounded separately, so that each takes up whole pixels by itself.
        l += roundPx(s->borderLeftWidth * scale);
        t += roundPx(s->borderTopWidth * scale);
        r += roundPx(s->borderRightWidth * scale);
        b += roundPx(s->borderBottomWidth * scale);
    }
    if (s != nullptr && margin) {
        // Negative margins count as zero here; the inset never shrinks because of them.
        l += std::max(0, roundPx(s->marginLeft * scale));
        t += std::max(0, roundPx(s->marginTop * scale));
        r += std::max(0, roundPx(s->marginRight * scale));
        b += std::max(0, roundPx(s->marginBottom * scale));
    }
    return {int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}

// Gives the widget's origin in its parent: the rectangle's corner, moved by the style's translate
// and, for a relatively positioned widget, by its insets. The rectangle itself stays as it is, so
// the shift affects drawing but not layout.
qk::Vec2T<float> ZRWidget::cssPaintTranslation(const css::ComputedStyle* s, float scale) const {
    qk::Vec2T<float> at{float(rect.x), float(rect.y)};
    if (s == nullptr) return at;
    if (s->translateX != 0 || s->translateY != 0) {
        at.x += float(roundPx(s->translateX * scale));
        at.y += float(roundPx(s->translateY * scale));
    }
    if (getStateFlag(sflag::kRelative) && parent != nullptr) {
        // Percentages refer to the parent's padding rectangle: a left of 25 percent in one 200
        // wide moves the widget by 50. Other values are style units and are scaled.
        const qk::RectT<int> box = parent->getPaddingRect();
        auto offset = [scale](float value, bool percent, int span) {
            return roundPx(percent ? double(span) * value / 100.0 : double(value) * scale);
        };
        // Left wins over right and top over bottom when both are set. A right or bottom inset
        // pushes the other way, hence the subtraction.
        if (s->leftSet)
            at.x += float(offset(s->left, s->leftPercent, box.w));
        else if (s->rightSet)
            at.x -= float(offset(s->right, s->rightPercent, box.w));
        if (s->topSet)
            at.y += float(offset(s->top, s->topPercent, box.h));
        else if (s->bottomSet)
            at.y -= float(offset(s->bottom, s->bottomPercent, box.h));
    }
    return at;
}

// Places an absolutely positioned widget inside its parent from the insets
// and size of its style.
void ZRWidget::placeOutOfFlow(const css::StyleTable* table) {
    const css::ComputedStyle* s = table->getStyle(WidgetState(paintStateMapping(uint32_t(getAutoState()))));
    if (s == nullptr) return;
    const double scale = uiScale;
    const double pw = parent->rect.w, ph = parent->rect.h;
    auto length = [scale](float value, bool percent, double base) {
        // A negative length means that no size was given and counts as zero here; the stretch rule
        // further down looks at the style value again.
        return percent ? base * value / 100.0 : value >= 0 ? value * scale : 0.0;
    };
    double w = length(s->width, s->widthPercent, pw);
    double h = length(s->height, s->heightPercent, ph);
    const int bt = roundPx(s->borderTopWidth * scale), br = roundPx(s->borderRightWidth * scale);
    const int bb = roundPx(s->borderBottomWidth * scale), bl = roundPx(s->borderLeftWidth * scale);
    // With border-box sizing the given size includes the borders: 100 with borders of 2 on both
    // sides leaves 96.
    if (s->boxSizing == css::kKwBorderBox) {
        w = std::max(0.0, w - (br + bl));
        h = std::max(0.0, h - (bt + bb));
    }
    auto inset = [scale](uint8_t set, float value, bool percent, double base) {
        return set ? (percent ? base * value / 100.0 : value * scale) : 0.0;
    };
    const double l = inset(s->leftSet, s->left, s->leftPercent, pw),
                 r = inset(s->rightSet, s->right, s->rightPercent, pw);
    const double t = inset(s->topSet, s->top, s->topPercent, ph),
                 b = inset(s->bottomSet, s->bottom, s->bottomPercent, ph);
    // Both insets and no size stretch the box between them.
    if (!s->widthPercent && s->width < 0 && s->leftSet && s->rightSet)
        w = std::max(pw - (l + r + br + bl), 0.0);
    if (!s->heightPercent && s->height < 0 && s->topSet && s->bottomSet)
        h = std::max(ph - (t + b + bt + bb), 0.0);
    // The right inset decides the position only if left is not set: a right of 20 and a width of
    // 50 in a parent 200 wide put the box at 200 - (20 + 50) = 130. With neither set the box
    // starts at the parent's left edge.
    const double x = s->leftSet || !s->rightSet ? l + bl : pw - (r + w + br);
    const double y = s->topSet || !s->bottomSet ? t + bt : ph - (b + h + bb);
    const int rx = roundPx(x), ry = roundPx(y);
    // Both edges are rounded and the size is their difference, so a box that starts where another
    // ends leaves no gap. From x 10.4 and width 20.3 the edges are 10 and 31, and the width is 21.
    // At least one pixel is kept, because paintWidget skips anything smaller.
    const qk::RectT<int> placed{rx, ry, std::max(roundPx(x + w) - rx, 1), std::max(roundPx(y + h) - ry, 1)};
    // This runs on each paint of such a widget, so setRect is called only for a real change.
    if (placed != rect) setRect(placed);
}

// ---- Paint entry -----------------------------------------------------------------

void ZRWidget::invokePaint(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip) {
    DrawListManager* lists = DrawListManager::current();
    if (!getFlag(wflag::kCacheDrawList) || props.noDrawListCache || lists == nullptr) {
        paintWidget(list, props, clip, nullptr);
        return;
    }
    // A handle kept from an earlier paint may no longer be live, so it is checked before it is
    // used again.
    if (drawListHandle == kNoHandle || !lists->isLive(drawListHandle)) drawListHandle = lists->alloc(2);
    // Without a usable list the widget is painted uncached rather than left out.
    if (drawListHandle == kNoDrawList) {
        paintWidget(list, props, clip, nullptr);
        return;
    }
    DrawList* cached = lists->list(drawListHandle);
    // Props and clip go into the key, so a recording made for another clip or other inherited
    // props is not reused.
    const uint32_t key = props.makeHash(clip, false);
    const bool stale = (cached->flags & DrawList::kRecorded) == 0 || cached->contentHash != key;
    // Children are recorded into this list, directly or by reference, so a child that needs paint
    // makes it out of date too. The flags have to be read here, since paintWidget clears them.
    if (props.forceRecord || getFlag(wflag::kNeedsPaint) || getFlag(wflag::kChildNeedsPaint) || stale) {
        ++ms_drawListsRecorded;
        cached->reset();
        cached->contentHash = key;
        paintWidget(cached, props, clip, nullptr);
        // Set after the painting, so a list counts as recorded only once its content is complete.
        cached->flags |= DrawList::kRecorded;
    }
    list->addDrawList(drawListHandle);
}

// ---- One widget ---------------------------------------------------------------------

void ZRWidget::paintWidget(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                           ZRWidget* firstChild) {
    // Read before the flag is cleared, because the mark below reports whether this widget itself
    // had changed.
    const bool changed = getFlag(wflag::kNeedsPaint);
    setFlag(wflag::kNeedsPaint, false);
    setFlag(wflag::kChildNeedsPaint, false);
    const css::StyleTable* table = currentTable(cssNode);
    // Placement comes before the size test, since a widget that was empty until now may get its
    // size from the style here.
    if (table != nullptr && getStateFlag(sflag::kOutOfFlow) && parent != nullptr) placeOutOfFlow(table);
    // Returns before any mark or state is pushed, so nothing has to be undone. Writing the test as
    // !(opacity > 0) rejects NaN as well.
    if (getVisibility() != Visibility::Visible || !(opacity > 0) || rect.w < 1 || rect.h < 1) return;
    // Everything below, the children included, is this widget's drawing.
    list->beginMark(markId(), ms_paintStamp, changed);

    const WidgetCSSPainter& painter = WidgetCSSPainter::get();
    const uint32_t autoState = uint32_t(getAutoState(WidgetState(props.extraState)));
    // Cut to the bits that fit the stored field. A bit beyond them would be lost on storing, and
    // each later paint would then see a state change.
    const uint32_t effective =
        uint32_t(cssPaintState(WidgetState(autoState), props, table)) & uint32_t(kPaintedStateMask);
    const css::ComputedStyle* style = table != nullptr ? variantFor(table, effective) : nullptr;
    // Unpacks the state of the previous paint. It means nothing until kTransitionStateValid is
    // set, so a first paint does not count as a state change.
    const uint32_t painted = uint32_t((stateFlags >> sflag::kTransitionState) & kPaintedStateMask);
    const bool paintedOnce = getStateFlag(sflag::kTransitionStateValid);
    const bool stateChanged = paintedOnce && painted != effective;
    const bool restart = getFlag(wflag::kStyleChanged);
    setFlag(wflag::kStyleChanged, false);
    // Animations the new style no longer names must not keep running.
    if (restart && table != nullptr && !animates(table)) clearCSSAnimations();

    // Keeps the comparison with the previous paint for the box and both pseudo-elements, whose
    // effects start at different points below.
    const StyleStart start{painted, paintedOnce, stateChanged, restart};
    if (style != nullptr) startStyleEffects(painter, table, 0, style, start, props);
    // Has to stay in scope for the rest of the paint, since style may point to the copy it
    // provides. The running values go into that copy and leave the table's style untouched.
    PaintStyleScratchScope scratch;
    // Comes after startStyleEffects, so an effect that has just started already shows in this
    // paint. If applyRunning returns false, the table's style stays in use.
    if (style != nullptr && painter.applyRunning && painter.hasRunning && painter.hasRunning(this)) {
        css::ComputedStyle* copy = scratch.take(*style);
        if (painter.applyRunning(this, *copy, 0)) style = copy;
    }

    const float scale = uiScale;
    const css::ComputedStyle* before = pseudoStyleFor(table, 1, effective);
    const css::ComputedStyle* after = pseudoStyleFor(table, 2, effective);
    // Padding that was set explicitly is left alone.
    if (style != nullptr && !getFlag(wflag::kOverridePadding)) updateCSSPadding(style, before);
    // A non-null style implies a non-null table, so the flags can be read here. The layout work is
    // skipped unless the table says that its variants differ in layout.
    if (stateChanged && style != nullptr && (table->flags & css::StyleTable::kLayoutDiffers) != 0) {
        applyCSSLayoutAffecting(style);
        cssCheckLayoutInvalidationBetween(table, WidgetState(painted), WidgetState(effective), false);
    }

    list->pushState();
    // From here on the drawing is in the widget's own coordinates, with 0, 0 at its corner. The
    // render transform follows the translation and so acts within that space.
    list->transformTranslate(cssPaintTranslation(style, scale));
    const RenderTransform* transform = getRenderTransform();
    if (transform != nullptr) applyTransform(*transform, list, rect.getSize());

    const float o = calculateOpacityInternal(WidgetState(autoState));
    // Used in whole for a layer; without one the same two factors are multiplied into the global
    // alpha separately below.
    const float a = style != nullptr ? o * style->opacity : o;
    const bool layer = beginPaintLayer(list, style, a, transform != nullptr);

    // What is inherited from above stays in props, and changes for the levels below go into this
    // copy. The widget's own onPaint gets the copy too, so it sees the colours and visuals its
    // style sets.
    PaintProps childProps = props;
    childProps.extraState = props.extraState | (autoState & kParentBitsMask);
    // Ancestor states reach every level below, not just the children: a
    // rule may test any ancestor. Only the states descendants' rules read
    // are added, so that other state changes leave cached children alone.
    const uint32_t flowing = table != nullptr ? effective & table->ancestorFlowMask : 0;
    childProps.parentState = props.parentState | flowing;
    childProps.parentOwnState = flowing;

    // Fills with the inherited colour if no background has been painted yet. The flag then keeps
    // the levels below from filling it again.
    if ((props.fillFlags & PaintProps::kBackgroundPainted) == 0 && getPaintParentBackground()) {
        if (qk::Color(props.fillColor).a() != 0) list->fillQuad(clip, qk::Color(props.fillColor));
        childProps.fillFlags |= PaintProps::kBackgroundPainted;
    }
    // A layer applies the opacity once when it is composited; multiplying it in here as well would
    // apply it twice.
    if (!layer) {
        if (o < 1) list->globalAlphaMultiply(o);
        if (style != nullptr && style->opacity < 1) list->globalAlphaMultiply(style->opacity);
    }

    const qk::EdgeInset border =
        getStateFlag(sflag::kBorderOutside) ? boxInsetFromStyle(style, scale, true, false) : qk::EdgeInset();
    void* fragments = tableFragments(table, cssNode.styleContext);
    if (style != nullptr) paintCSSBox(painter, list, style, fragments, border, childProps);
    const uint8_t lines = getTextDecorationLines();
    if ((lines & 0xF) != 0) {
        childProps.decoration.flags = lines;
        childProps.decoration.color = qk::Color(0);
    }

    // Remembered apart from roundedClip because the two are undone separately: the scissor by
    // popState, the rounded clip by its own pop.
    const bool clipped = style != nullptr && style->overflow == css::kKwHidden;
    const bool roundedClip = clipped && pushOverflowClip(list, style, border);

    PseudoElementPaint pseudo(before, after, rect.getSize(), cssPaddingLeft, scale);
    if (table != nullptr) {
        startPseudoEffects(painter, table, 1, before, start, props);
        startPseudoEffects(painter, table, 2, after, start, props);
    }
    auto paintPseudo = [&](PseudoElementPaint::Slot slot) {
        if (!pseudo.empty()) pseudo.paint(*this, list, slot, style, childProps, fragments, scale);
    };

    const float rotation = style != nullptr ? style->transformRotate : 0.0f;
    // Rotates about the centre of the rectangle: the origin is moved there, turned and moved back.
    // It wraps the widget's own content and the children, and without a rotation it adds nothing
    // to the list.
    auto rotated = [&](auto&& paint) {
        if (rotation == 0) return paint();
        list->pushState();
        list->transformTranslate(float(rect.w) / 2, float(rect.h) / 2);
        list->transformRotateDeg(rotation);
        list->transformTranslate(-float(rect.w) / 2, -float(rect.h) / 2);
        paint();
        list->popState();
    };
    // The slots fix the stacking: what is painted in BeforeContent lies under the widget's own
    // content, and AfterChildren lies over the children.
    paintPseudo(PseudoElementPaint::Slot::BeforeContent);
    rotated([&] { onPaint(list, childProps, clip); });
    paintPseudo(PseudoElementPaint::Slot::AfterContent);

    if (table != nullptr) {
        // Stores the state just painted for the comparison in the next paint. The old bits have to
        // be cleared first, as the new ones are merely ORed in.
        stateFlags = (stateFlags & ~(kPaintedStateMask << sflag::kTransitionState)) |
                     (uint64_t(effective) << sflag::kTransitionState);
        setStateFlag(sflag::kTransitionStateValid, true);
        // Effect data is released once nothing runs on this widget any more.
        if (painter.hasRunning && painter.freeStates && !painter.hasRunning(this)) painter.freeStates(this);
    }

    // A caller may name the child to start from; null means the first one.
    ZRWidget* first = firstChild != nullptr ? firstChild : getFirstChild();
    if (first != nullptr) {
        const int indent = style != nullptr ? roundPx(style->textIndent * scale) : 0;
        rotated([&] {
            // The text indent shifts the children but not the widget's own content, and is taken
            // back afterwards.
            if (indent != 0) list->transformTranslate(float(indent), 0);
            onPaintChildren(list, childProps, clip, first);
            if (indent != 0) list->transformTranslate(-float(indent), 0);
        });
    }
    paintPseudo(PseudoElementPaint::Slot::AfterChildren);

    // Undone in the reverse order of the pushes: rounded clip, scissor state, layer, the widget's
    // own state and the mark.
    if (roundedClip) list->popClipRoundedRect();
    if (clipped) list->popState();
    if (layer) list->endLayer();
    list->popState();
    list->endMark();
}

// Transitions start when the painted state changed; animations also on the
// first paint and when the style itself changed. target 0 is the widget's
// own box.
void ZRWidget::startStyleEffects(const WidgetCSSPainter& painter, const css::StyleTable* table, int target,
                                 const css::ComputedStyle* style, const StyleStart& start,
                                 const PaintProps& props) {
    // Looks up the style of the state painted last, as the starting point. On a first paint there
    // is none and it stays null.
    const css::ComputedStyle* previous =
        start.paintedOnce
            ? (target == 0 ? variantFor(table, start.painted) : pseudoStyleFor(table, target, start.painted))
            : nullptr;
    const bool running = painter.hasRunning && painter.hasRunning(this);
    // With effects running, the change is reported even if the new style lists no transitions, so
    // that the painter can deal with them.
    if (start.stateChanged && painter.startTransitions && (style->transitionCount > 0 || running))
        painter.startTransitions(this, previous, style, target, props);
    if (painter.startAnimations && style->animationCount > 0 &&
        (start.stateChanged || !start.paintedOnce || start.restart))
        painter.startAnimations(this, start.paintedOnce ? (start.stateChanged ? previous : style) : nullptr,
                                style, target);
}

// The table must not be null. Target 1 is the ::before box and 2 the ::after box.
void ZRWidget::startPseudoEffects(const WidgetCSSPainter& painter, const css::StyleTable* table, int target,
                                  const css::ComputedStyle* style, const StyleStart& start,
                                  const PaintProps& props) {
    const css::StyleTable* pseudo = target == 1 ? table->before : table->after;
    if (style == nullptr || pseudo == nullptr) return;
    // Spares the style lookups for pseudo-elements that have neither transitions nor animations.
    if ((pseudo->flags & (css::StyleTable::kHasTransitions | css::StyleTable::kHasAnimations)) == 0) return;
    startStyleEffects(painter, table, target, style, start, props);
}

// CSS owns the padding unless it was set explicitly; a state, a transition
// or the ::before box may change it, which the layout must see.
void ZRWidget::updateCSSPadding(const css::ComputedStyle* style, const css::ComputedStyle* before) {
    const qk::EdgeInset edges = cssPaddingFor(style, before);
    // This runs on each styled paint; without the early return every one of them would ask for a
    // new layout.
    if (edges == padding) return;
    // Has to be read before padding is overwritten, because onPaddingRectChanged is told the old
    // rectangle.
    const qk::RectT<int> old = getPaddingRect();
    padding = edges;
    // Taken from the style alone, without regard to the ::before box, and later handed to
    // PseudoElementPaint.
    cssPaddingLeft = uint16_t(roundPx(double(style->paddingLeft) * uiScale));
    onPaddingRectChanged(old);
    invalidateLayout(3, true);
}

// Opens a compositing layer when group opacity, a blur, a backdrop blur or
// will-change asks for one; false when none is needed.
bool ZRWidget::beginPaintLayer(DrawList* list, const css::ComputedStyle* s, float alpha, bool transformed) {
    // An opacity of exactly 0 or 1 does not count as partial and does not call for a layer by
    // itself.
    const bool partial = alpha > 0 && alpha < 1;
    // Partial opacity needs a layer only with kGroupOpacity, and will-change counts only together
    // with partial opacity or a transform. Both blurs ask for one by themselves.
    const bool needed = (partial && getFlag(wflag::kGroupOpacity)) ||
                        (s != nullptr && (s->filterBlur > 0 || s->backdropBlur != 0 ||
                                          (s->willChange != 0 && (partial || transformed))));
    if (!needed) return false;
    const float scale = uiScale;
    // Shadows, outline and blur have to fit into the layer or they would be cut off at its edge;
    // one more pixel is added on each side.
    const float m = layerMargin(s) * scale + 1.0f;
    LayerDesc desc;
    desc.rect = {-m, -m, float(rect.w) + 2 * m, float(rect.h) + 2 * m};
    desc.outputRect = desc.rect;
    desc.opacity = alpha;
    if (s != nullptr && s->backdropBlur != 0) {
        // Half the blur in style units, as for filterBlur below: 16 quarter units are 4 units and
        // give a radius of 2 at scale 1.
        desc.blurRadius = scale * 0.125f * float(s->backdropBlur);
        desc.flags |= uint8_t(vg::LayerFlags::Backdrop);
        const qk::EdgeInset b =
            getStateFlag(sflag::kBorderOutside) ? boxInsetFromStyle(s, scale, true, false) : qk::EdgeInset();
        // A backdrop blur is confined to the box with its outside borders and one pixel around it.
        // With a width of 100 and borders of 2 it starts at -3 and is 106 wide.
        desc.outputRect = {-1.0f - b.left, -1.0f - b.top, float(rect.w + 2 + b.left + b.right),
                           float(rect.h + 2 + b.top + b.bottom)};
    } else if (s != nullptr && s->filterBlur > 0) {
        desc.blurRadius = scale * 0.5f * s->filterBlur;
    }
    DrawListManager* lists = DrawListManager::current();
    // The layer gets a key only when this widget is recording into its own cached list.
    if (getFlag(wflag::kCacheDrawList) && lists != nullptr && drawListHandle != kNoHandle &&
        lists->isLive(drawListHandle) && lists->list(drawListHandle) == list) {
        const uint64_t generation = uint64_t(ProcessEnv::ms_processEnv.layerGeneration) << 40;
        // The key is built from the widget's address and the layer generation, so it is the same
        // in each recording until the generation changes. The final | 1 keeps it from being zero.
        desc.key =
            qk::mix64(uint64_t(reinterpret_cast<uintptr_t>(this)) ^ generation ^ 0x9E3779B97F4A7C15ull) | 1;
        desc.flags |= uint8_t(vg::LayerFlags::Keyed);
    }
    list->beginLayer(desc);
    return true;
}

// The CSS box, around the rectangle when the borders lie outside it, and
// what the style hands on to the content and the children.
void ZRWidget::paintCSSBox(const WidgetCSSPainter& painter, DrawList* list, const css::ComputedStyle* style,
                           void* fragments, const qk::EdgeInset& border, PaintProps& childProps) {
    // A transparent background leaves the inherited fill colour in place for the children.
    if (style->backgroundColor.a() != 0) childProps.fillColor = style->backgroundColor.value;
    // Without a box painter the flag stays unset, and a widget further down can still fill the
    // background.
    if (!getPaintNoBackground() && painter.paintBox) {
        const qk::RectT<int> box{-border.left, -border.top, rect.w + border.left + border.right,
                                 rect.h + border.top + border.bottom};
        painter.paintBox(list, box, style, fragments, uiScale);
        childProps.fillFlags |= PaintProps::kBackgroundPainted;
    }
    if (style->setsContentPaint) {
        css::applyVisualsToPaintProps(*style, childProps, uiScale);
        childProps.visualsApplied = 1;
    }
}

// Clips the content to the rectangle, and to its rounded inner corners when
// the style rounds them; true when a rounded clip was pushed.
bool ZRWidget::pushOverflowClip(DrawList* list, const css::ComputedStyle* s, const qk::EdgeInset& border) {
    // Pushed even if the function returns false in the end, so the caller must pop the state
    // whenever it called this.
    list->pushState();
    list->intersectScissor(qk::RectT<int>{0, 0, rect.w, rect.h});
    float r[4];
    // The radii belong to the outer edge, so they are resolved against the size including the
    // outside borders. A radius of 12 where borders of 2 and 4 meet leaves 12 - 4 = 8 for the
    // inner corner.
    css::resolveCornerRadii(*s, float(rect.w + border.left + border.right),
                            float(rect.h + border.top + border.bottom), uiScale, r);
    // Each corner loses the wider of the two borders that meet there.
    const float inner[4] = {std::max(0.0f, r[0] - std::max(border.left, border.top)),
                            std::max(0.0f, r[1] - std::max(border.right, border.top)),
                            std::max(0.0f, r[2] - std::max(border.right, border.bottom)),
                            std::max(0.0f, r[3] - std::max(border.left, border.bottom))};
    // With all inner corners square the scissor is enough.
    if (inner[0] <= 0 && inner[1] <= 0 && inner[2] <= 0 && inner[3] <= 0) return false;
    list->pushClipRoundedRect(0, 0, float(rect.w), float(rect.h), inner[0], inner[1], inner[2], inner[3]);
    return true;
}

// ---- Children -----------------------------------------------------------------------------

void ZRWidget::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                               ZRWidget* firstChild) {
    const qk::Vec2T<int> t = getChildTranslation();
    const bool translated = t.x != 0 || t.y != 0;
    // The shift is undone by the opposite translation at the end, without a pushed state, so
    // whatever paints in between must leave the transform as it found it.
    if (translated) list->transformTranslate(t);
    onIterateInvokePaintChildren(list, props, clip, firstChild);
    const WidgetContextState* ctx = WidgetContextState::current();
    ZRWidget* focused = ctx != nullptr ? ctx->focused : nullptr;
    // The ring is painted after all children, so no sibling covers it, and by the direct parent of
    // the focused widget alone. The child translation still applies at this point.
    if (getFlag(wflag::kFocusChain) && focused != nullptr && focused->parent == this &&
        !focused->getFlag(wflag::kNoDefaultFocus) &&
        (uint32_t(focused->getAutoState()) & uint32_t(WidgetState::FocusVisible)) != 0)
        focused->paintMarkedFocusRing(list);
    if (translated) list->transformTranslate(qk::Vec2T<int>{-t.x, -t.y});
}

void ZRWidget::onIterateInvokePaintChildren(DrawList* list, const PaintProps& props,
                                            const qk::RectT<int>& clip, ZRWidget* firstChild) {
    // Without clipping each child gets its whole rectangle as clip, and none is culled.
    if (props.paintChildrenUnclipped) {
        for (ZRWidget* c = firstChild; c != nullptr; c = c->getNextSibling())
            if (c->rect.w != 0 && c->rect.h != 0) c->invokePaint(list, props, {0, 0, c->rect.w, c->rect.h});
        return;
    }
    // Children up to 96 style units outside the clip are still painted, since shadows and outlines
    // can reach into view from there. At scale 1.5 the margin is 144 pixels.
    const int margin = roundPx(double(uiScale) * 96.0) & 0xFFFF;
    const qk::RectT<int> cull{clip.x - margin, clip.y - margin, clip.w + 2 * margin, clip.h + 2 * margin};
    const bool cullEmpty = cull.w <= 0 || cull.h <= 0;
    const qk::Vec2T<int> t = getChildTranslation();
    for (ZRWidget* c = firstChild; c != nullptr; c = c->getNextSibling()) {
        if (c->rect.w == 0 || c->rect.h == 0) continue;
        // A render transform can move the child anywhere, so its rectangle says nothing about its
        // visibility. It is never culled and gets its full size as clip.
        if (c->renderTransformHandle != kNoHandle) {
            c->invokePaint(list, props, {0, 0, c->rect.w, c->rect.h});
            continue;
        }
        const qk::RectT<int> placed{c->rect.x + t.x, c->rect.y + t.y, c->rect.w, c->rect.h};
        if (cullEmpty || !rectsOverlap(cull, placed)) continue;
        // Stays empty for a child that lies in the margin but outside the clip; that child is
        // painted all the same.
        qk::RectT<int> childClip{clip.x, clip.y, 0, 0};
        if (rectsOverlap(clip, placed)) childClip = intersect(clip, placed);
        // Moves the clip into the child's coordinates. A clip of 0, 0, 100, 100 and a child at 80,
        // 90 sized 50 by 50 meet in 80, 90, 20, 10, which becomes 0, 0, 20, 10.
        childClip.x -= placed.x;
        childClip.y -= placed.y;
        c->invokePaint(list, props, childClip);
    }
}

// ---- Focus ring ---------------------------------------------------------------------------

void ZRWidget::paintDefaultFocus(DrawList* list, ZRWidget* widget) {
    if (widget == nullptr || widget->getFlag(wflag::kNoDefaultFocus)) return;
    if ((uint32_t(widget->getAutoState()) & uint32_t(WidgetState::FocusVisible)) == 0) return;
    widget->paintMarkedFocusRing(list);
}

// The ring goes and comes with the focus, not with whoever paints it: it is
// marked as a drawing of the focused widget's own.
void ZRWidget::paintMarkedFocusRing(DrawList* list) {
    list->beginMark(markId() | 1, ms_paintStamp, false);
    paintDefaultCSSFocusRing(list);
    list->endMark();
}

// The ring is drawn in the parent's coordinates, outside the widget's own paint. It therefore
// repeats the running effects and the translation of paintWidget, so that the ring follows a
// widget that is moving.
void ZRWidget::paintDefaultCSSFocusRing(DrawList* list) {
    const css::ComputedStyle* style = cssStyleForState(getAutoState());
    PaintStyleScratchScope scratch;
    const WidgetCSSPainter& painter = WidgetCSSPainter::get();
    if (style != nullptr && painter.applyRunning && painter.hasRunning && painter.hasRunning(this)) {
        css::ComputedStyle* copy = scratch.take(*style);
        if (painter.applyRunning(this, *copy, 0)) style = copy;
    }
    list->pushState();
    list->transformTranslate(cssPaintTranslation(style, uiScale));
    paintDefaultCSSFocusRingAt(list, style);
    list->popState();
}

void ZRWidget::paintDefaultCSSFocusRingAt(DrawList* list, const css::ComputedStyle* style) {
    // A visible outline of the widget's own style takes the place of the default ring.
    if (style != nullptr && style->outlineStyle != css::kKwNone && style->outlineStyle != css::kKwHidden &&
        style->outlineWidth > 0 && style->outlineColor.a() != 0)
        return;
    const css::RootStyle& root = rootStyleOf(this);
    if (!(root.focusRingWidth > 0) || root.focusBorderColor.a() == 0) return;
    const qk::EdgeInset border = getStateFlag(sflag::kBorderOutside) && style != nullptr
                                     ? boxInsetFromStyle(style, uiScale, true, false)
                                     : qk::EdgeInset();
    const qk::RectT<float> box{-float(border.left), -float(border.top),
                               float(rect.w + border.left + border.right),
                               float(rect.h + border.top + border.bottom)};
    float radii[4] = {};
    // Without a style the radii stay zero and the ring has square corners.
    if (style != nullptr) css::resolveCornerRadii(*style, box.w, box.h, uiScale, radii);
    const WidgetCSSPainter& painter = WidgetCSSPainter::get();
    const float width = root.focusRingWidth * uiScale, offset = root.focusRingOffset * uiScale;
    if (painter.strokeOutline) {
        painter.strokeOutline(list, box, width, offset, root.focusBorderColor, radii);
        return;
    }
    // Without the CSS painter the ring is a plain rectangle outside the box.
    const float grow = offset + width / 2;
    list->strokeQuad(qk::RectT<float>{box.x - grow, box.y - grow, box.w + 2 * grow, box.h + 2 * grow},
                     root.focusBorderColor, width);
}

} // namespace zr
