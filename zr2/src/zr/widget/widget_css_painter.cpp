/*
 * Fills the function table through which widgets paint CSS boxes and run transitions and
 * animations. Each adapter turns the table's plain parameter types into what the CSS library
 * takes, such as the fragment manager behind the void pointer and the enum behind the target
 * number. The adapters keep no state: running transitions and animations are looked up from the
 * widget on each call.
 */
#include "zr/widget/widget_css_painter.h"

#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css_paint/css_border_painter.h"
#include "zr/styling/css_paint/css_box_painter.h"
#include "zr/styling/css_paint/css_keyframes.h"
#include "zr/styling/css_paint/css_pseudo_element.h"
#include "zr/styling/css_paint/css_transition.h"
#include "zr/widget/paint_props.h"

namespace zr {

namespace {

void cssPaintBox(DrawList* list, const qk::RectT<int>& rect, const css::ComputedStyle* style, void* fragments,
                 float scale) {
    // The cast is unchecked, so fragments must be null or point to a BitmapFragmentManager.
    css::paintCSSStyle(list, rect, style, static_cast<BitmapFragmentManager*>(fragments), scale);
}

void cssPaintPseudo(DrawList* list, const qk::RectT<int>& rect, const css::ComputedStyle* style,
                    qk::Color glyphColor, TextAlign align, void* fragments, float scale,
                    std::string_view text, FontSpec font, uint32_t snap) {
    css::paintPseudoElement(list, rect, style, glyphColor, align,
                            static_cast<BitmapFragmentManager*>(fragments), scale, text, font, snap);
}

void cssStrokeOutline(DrawList* list, const qk::RectT<float>& box, float width, float offset, qk::Color color,
                      const float radii[4]) {
    // The four radii are read by position, so the array must hold all four in the order the table
    // states; the stroke is solid whatever the style says.
    css::strokeOutline(list, box.x, box.y, box.w, box.h, width, offset, color, css::kKwSolid, radii[0],
                       radii[1], radii[2], radii[3]);
}

void cssStartTransitions(ZRWidget* widget, const css::ComputedStyle* from, const css::ComputedStyle* to,
                         int target, const PaintProps& props) {
    const css::TransitionVisualFallback fallback{qk::Color(props.textColor), qk::Color(props.colorA),
                                                 props.decoration.color};
    // The target number is cast straight to the enum, so the two numberings have to agree.
    css::startTransitions(widget, from, to, css::CSSTransitionTarget(target), fallback);
}

void cssStartAnimations(ZRWidget* widget, const css::ComputedStyle* from, const css::ComputedStyle* to,
                        int target) {
    css::startAnimations(widget, from, to, css::CSSTransitionTarget(target));
}

bool cssApplyRunning(ZRWidget* widget, css::ComputedStyle& style, int target) {
    const auto box = css::CSSTransitionTarget(target);
    bool applied = false;
    // Animations go first, so the transitions work on a style that already holds the animated
    // values. The result is true once either has written.
    if (const css::CSSAnimationState* animations = css::findCSSAnimationState(widget)) {
        if (animations->changes(style, box)) {
            animations->applyTo(style, box);
            applied = true;
        }
    }
    if (const css::CSSTransitionState* transitions = css::findCSSTransitionState(widget)) {
        if (transitions->hasTarget(box)) {
            transitions->applyTo(style, box);
            applied = true;
        }
    }
    return applied;
}

bool cssHasRunning(const ZRWidget* widget) {
    const css::CSSTransitionState* transitions = css::findCSSTransitionState(widget);
    const css::CSSAnimationState* animations = css::findCSSAnimationState(widget);
    // A state object can exist with an empty list, so finding one is not enough to count as
    // running.
    return (transitions != nullptr && transitions->transitions != nullptr) ||
           (animations != nullptr && animations->instances != nullptr);
}

void cssFreeStates(ZRWidget* widget) {
    // Either state may be missing, so each is looked up and freed by its own handle.
    if (css::CSSTransitionState* transitions = css::findCSSTransitionState(widget))
        css::freeCSSTransitionState(transitions->handle);
    if (css::CSSAnimationState* animations = css::findCSSAnimationState(widget))
        css::freeCSSAnimationState(animations->handle);
}

} // namespace

WidgetCSSPainter WidgetCSSPainter::cssLibrary() {
    WidgetCSSPainter painter;
    painter.paintBox = cssPaintBox;
    painter.paintPseudo = cssPaintPseudo;
    painter.strokeOutline = cssStrokeOutline;
    painter.startTransitions = cssStartTransitions;
    painter.startAnimations = cssStartAnimations;
    painter.applyRunning = cssApplyRunning;
    painter.hasRunning = cssHasRunning;
    painter.freeStates = cssFreeStates;
    return painter;
}

} // namespace zr
