/*
 * Measures, offsets and paints the widgets that hold tree rows, with one container acting as the
 * root of the view and others as nested bands whose height can be animated. Layout changes are not
 * acted on at once: they drop the cached size and set dirty flags on the view's TreeBuilder.
 * Painting takes one of three ways: below a sticky stack, inside an animating band, or plain.
 * Processing puts the view on a shared stack before the children and takes it off after them, so
 * the two hooks have to stay paired.
 */
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/edge_fade.h"
#include "zr/graphics/render/edge_fade_style.h"
#include "zr/list/list_column_rule.h"
#include "zr/list/zr_list_box_layout.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/tree/zr_tree_view_row.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zr {

namespace {
// Clip rectangles reach this far past the sides: only vertical clipping
// matters, and rows may overhang a little horizontally.
int clipSlack(float uiScale) { return roundPx(double(uiScale) * 96.0) & 0xFFFF; }

} // namespace

ZRTreeViewContainer::ZRTreeViewContainer(ZRTreeView& view, bool root) : view(view), root(root) {
    // Keys go to the view, which moves the focus between rows itself.
    if (root) setNoKeyFocusChildren(true);
}

void ZRTreeViewContainer::onProcess(const ProcessProps&) {
    // Rows processed below find their list box on the stack.
    ZRListBoxLayout::processStack().push_back(&view);
    // Nested containers skip this and rely on the column layout the root has already brought up to
    // date.
    if (root) view.validateColumnLayout();
}

void ZRTreeViewContainer::onProcessAfterChildren() {
    std::vector<ZRListBoxBase*>& stack = ZRListBoxLayout::processStack();
    // Popping only when this view is on top keeps another list's entry in place if the stack is
    // not as onProcess left it.
    if (!stack.empty() && stack.back() == &view) stack.pop_back();
}

void ZRTreeViewContainer::setChildTranslation(int y) {
    // An unchanged offset returns before invalidate(), so setting the same value repeatedly costs
    // no repaint.
    if (y == childTranslation) return;
    childTranslation = y;
    invalidate();
}

// Only the root adds alignment, and only when the content is shorter than the container. With a
// height of 300 and content of 200 the spare is 100, so End adds 100 and Center adds 50. Empty or
// overflowing content keeps the plain translation.
qk::Vec2T<int> ZRTreeViewContainer::getChildTranslation() const {
    if (!root) return {0, childTranslation};
    int y = childTranslation;
    const int64_t content = view.getContentHeight();
    const int64_t spare = int64_t(rect.h) - content;
    if (content > 0 && spare > 0) {
        const AlignContent align = view.getScrollAxisOptionsY().align;
        if (align == AlignContent::End) y += int(spare);
        else if (align == AlignContent::Center) y += int(spare / 2);
    }
    return {0, y};
}

qk::EdgeInset ZRTreeViewContainer::getScrollPadding() const {
    if (!root) return {};
    qk::EdgeInset p = view.getPadding();
    // Negative vertical padding counts as zero here, while the left and right values pass through
    // unchanged.
    p.top = std::max<int16_t>(p.top, 0);
    p.bottom = std::max<int16_t>(p.bottom, 0);
    return p;
}

void ZRTreeViewContainer::onResized(qk::Vec2T<int> oldSize) {
    sizeValid = false;
    ZRWidget::onResized(oldSize);
    if (!root) return;
    TreeBuilder& builder = view.getTreeBuilder();
    // Only a width change marks the builder's layout dirty; a height change alone can at most move
    // the window of rows, below.
    if (rect.w != oldSize.x) builder.layoutDirty = true;
    // Growing or shrinking from the top keeps the last row where it was.
    if (view.getLayoutFromBottom() && rect.h > 0 && rect.h != oldSize.y) {
        const ScrollInfo::Axis& axis = view.getScrollInfo().y;
        // The position moves by as much as the height: growing from 300 to 400 takes 500 to 600
        // before clamping. The inner max matters because std::clamp is undefined when its upper
        // bound lies below its lower one, which an axis with max under min would cause.
        const int64_t pos = std::clamp(axis.position + rect.h - oldSize.y, axis.min, std::max(axis.min, axis.max));
        view.setScrollPosition(pos);
        builder.windowDirty = true;
    }
}

LayoutInvalidation ZRTreeViewContainer::onInvalidateLayout(LayoutInvalidation level) {
    // Levels above 1 mean that sizes may have changed, so the builder has to lay out again; level
    // 1 and below keep the cached size.
    if (level > 1) {
        sizeValid = false;
        view.getTreeBuilder().layoutDirty = true;
    }
    // The base class runs for every container before the early returns, so its own bookkeeping
    // happens even where the level reported upward is reduced.
    const LayoutInvalidation up = ZRWidget::onInvalidateLayout(level);
    if (!root) return up;
    // When either axis adapts to its content, the size of the view depends on the rows, so the
    // level has to reach the ancestors uncut.
    const bool adapts = view.getScrollAxisOptionsX().adaptToContent != AdaptToContent::None ||
                        view.getScrollAxisOptionsY().adaptToContent != AdaptToContent::None;
    if (adapts) return up;
    // The view's own size does not follow its rows: a row change stops at
    // the view instead of re-measuring everything above it.
    return level <= 1 ? level : 2;
}

void ZRTreeViewContainer::onChildAdded(ZRWidget*, InvokeInfo) {
    // A nested container's preferred height is the sum of its children, so a new child outdates
    // both this class's flag and the widget's own cached preferred size.
    sizeValid = false;
    setFlag(wflag::kPrefSizeValid, false);
}

void ZRTreeViewContainer::onChildRemoved(ZRWidget*, InvokeInfo) {
    sizeValid = false;
    setFlag(wflag::kPrefSizeValid, false);
}

