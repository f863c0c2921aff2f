/*
 * Places a widget's ::before and ::after boxes and paints them in the pass their z-index selects.
 * The constructor keeps the styles that have content and computes their rectangles; paint is then
 * called with a slot and draws the boxes belonging to it. Each box goes through
 * ZRWidget::paintCSSPseudoResolved, which applies running animations to a scratch copy before
 * handing the style to the installed painter. The object stores bare style pointers, so the styles
 * must outlive it.
 */
#include "zr/widget/pseudo_element_paint.h"

#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_table.h"
#include "zr/styling/css_paint/css_pseudo_element.h"
#include "zr/widget/paint_style_scratch.h"
#include "zr/widget/widget_css_painter.h"
#include "zr/widget/zr_widget.h"

namespace zr {

namespace {

// A null result marks the box as absent, which empty() and paint() rely on.
const css::ComputedStyle* withContent(const css::ComputedStyle* s) {
    return s != nullptr && s->hasContent == 1 ? s : nullptr;
}

// Text is snapped for the resolution of the viewport the widget shows in.
uint32_t textSnapFor(const ZRWidget& w, float uiScale) {
    // Fallback when there is no viewport manager or no containing viewport: a scale of 1.5 counts
    // as 144 DPI.
    uint16_t dpi = uint16_t(roundPx(double(uiScale) * 96.0));
    if (ViewportMgr* viewports = ViewportMgr::current())
        if (const Viewport* v = viewports->getContainingViewport(&w)) dpi = v->effectiveDpi();
    return uint32_t(viewportTextPixelSnap(dpi));
}

} // namespace

const css::ComputedStyle* pseudoStyleFor(const css::StyleTable* table, int target, uint32_t state) {
    if (table == nullptr) return nullptr;
    // Any target other than 1 reads the ::after table.
    const css::StyleTable* pseudo = target == 1 ? table->before : table->after;
    return pseudo != nullptr ? pseudo->getStyle(WidgetState(state)) : nullptr;
}

PseudoElementPaint::Slot PseudoElementPaint::slotOf(int zIndex) {
    return zIndex < 0 ? Slot::BeforeContent : zIndex == 0 ? Slot::AfterContent : Slot::AfterChildren;
}

PseudoElementPaint::PseudoElementPaint(const css::ComputedStyle* before, const css::ComputedStyle* after,
                                       qk::Vec2T<int> size, int paddingLeft, float scale) {
    const qk::RectT<int> whole{0, 0, size.x, size.y};
    if ((boxes[0].style = withContent(before)) != nullptr) {
        // A negative width means none was set, while zero is kept. The default of 12 at scale 1.5
        // gives an 18 pixel box; paddingLeft is not scaled here, so it must already be in pixels.
        const float width = before->prefWidth >= 0 ? before->prefWidth : 12.0f;
        boxes[0].rect = css::isOutOfFlow(*before)
                            ? whole
                            : qk::RectT<int>{paddingLeft, 0, roundPx(width * scale), size.y};
    }
    if ((boxes[1].style = withContent(after)) != nullptr) boxes[1].rect = whole;
}

void PseudoElementPaint::paint(ZRWidget& widget, DrawList* list, Slot slot, const css::ComputedStyle* own,
                               const PaintProps& props, void* fragments, float scale) const {
    const bool first = boxes[0].style != nullptr && slotOf(boxes[0].style->zIndex) == slot;
    const bool second = boxes[1].style != nullptr && slotOf(boxes[1].style->zIndex) == slot;
    // Matters when both boxes share a slot: z-indexes 3 and 1 both land in AfterChildren, and
    // ::after with 1 must go first. The strict comparison leaves ::before first on a tie.
    const bool secondFirst = first && second && boxes[1].style->zIndex < boxes[0].style->zIndex;
    auto paintBox = [&](int i) {
        widget.paintCSSPseudoResolved(list, boxes[i].rect, boxes[i].style, own, i + 1, props, fragments,
                                      scale);
    };
    if (secondFirst) paintBox(1);
    if (first) paintBox(0);
    if (second && !secondFirst) paintBox(1);
}

void ZRWidget::paintCSSPseudoResolved(DrawList* list, const qk::RectT<int>& rect,
                                      const css::ComputedStyle* pseudo, const css::ComputedStyle* own,
                                      int target, const PaintProps& props, void* fragments, float scale) {
    const WidgetCSSPainter& painter = WidgetCSSPainter::get();
    if (pseudo == nullptr || painter.paintPseudo == nullptr) return;
    const TextAlign align = css::resolvePseudoGlyphTextAlign(*pseudo, props);
    const std::string_view text =
        pseudo->contentAttr != 0 ? cssNode.getAttr(pseudo->contentAttr) : std::string_view();
    // Must stay in scope until paintPseudo returns, because pseudo may point at the copy that its
    // destructor pops.
    PaintStyleScratchScope scratch;
    // Asking for running animations first spares the style copy when there are none.
    if (painter.applyRunning != nullptr && painter.hasRunning != nullptr && painter.hasRunning(this)) {
        css::ComputedStyle* copy = scratch.take(*pseudo);
        // The original style stays in use unless applyRunning returns true. The alignment above
        // was resolved from the original either way.
        if (painter.applyRunning(this, *copy, target)) pseudo = copy;
    }
    // Resolved after the animations, which may change the glyph's colour.
    const qk::Color glyph = css::resolvePseudoGlyphColor(*pseudo, own, props);
    painter.paintPseudo(list, rect, pseudo, glyph, align, fragments, scale, text, cssFontSpec,
                        textSnapFor(*this, uiScale));
}

} // namespace zr
