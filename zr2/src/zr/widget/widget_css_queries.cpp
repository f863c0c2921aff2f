/*
 * Works out the state a widget is painted in and answers style questions for variables, inherited
 * colours, background images, gaps and the reach of identity changes. cssPaintState merges the
 * widget's own bits with those of its ancestors, handed down in PaintProps, and those of its
 * previous siblings, collected through a shared memo. cssCurrentPaintState rebuilds the ancestor
 * part outside a paint by walking down from the root. The remaining queries read the node's table
 * or context and fall back to a fixed answer where these are missing.
 */
#include "zr/file/zr_id.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/css_node_links.h"
#include "zr/styling/css/css_variables.h"
#include "zr/styling/css/css_vocabulary.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_table.h"
#include "zr/widget/widget_css_lookup.h"
#include "zr/widget/zr_widget.h"

#include <vector>

// The state a widget is painted in (with what its siblings contribute) and
// the small questions widgets ask of their styles.

namespace zr {

namespace {

using css_lookup::paintStateMapping;

// The states of a previous sibling that later siblings' selectors test.
uint32_t siblingContribution(const ZRWidget* s, uint64_t bloomKey) {
    // Only states named in the sibling's own flow mask get through, after the same mapping that
    // picks its variant. A bloomKey of 0 means no filter; otherwise a sibling whose tokens miss
    // the key contributes nothing.
    const css::StyleTable* table = s->getCSSNode().styleTable;
    if (table == nullptr || table->siblingFlowMask == 0) return 0;
    if (bloomKey != 0 && !css::nodeTokenHitsBloom(s->getCSSNode(), bloomKey)) return 0;
    return table->siblingFlowMask & paintStateMapping(uint32_t(s->getAutoState()));
}

// The last union of all previous siblings, so that painting siblings in
// order costs one step each instead of a walk each.
// The widget's index among its siblings is kept too: a move in front of
// it changes the index and with it the union.
struct SiblingUnionMemo {
    // bits is the union of the siblings before widget and leaves out widget's own contribution;
    // the other fields are the key it is valid for. The widget pointer is only compared, never
    // followed.
    const void* context = nullptr;
    uint64_t frame = 0;
    const ZRWidget* widget = nullptr;
    uint16_t index = 0;
    uint64_t bloomKey = 0;
    uint32_t bits = 0;
};

SiblingUnionMemo& siblingUnionMemo() {
    static SiblingUnionMemo memo;
    return memo;
}

} // namespace

WidgetState ZRWidget::collectSiblingRelevantState(uint8_t mode, uint64_t bloomKey) const {
    const ZRWidget* prev = getPrevSibling();
    if (prev == nullptr) return WidgetState::None;
    // Without the bit of value 2 in mode, just the nearest previous sibling counts, and the memo
    // is neither read nor written.
    if ((mode & 2) == 0) return WidgetState(siblingContribution(prev, bloomKey));
    const void* ctx = ZRSystem::getCurrentContext();
    const uint64_t frame = ZRSystem::getFrameId();
    SiblingUnionMemo& memo = siblingUnionMemo();
    uint32_t bits = 0;
    // The memo helps only if it was left by the directly preceding sibling in this frame, context
    // and filter. For siblings A, B, C, D, the call for C stores A and B, and the call for D adds
    // C alone.
    if (ctx != nullptr && memo.context == ctx && memo.frame == frame && memo.widget == prev &&
        memo.index == css::childIndexOf(prev->getCSSNode()) && memo.bloomKey == bloomKey) {
        bits = memo.bits | siblingContribution(prev, bloomKey);
    } else {
        for (const ZRWidget* p = prev; p != nullptr; p = p->getPrevSibling())
            bits |= siblingContribution(p, bloomKey);
    }
    // Stored after a full walk too, so that the next sibling can extend it. The first child has
    // returned before this point, so the second one starts the series by walking a single step.
    if (ctx != nullptr) memo = {ctx, frame, this, css::childIndexOf(cssNode), bloomKey, bits};
    return WidgetState(bits);
}

WidgetState ZRWidget::cssPaintState(WidgetState state, const PaintProps& props,
                                    const css::StyleTable* table) const {
    uint32_t s = paintStateMapping(uint32_t(state));
    // Without a table there are no masks to say which outside states matter, so the own bits are
    // the whole answer.
    if (table == nullptr) return WidgetState(s);
    // A rule that names the parent through ">" reads that parent's state,
    // not that of any ancestor which happens to match the same compound.
    const uint32_t parentOnly = table->parentStateMask & ~table->farParentStates;
    // The masks hold parent-* bits, so the ancestors' states are shifted into that form first:
    // Hovered 0x4000 becomes ParentHovered 0x8000 and stays only if the mask has 0x8000.
    s |= css_lookup::asParentBits(props.parentState) & table->farParentStates;
    s |= css_lookup::asParentBits(props.parentOwnState) & parentOnly;
    constexpr uint8_t kFromPrevious = css::StyleTable::kAdjacentSource | css::StyleTable::kGeneralSource;
    if ((table->siblingFlags & kFromPrevious) != 0) {
        const uint32_t replaced = table->siblingOnlyStates;
        const uint32_t siblings = uint32_t(
            collectSiblingRelevantState(table->siblingFlags & kFromPrevious, table->siblingSourceTokens));
        // For states tested on siblings alone, the sibling's value replaces the widget's own. With
        // replaced at 0x4000, a hovered widget whose siblings are not hovered loses the bit, and
        // one that is not hovered gains it from a hovered sibling.
        s = (s & ~replaced) | (siblings & replaced);
        // States the widget's rules test on itself too: the sibling's go to
        // their copy bits.
        s |= css::siblingCopyOf(siblings, table->siblingSharedStates);
    }
    return WidgetState(s);
}

WidgetState ZRWidget::cssCurrentPaintState() const {
    std::vector<const ZRWidget*> chain;
    for (const ZRWidget* w = this; w != nullptr; w = w->parent)
        chain.push_back(w);
    // From the top down, each widget hands its descendants the states their
    // rules read, as painting does.
    PaintProps props;
    uint32_t state = 0;
    // The chain runs from this widget up to the root, so it is read backwards. Testing before
    // decrementing lets the unsigned index reach 0 without wrapping.
    for (size_t i = chain.size(); i-- > 0;) {
        const ZRWidget* w = chain[i];
        const css::StyleTable* table = css_lookup::currentTable(w->cssNode);
        state = uint32_t(w->cssPaintState(w->getAutoState(), props, table));
        // A widget whose table is missing or outdated hands nothing down.
        const uint32_t flowing = table != nullptr ? state & table->ancestorFlowMask : 0;
        // parentState gathers the states of all ancestors so far, while parentOwnState is
        // overwritten at each level and so holds the direct parent's only. cssPaintState needs
        // both to tell descendant rules from child rules.
        props.parentState |= flowing;
        props.parentOwnState = flowing;
    }
    return WidgetState(state);
}

// ---- Variables and inherited colours -------------------------------------------------

qk::Color ZRWidget::getCSSVarColorByHash(ZRID hash, qk::Color fallback) const {
    const css::StyleContext* ctx = cssNode.styleContext;
    return ctx != nullptr ? css::varColor(ctx, hash, fallback) : fallback;
}

qk::Color ZRWidget::getCSSVarColor(std::string_view name, qk::Color fallback) const {
    // The name is turned into its id on each call; a caller that holds the id can use the ByHash
    // form directly.
    return getCSSVarColorByHash(makeZRID(name), fallback);
}

float ZRWidget::getCSSVarFloatByHash(ZRID hash, float fallback) const {
    const css::StyleContext* ctx = cssNode.styleContext;
    return ctx != nullptr ? css::varFloat(ctx, hash, fallback) : fallback;
}

float ZRWidget::getCSSVarFloat(std::string_view name, float fallback) const {
    return getCSSVarFloatByHash(makeZRID(name), fallback);
}

qk::Color ZRWidget::cssInheritedColor(uint32_t propertyId) const {
    for (const css::CSSNode* n = &cssNode; n != nullptr; n = n->parent) {
        const css::ComputedStyle* base = n->styleTable != nullptr ? n->styleTable->baseStyle() : nullptr;
        // A node without a base style is passed over and does not end the search.
        if (base == nullptr) continue;
        // Any id other than kCaretColor reads the placeholder colour.
        const qk::Color c = propertyId == css::kCaretColor ? base->caretColor : base->placeholderColor;
        // A colour whose top byte is 0 counts as not set, so 0x00FFFFFF sends the search on to the
        // parent while 0x80FF0000 ends it.
        if ((c.value >> 24) != 0) return c;
    }
    return qk::Color(0u);
}

// ---- Background image ------------------------------------------------------------------

BitmapFragment* ZRWidget::getCSSBackgroundFragment(WidgetState state) const {
    const css::StyleTable* table = cssNode.styleTable;
    if (cssNode.styleContext == nullptr || table == nullptr) return nullptr;
    // The given state alone picks the slot: nothing from ancestors or siblings is added, and an
    // empty slot gives null instead of another variant's image.
    const css::ComputedStyle* style = css_lookup::slotFor(*table, paintStateMapping(uint32_t(state)));
    if (style == nullptr || style->backgroundImage == 0) return nullptr;
    BitmapFragmentManager* fragments = tableFragments(table, cssNode.styleContext);
    return fragments != nullptr ? fragments->getFragmentOrLoad(style->backgroundImage) : nullptr;
}

BitmapFragment* ZRWidget::getCSSBackgroundFragment() const {
    return getCSSBackgroundFragment(getAutoState());
}

// ---- Gaps ------------------------------------------------------------------------------

namespace {

// Stands for "no gap set", so that callers can tell it from a gap that is set to 0.
constexpr int kUnsetGap = -5555;

int gapOf(const ZRWidget& w, float scale, bool row) {
    const css::StyleTable* table = w.getCSSNode().styleTable;
    if (table == nullptr) return kUnsetGap;
    const bool byState = (table->flags & css::StyleTable::kSizeConstraintsDiffer) != 0;
    const css::ComputedStyle* style = w.cssLayoutStyle(table, byState);
    if (style == nullptr || !(row ? style->rowGapSet : style->columnGapSet)) return kUnsetGap;
    // The gap is scaled before it is rounded: 6 at a scale of 1.5 gives 9 pixels.
    return roundPx(double(row ? style->rowGap : style->columnGap) * double(scale));
}

} // namespace

int ZRWidget::cssRowGapPx() const {
    return gapOf(*this, uiScale, true);
}

int ZRWidget::cssColumnGapPx() const {
    return gapOf(*this, uiScale, false);
}

// ---- What an identity change reaches ------------------------------------------------------

namespace {

// The context's answer; without a context, the cautious one.
bool askContext(const css::StyleContext* ctx, bool (css::StyleContext::*query)(uint32_t) const, ZRID token,
                bool withoutContext) {
    // Taking the query as a member pointer lets one null check serve all the questions below.
    return ctx == nullptr ? withoutContext : (ctx->*query)(token);
}

} // namespace

// True without a context, so that the caller treats the descendants as affected.
bool ZRWidget::cssClassAffectsDescendants(ZRID cls) const {
    return askContext(cssNode.styleContext, &css::StyleContext::classAffectsDescendants, cls, true);
}

bool ZRWidget::cssIdAffectsDescendants(ZRID widgetId) const {
    return askContext(cssNode.styleContext, &css::StyleContext::idAffectsDescendants, widgetId, true);
}

bool ZRWidget::cssTypeAffectsDescendants(ZRID type) const {
    return askContext(cssNode.styleContext, &css::StyleContext::typeAffectsDescendants, type, true);
}

bool ZRWidget::cssClassIsUniversalSubjectAncestor(ZRID cls) const {
    return askContext(cssNode.styleContext, &css::StyleContext::classIsUniversalSubjectAncestor, cls, true);
}

// Unlike the four questions above, this one and the next answer false without a context.
bool ZRWidget::cssClassInStructuralRule(ZRID cls) const {
    return askContext(cssNode.styleContext, &css::StyleContext::classInStructuralRule, cls, false);
}

bool ZRWidget::cssClassIsDescendantSubject(ZRID cls) const {
    return askContext(cssNode.styleContext, &css::StyleContext::classIsDescendantSubject, cls, false);
}

// ---- Transition and animation states ---------------------------------------------------

void ZRWidget::clearCSSTransitionsRecursive() {
    clearCSSTransitions();
    // The next sibling is read after the child's subtree is done, so clearing must leave the child
    // list as it is.
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        c->clearCSSTransitionsRecursive();
}

void ZRWidget::clearCSSAnimationsRecursive() {
    clearCSSAnimations();
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        c->clearCSSAnimationsRecursive();
}

} // namespace zr
