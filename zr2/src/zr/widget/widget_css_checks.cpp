/*
 * Compares the style variants a table holds for two widget states and asks only for the work their
 * difference needs. Changed bits are first tested against the table's masks, which settles many
 * changes without looking at a style. The forms that take an old state or a set of bits reduce to
 * cssCheckLayoutInvalidationBetween or cssCheckAutoStateCascadeInvalidation, which report whether
 * they invalidated anything. The sibling methods cover two cases: a state change that following
 * widgets depend on, and a token change that may alter which of them a selector matches.
 */
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/css_vocabulary.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css/style_summary.h"
#include "zr/styling/css/style_table.h"
#include "zr/widget/widget_css_lookup.h"
#include "zr/widget/zr_widget.h"

// What a state change of a widget means for CSS: whether its layout moves,
// whether it needs a new cascade, and which siblings see it.

namespace zr {

namespace {

using css_lookup::paintStateMapping;
using css_lookup::slotFor;

// One transitioned side is enough: the caller then leaves the whole padding to the transition.
bool transitionsPadding(const css::ComputedStyle& style) {
    for (uint8_t i = 0; i < style.transitionCount; ++i) {
        const uint8_t p = style.transitions[i].property;
        if (p == css::kAll || p == css::kPaddingTop || p == css::kPaddingRight || p == css::kPaddingBottom ||
            p == css::kPaddingLeft)
            return true;
    }
    return false;
}

// Bits outside both masks cannot select another variant. With masks 4 and 1, a change of 2 returns
// false and a change of 6 returns true.
bool statesDiffer(const css::StyleTable& table, uint32_t changed) {
    return (changed & (table.stateMask | table.pseudoStateMask)) != 0;
}

// Whether the token filter of sibling-combinator subjects has any of the
// node's tokens.
bool maySiblingSubject(const css::ContextSummary& summary, const css::CSSNode& node) {
    const css::TokenBits& bits = summary.siblingSubject;
    // A hash of 0 stands for a missing type or id and is not looked up. The classes are tried only
    // when neither of these hit.
    bool hit = (node.typeHash != 0 && css::filterHas(bits, css::kPartType, node.typeHash)) ||
               (node.idHash != 0 && css::filterHas(bits, css::kPartId, node.idHash));
    if (!hit) node.forEachClass([&](uint32_t c) { hit = hit || css::filterHas(bits, css::kPartClass, c); });
    return hit;
}

// Unlike markCSSDirty this marks no ancestor and asks for no paint, so the caller has to see that
// the pass reaches the parent.
void markOnly(ZRWidget* w) {
    w->setFlag(wflag::kCssDirty, true);
    w->getCSSNode().validStamp = 0;
}

} // namespace

// ---- Layout --------------------------------------------------------------------------

bool ZRWidget::cssCheckLayoutInvalidationBetween(const css::StyleTable* table, WidgetState oldState,
                                                 WidgetState newState, bool applyPadding) {
    if (table == nullptr) return false;
    const uint32_t from = uint32_t(oldState), to = uint32_t(newState);
    if (!statesDiffer(*table, from ^ to)) return false;
    const css::ComputedStyle* a = slotFor(*table, from);
    const css::ComputedStyle* b = slotFor(*table, to);
    // The same variant on both sides cannot move anything. A variant on one side only counts as a
    // move, and two different ones are judged by their layout values.
    bool moved = a != b && (a == nullptr || b == nullptr || b->layoutAffectingDiffers(*a));
    if (moved) {
        // A transition on the padding animates it; otherwise it jumps now.
        if (applyPadding && b != nullptr && !getFlag(wflag::kOverridePadding) && !transitionsPadding(*b))
            applyCSSPaddingFromStyle(b);
    } else if (const css::StyleTable* before = table->before;
               before != nullptr && ((from ^ to) & before->stateMask) != 0) {
        // Reached only when the widget's own variants leave the layout alone. Of this box only the
        // width it takes in the flow matters, and a variant missing on one side counts as a move.
        const css::ComputedStyle* pa = slotFor(*before, from);
        const css::ComputedStyle* pb = slotFor(*before, to);
        moved =
            pa != pb && (pa == nullptr || pb == nullptr || css::inFlowWidth(*pa) != css::inFlowWidth(*pb));
    }
    if (!moved) return false;
    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
    return true;
}

bool ZRWidget::cssCheckLayoutInvalidationBetween(WidgetState oldState, WidgetState newState) {
    return cssCheckLayoutInvalidationBetween(cssNode.styleTable, oldState, newState, true);
}

// The own-state forms compare the variants the states pick: bits that only
// select through the parent or a sibling must not count here.
bool ZRWidget::cssCheckStateLayoutInvalidation(WidgetState oldState) {
    // The new state is read from the widget, so this runs after the change and is given the state
    // from before it.
    return cssCheckLayoutInvalidationBetween(WidgetState(paintStateMapping(uint32_t(oldState))),
                                             WidgetState(paintStateMapping(uint32_t(getStateRaw()))));
}

// Compares the state with the bits off to the state with them on, whatever they are now, so it
// gives the same answer before and after the change. State 5 with bits 4 compares 1 with 5.
bool ZRWidget::cssCheckAutoStateLayoutInvalidation(WidgetState bits) {
    const uint32_t state = uint32_t(getAutoState());
    return cssCheckLayoutInvalidationBetween(WidgetState(paintStateMapping(state & ~uint32_t(bits))),
                                             WidgetState(paintStateMapping(state | uint32_t(bits))));
}

// ---- Cascade -------------------------------------------------------------------------

bool ZRWidget::cssCheckAutoStateCascadeInvalidation(WidgetState changedBits) {
    const css::StyleTable* table = cssNode.styleTable;
    if (table == nullptr) return false;
    // Variants carry everything but what children inherit from the chosen
    // one: fonts and typography.
    const bool inherits =
        (table->flags & css::StyleTable::kTypographyDiffers) != 0 || (table->fontDiffers & 1) != 0;
    if (!inherits || !statesDiffer(*table, uint32_t(changedBits))) return false;
    // A mark on this widget is enough: the pass picks the variant for the current state and hands
    // its font and typography to the children.
    markCSSDirty();
    return true;
}

// Only the bits that differ matter: states 5 and 6 are tested as 3.
bool ZRWidget::cssCheckCascadeInvalidationBetween(WidgetState oldState, WidgetState newState) {
    return cssCheckAutoStateCascadeInvalidation(WidgetState(uint32_t(oldState) ^ uint32_t(newState)));
}

bool ZRWidget::cssCheckStateCascadeInvalidation(WidgetState oldState) {
    return cssCheckCascadeInvalidationBetween(oldState, getStateRaw());
}

// ---- Siblings ------------------------------------------------------------------------

void ZRWidget::cssInvalidateSiblingDependents(WidgetState changedBits) {
    const css::StyleTable* table = cssNode.styleTable;
    if (table == nullptr || (table->siblingFlowMask & uint32_t(changedBits)) == 0) return;
    constexpr uint8_t kDependsOnPrevious = css::StyleTable::kAdjacentSource | css::StyleTable::kGeneralSource;
    const bool everyFollowing = (table->siblingFlags & css::StyleTable::kSourceForAllFollowing) != 0;
    // Without kSourceForAllFollowing the step yields null, so only the next sibling is looked at,
    // even when the loop body skips it.
    for (ZRWidget* s = getNextSibling(); s != nullptr; s = everyFollowing ? s->getNextSibling() : nullptr) {
        const css::StyleTable* other = s->cssNode.styleTable;
        if (other == nullptr || (other->siblingFlags & kDependsOnPrevious) == 0) continue;
        // The sibling picks its variant when painted; only its layout may
        // need more.
        s->invalidate();
        if (s->getFlag(wflag::kLayoutOnState)) {
            s->setFlag(wflag::kNeedsPaint, true);
            s->invalidateLayout(3, true);
        }
    }
}

void ZRWidget::cssInvalidateSibling(ZRWidget* sibling, bool onlyMark) {
    if (sibling == nullptr) return;
    if (onlyMark)
        markOnly(sibling);
    else
        sibling->markCSSDirty();
}

void ZRWidget::cssInvalidateFollowingSiblingSubjects(ZRWidget* first, css::StyleContext* ctx, bool onlyMark) {
    if (ctx == nullptr) return;
    // Dropped before the test for rules below, so what the context remembered about siblings goes
    // even when no widget gets marked.
    ctx->siblingMemoParent = nullptr;
    ctx->siblingMemoIndex = 0;
    ctx->siblingMemoBits = 0;
    const css::ContextSummary& summary = ctx->summary;
    if (!summary.hasSiblingSubjectRules || first == nullptr) return;
    // An adjacent combinator reaches only the first sibling, a general one every sibling after it.
    const bool general = summary.hasGeneralSiblingSubject;
    for (ZRWidget* c = first; c != nullptr; c = general ? c->getNextSibling() : nullptr)
        if (maySiblingSubject(summary, c->cssNode)) cssInvalidateSibling(c, onlyMark);
}

} // namespace zr