int ZRTreeViewContainer::revealedHeight() const {
    // A height set explicitly wins, with -1 standing for none. Otherwise the height is an
    // estimate: 2.5 physical rows at an estimated 24 pixels give 60. The estimate is raised to at
    // least 1, so an estimate of zero cannot collapse the band.
    if (revealHeight != -1) return revealHeight;
    ListviewTreeState& state = view.getTreeState();
    ListviewTreeState::Node node{nullptr, ListviewTreeState::kNone};
    double reveal = -1e30;
    if (const ZRVirtualTreeRow* owner = ownerRow()) {
        node = owner->currentStateNode();
        if (!state.isNone(node)) reveal = state.data(node).reveal;
        else node = ListviewTreeState::Node{nullptr, ListviewTreeState::kNone};
    }
    const double rows = state.physicalReveal(node, reveal);
    return int(std::lround(std::max(view.getRowHeightEstimate(), 1.0) * rows));
}

// The root takes its height from the view's content height rather than from its children, while a
// nested container adds up the children that are not Gone.
PreferredSize ZRTreeViewContainer::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize out{0, 0, 10000, 0, 0, 0, 0};
    if (root) {
        const ListColumns::SumPrefSize cols = view.getSumColumnsPrefSize();
        // The content height is 64-bit and the preferred size is not, so a very tall list is
        // capped at INT_MAX instead of wrapping to a negative height.
        const int h = int(std::clamp<int64_t>(view.getContentHeight(), 0, INT_MAX));
        out = {cols.min, cols.pref, std::max(cols.max, 10000), h, h, h, 0};
    } else {
        for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (c->getVisibility() == Visibility::Gone) continue;
            const PreferredSize p = c->getPreferredSize(constraints);
            out.minHeight += p.minHeight;
            out.prefHeight += p.prefHeight;
            out.maxHeight += p.maxHeight;
        }
    }
    // Minimum, preferred and maximum become equal during an animation, which leaves a parent no
    // range to stretch or squeeze the band away from its revealed height.
    if (animating) out.minHeight = out.prefHeight = out.maxHeight = revealedHeight();
    return out;
}

void ZRTreeViewContainer::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    if (!root || !view.getPaintColumnSpaces()) return;
    ZRListBoxLayout::paintColumnGapRules(list, this, &view, view.getCalculatedColumnSpacing(),
                                         resolveColumnRule(view), getPadding().left);
}

void ZRTreeViewContainer::paintChildrenIn(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                          ZRWidget* firstChild, const qk::RectT<int>& band) {
    // The scissor cuts the pixels, and the same band narrows the clip rectangle handed to the
    // children. The pushed state must be popped again, or the scissor would stay on for whatever
    // paints next.
    list->pushState();
    list->intersectScissor(band);
    ZRWidget::onPaintChildren(list, props, clip.clip(band), firstChild);
    list->popState();
}

void ZRTreeViewContainer::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                          ZRWidget* firstChild) {
    const int s = clipSlack(uiScale);
    // With a clip of 400 by 600 at the origin, a sticky height of 48 and a slack of 96, the rows'
    // band starts at y 48, is 744 high and spans x from -192 to 592.
    const int sticky = root ? view.getStickyHeaderHeight() : 0;
    if (sticky > 0) {
        // Rows scroll under the sticky stack, which paints over them.
        const qk::RectT<int> below{clip.x - 2 * s, clip.y + sticky, clip.w + 4 * s, clip.h - sticky + 2 * s};
        paintChildrenIn(list, props, clip, firstChild, below);
        paintStickyRows(list, props, clip, s);
        return;
    }
    // Children can be taller than the part revealed so far, so an animating band cuts them at its
    // own height.
    if (!root && animating) {
        const qk::RectT<int> band{clip.x - 2 * s, 0, clip.w + 4 * s, rect.h};
        paintChildrenIn(list, props, clip, firstChild, band);
        return;
    }
    ZRWidget::onPaintChildren(list, props, clip, firstChild);
}

void ZRTreeViewContainer::paintStickyRows(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                          int slack) {
    // Carries the lowest edge reached by the headers painted so far, so the entries have to be
    // painted in stack order, from the top down.
    int bottom = 0;
    const int gap = view.getCalculatedRowSpacing();
    for (const ZRTreeView::StickyRow& entry : view.getStickyRows()) {
        ZRVirtualTreeRow* row = entry.row.get();
        if (row == nullptr || row->getVisibility() == Visibility::Gone) continue;
        ZRVirtualTreeInnerRow& header = row->getInnerRow();
        const qk::RectT<int>& r = header.getRect();
        list->pushState();
        // A header sliding under the one above is cut at that one's bottom.
        if (entry.offset < bottom) list->intersectScissor({-slack, bottom, clip.w + 2 * slack, clip.h + 2 * slack});
        // The header is painted in another place without moving its rectangle. One lying at y 500
        // with an entry offset of 24 is shifted by -476 and appears at y 24.
        list->transformTranslate(qk::Vec2T<int>{-r.x, entry.offset - r.y});
        header.invokePaint(list, props);
        list->popState();
        // A header at offset 0 with height 24 and a gap of 2 gives 26, so a following one at
        // offset 10 loses its first 16 pixels.
        bottom = std::max(bottom, entry.offset + r.h + gap);
    }
    if (!view.getPaintOverflowFadeout()) return;
    // Only the top edge fades: the rows passing under the stack.
    ScrollExtent extent;
    // A position equal to the maximum describes content scrolled to its end, with nothing left to
    // fade at the bottom.
    extent.maximum[1] = 100;
    extent.position[1] = 100;
    paintEdgeFadeout(list, {0, bottom, rect.w, rect.h}, extent, resolveEdgeFadeStyle(&view));
}

} // namespace zr
