/*
 * Keeps a widget's CSS tokens, its dirty marks and its resolved font in step. A change of classes
 * or attributes updates cssNode, marks the widget and its ancestors, and leaves the restyle to a
 * later pass, or to ensureCSSUpdated, which starts one at the topmost stale widget. Fonts follow a
 * similar scheme of their own: a valid bit on the widget and a mark on its ancestors, resolved
 * parents first by invokeFontUpdates. The climbs stop at an ancestor that is already marked, so
 * code that clears a mark also has to deal with the subtree under it.
 */
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_table.h"
#include "zr/styling/css_paint/css_keyframes.h"
#include "zr/styling/css_paint/css_transition.h"
#include "zr/widget/css_node_widget.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_css_lookup.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <span>

namespace zr {

namespace {

constexpr int kSlots = css::CSSNode::kClassSlots;

bool isClassSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The distinct class hashes of a class string (at most four) and where the
// text should end when tokens beyond them were dropped (npos: keep it all).
struct ParsedClasses {
    // Filled from the front, with 0 for an unused slot, so the whole array can be compared with
    // the node's slots.
    uint32_t hashes[kSlots] = {};
    size_t keepLength = std::string_view::npos;
};

// Hashes each token between blanks and skips repeats, which take no slot. "a b a c d e" stores a,
// b, c and d, and on reaching e sets keepLength to 9, the end of d.
ParsedClasses parseClassString(std::string_view text) {
    ParsedClasses parsed;
    int count = 0;
    size_t lastEnd = 0;
    for (size_t i = 0; i < text.size();) {
        if (isClassSpace(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !isClassSpace(text[end]))
            ++end;
        // Tested before the search for duplicates, so once the slots are full any further token
        // ends the scan, even a repeat: "a b c d a" keeps 7 characters.
        if (count == kSlots) {
            parsed.keepLength = lastEnd;
            break;
        }
        const uint32_t h = makeZRID(text.substr(i, end - i));
        if (std::find(parsed.hashes, parsed.hashes + count, h) == parsed.hashes + count) {
            parsed.hashes[count++] = h;
            lastEnd = end;
        }
        i = end;
    }
    return parsed;
}

bool sameFontSpec(const FontSpec& a, const FontSpec& b) {
    return a.bits == b.bits && a.family == b.family;
}

bool fontSpecEmpty(const FontSpec& f) {
    return f.bits == 0 && f.family == kFamilyUndefined;
}

// Once this holds, no later source has a gap left to fill, which is why onCalculateFontSpec
// returns as soon as it does.
bool fontSpecComplete(const FontSpec& f) {
    return f.family != kFamilyUndefined && f.weight() != FontWeight::Undefined &&
           f.style() != FontStyle::Undefined && f.stretch() != FontStretch::Undefined && f.sizeField() != 0;
}

using css_lookup::fillUndefinedFont;

// A size field of 0 means that no size was given and is left alone, so a later source can still
// supply one. Size 16 at scale 1.5 becomes 24; 10000 at scale 2 is held at 16383.75.
FontSpec scaledFont(FontSpec f, float scale) {
    if (scale != 1.0f && f.sizeField() != 0) f.setSize(std::min(f.getSize() * scale, 16383.75f));
    return f;
}

} // namespace

// ---- Dirty marks -------------------------------------------------------------------

void ZRWidget::markCSSDirty() {
    // Reset ahead of the early returns, so the stamp is dropped even when the flags are already
    // set or the widget has no context yet.
    cssNode.validStamp = 0;
    if (cssNode.styleContext == nullptr) return;
    // Both flags together are taken to mean that an earlier call has already marked the ancestors.
    if (getFlag(wflag::kNeedsPaint) && getFlag(wflag::kCssDirty)) return;
    setFlag(wflag::kNeedsPaint, true);
    setFlag(wflag::kCssDirty, true);
    // While the widget's own pass runs, the climb is left out: the pass returns kNeedsPaint to its
    // caller, and the parent turns that into its own kChildNeedsPaint.
    if (getFlag(wflag::kInProcess)) return;
    for (ZRWidget* a = parent; a; a = a->parent) {
        // Both marks are needed to stop here. An ancestor with only one of them may still have
        // unmarked widgets above it.
        if (a->getFlag(wflag::kChildNeedsPaint) && a->getFlag(wflag::kChildCssDirty)) break;
        a->setFlag(wflag::kChildNeedsPaint, true);
        a->setFlag(wflag::kChildCssDirty, true);
        if (a->getFlag(wflag::kInProcess)) break;
    }
}

void ZRWidget::invalidateCSS() {
    markCSSDirty();
}

// Stores a four-bit summary of the node's tokens in the state flags, so it has to run again after
// they change. Bits 0 to 2 go in as a run from kCssRelevance0 and bit 3 goes to kCssRelevance3: a
// packed 9 sets kCssRelevance0 and kCssRelevance3.
void ZRWidget::refreshCSSBloomBits() {
    // Which selectors can see the widget is the context's to say; without
    // one, everything is relevant.
    stateFlags &= ~((uint64_t(7) << sflag::kCssRelevance0) | (uint64_t(1) << sflag::kCssRelevance3));
    const css::StyleContext* ctx = cssNode.styleContext;
    if (ctx == nullptr) {
        setStateFlag(sflag::kCssRelevance3, true);
        return;
    }
    const uint8_t bits = css::StyleContext::packNodeBloomBits(ctx->computeNodeBloomBits(cssNode));
    stateFlags |= uint64_t(bits & 7) << sflag::kCssRelevance0;
    setStateFlag(sflag::kCssRelevance3, (bits & 8) != 0);
}

// Passes onlyMark, so the siblings are marked without a climb to their ancestors. The callers here
// also mark this widget through markCSSDirty, whose climb covers the shared parent.
void ZRWidget::invalidateFollowingSiblingsAfterTokenChange() {
    cssInvalidateFollowingSiblingSubjects(getNextSibling(), cssNode.styleContext, true);
}

// The handle and the flag are reset even when no state is found, so neither is left behind without
// one.
void ZRWidget::clearCSSTransitions() {
    if (css::CSSTransitionState* state = css::findCSSTransitionState(this))
        css::freeCSSTransitionState(state->handle);
    cssTransitionHandle = kNoHandle;
    setFlag(wflag::kHasTransition, false);
}

void ZRWidget::clearCSSAnimations() {
    if (css::CSSAnimationState* state = css::findCSSAnimationState(this))
        css::freeCSSAnimationState(state->handle);
    cssAnimationHandle = kNoHandle;
    setFlag(wflag::kHasAnimation, false);
}

// ---- Classes and attributes --------------------------------------------------------

void ZRWidget::setCSSClassString(const qk::ImmutableString& classes) {
    if (classes == cssNode.classString) return;
    const ParsedClasses parsed = parseClassString(classes.view());
    // The shortened text is what gets stored. Setting the same overlong string again therefore
    // passes the text comparison above and is stopped by the hash comparison below.
    cssNode.classString = parsed.keepLength == std::string_view::npos
                              ? classes
                              : qk::ImmutableString(classes.view().substr(0, parsed.keepLength));
    // Compared slot by slot: extra blanks or a repeated class cost no restyle, while the same
    // classes in another order count as a change.
    if (std::equal(parsed.hashes, parsed.hashes + kSlots, cssNode.classStringClasses())) return;
    std::copy(parsed.hashes, parsed.hashes + kSlots, cssNode.classStringClasses());
    css::cssNodeTokensMutated(cssNode.styleContext);
    markCSSDirty();
    if (getChildCount() > 0) {
        setFlag(wflag::kRestyleDescendants, true);
        // Read before refreshCSSBloomBits replaces it, so this is the relevance under the old
        // classes. The CSS pass tests the bit again under the new ones, and either is enough for a
        // full restyle of the subtree.
        if (getStateFlag(sflag::kCssRelevance3)) setStateFlag(sflag::kRecheckDescendants, true);
    }
    refreshCSSBloomBits();
    invalidateFollowingSiblingsAfterTokenChange();
}

// Added classes have slots of their own, apart from those of the class string, so
// setCSSClassString does not disturb them.
void ZRWidget::addCSSClass(ZRID cls) {
    if (cssNode.hasClass(cls)) return;
    for (uint32_t& slot : std::span(cssNode.addedClasses(), kSlots))
        if (slot == 0) {
            slot = cls;
            break;
        }
    css::cssNodeTokensMutated(cssNode.styleContext);
    refreshCSSBloomBits();
    invalidateCSS();
    invalidateFollowingSiblingsAfterTokenChange();
}

void ZRWidget::removeCSSClass(ZRID cls) {
    uint32_t* codes = cssNode.addedClasses();
    uint32_t* found = std::find(codes, codes + kSlots, cls);
    if (found == codes + kSlots) {
        if (std::find(cssNode.classStringClasses(), cssNode.classStringClasses() + kSlots, cls) ==
            cssNode.classStringClasses() + kSlots)
            return;
    } else {
        // Closes the gap so that used slots stay at the front: {5, 7, 9, 0} without 7 becomes {5,
        // 9, 0, 0}.
        std::copy(found + 1, codes + kSlots, found);
        codes[kSlots - 1] = 0;
    }
    css::cssNodeTokensMutated(cssNode.styleContext);
    invalidateCSS();
    // Tested while the bits still describe the node with the removed class, so that descendants
    // which matched through it are rechecked.
    if (getChildCount() > 0 && getStateFlag(sflag::kCssRelevance3))
        setStateFlag(sflag::kRecheckDescendants, true);
    refreshCSSBloomBits();
    invalidateFollowingSiblingsAfterTokenChange();
}

// When setAttr returns false, no mark is touched. Otherwise the descendants are flagged too,
// because a selector can reach them through an attribute of an ancestor.
bool ZRWidget::setDataAttr(ZRID name, std::string_view value) {
    if (!cssNode.setAttr(name, value)) return false;
    markCSSDirty();
    if (getChildCount() > 0) setFlag(wflag::kRestyleDescendants, true);
    invalidateFollowingSiblingsAfterTokenChange();
    return true;
}

// ---- Style context ------------------------------------------------------------------

void ZRWidget::propagateStyleContextRecursive(css::StyleContext* context) {
    css::installWidgetCSSNodeHooks();
    // A style root keeps its own context, and so does everything below it. The widgets reached
    // here only borrow the pointer; no reference is taken for them.
    if (getFlag(wflag::kStyleRoot) || cssNode.styleContext == context) return;
    cssNode.styleTable = nullptr;
    cssNode.styleContext = context;
    cssNode.validStamp = 0;
    setFlag(wflag::kCssDirty, true);
    refreshCSSBloomBits();
    for (ZRWidget* c = getFirstChild(); c; c = c->getNextSibling())
        c->propagateStyleContextRecursive(context);
}

void ZRWidget::setOwnStyleContext(css::StyleContext* context) {
    css::installWidgetCSSNodeHooks();
    css::StyleContext* old = cssNode.styleContext;
    // A widget holds a reference to its context only as a style root or without a parent. This is
    // worked out before the flag changes below.
    const bool heldRef = getFlag(wflag::kStyleRoot) || parent == nullptr;
    // Taken before the old reference is released, so setting the same context again cannot drop
    // its last reference in between.
    if (context != nullptr) context->addRef();
    // Cleared for the walk, which would otherwise return at this very widget.
    setFlag(wflag::kStyleRoot, false);
    css::StyleContext* inherited = parent ? parent->cssNode.styleContext : nullptr;
    propagateStyleContextRecursive(context != nullptr ? context : inherited);
    cssNode.styleContext = context != nullptr ? context : inherited;
    setFlag(wflag::kStyleRoot, context != nullptr);
    // Released only after the walk has moved the subtree off the old context.
    if (old != nullptr && heldRef) old->release();
    // A detached widget keeps a reference to its inherited context too.
    if (context == nullptr && parent == nullptr && cssNode.styleContext != nullptr)
        cssNode.styleContext->addRef();
}

const css::ComputedStyle* ZRWidget::cssLayoutStyle(const css::StyleTable* table, bool stateDependent) const {
    if (table == nullptr) return nullptr;
    const css::StyleContext* ctx = cssNode.styleContext;
    // A table computed for another version yields null instead of an outdated style. Without a
    // context the table's own version is the measure.
    if (cssNode.tableStamp != (ctx ? ctx->version : table->version)) return nullptr;
    if (!stateDependent) return table->baseStyle();
    return table->getStyle(WidgetState(css_lookup::paintStateMapping(uint32_t(getAutoState()))));
}

const css::ComputedStyle* ZRWidget::cssCurrentStyle() const {
    return cssLayoutStyle(cssNode.styleTable, true);
}

void ZRWidget::ensureCSSUpdated() {
    // The topmost widget whose restyle would reach this one. Widgets outside
    // any styled tree are left to the CSS pass, which gives them a context.
    ZRWidget* top = nullptr;
    // The climb goes on past the first stale widget, because an ancestor that is stale too hands
    // down the fonts and typography this one builds on.
    for (ZRWidget* w = this; w != nullptr && w->cssNode.styleContext != nullptr; w = w->parent) {
        const bool stale = w->cssNode.validStamp != w->cssNode.styleContext->version;
        // On this widget itself kRestyleDescendants concerns only the widgets below, so it counts
        // for ancestors alone.
        const bool dirty =
            w->getFlag(wflag::kCssDirty) || (w != this && w->getFlag(wflag::kRestyleDescendants));
        if (dirty || stale) top = w;
        if (w->getFlag(wflag::kInProcess)) break;
    }
    // A widget whose pass is running finishes it itself.
    if (top == nullptr || top->getFlag(wflag::kInProcess)) return;
    const ZRWidget* p = top->parent;
    if (p == nullptr) {
        top->invokeCSSUpdatesInternal(nullptr, FontSpec());
        return;
    }
    // The pass starts in the middle of the tree, so what the parent would have handed down is put
    // together from what it keeps: its current style, CSS font and interned typography.
    const css::StyleContext* sc = p->cssNode.styleContext;
    const css::StyleContext::Typography t =
        sc != nullptr ? sc->typography(p->cssNode.typography) : css::StyleContext::Typography{};
    top->invokeCSSUpdatesInternal(p->cssCurrentStyle(), p->cssFontSpec, t.letterSpacing, t.lineHeight,
                                  t.textTransform, t.wordSpacing);
}

// ---- Fonts --------------------------------------------------------------------------

void ZRWidget::setInheritFont(bool on) {
    if (getInheritFont() == on) return;
    // Has to change before propagateAncestorInlineFont, which asks getInheritFont.
    setFlag(wflag::kNoInheritFont, !on);
    propagateAncestorInlineFont();
    invalidateCachedFontSpec();
}

void ZRWidget::propagateAncestorInlineFont() {
    // Iterative over the subtree, visiting only children whose mark changes.
    qk::SmallVector<ZRWidget*, 32> pending;
    pending.push_back(this);
    while (!pending.empty()) {
        ZRWidget* w = pending.back();
        pending.pop_back();
        // With an inline font on A and inheritance off on its child B, B is marked but B's
        // children are not, unless B has an inline font itself.
        const bool pass = !fontSpecEmpty(w->inlineFontSpec) ||
                          (w->getFlag(wflag::kAncestorInlineFont) && w->getInheritFont());
        for (ZRWidget* c = w->getFirstChild(); c; c = c->getNextSibling()) {
            if (c->getFlag(wflag::kAncestorInlineFont) == pass) continue;
            c->setFlag(wflag::kAncestorInlineFont, pass);
            c->invalidateCachedFontSpec();
            pending.push_back(c);
        }
    }
}

// invokeFontUpdates goes below a valid widget only if it carries this mark, so the path upwards
// must be marked for a call on the root to find the widget.
void ZRWidget::markDescendantFontInvalid() {
    for (ZRWidget* a = parent; a; a = a->parent) {
        if (a->getFlag(wflag::kChildFontInvalid)) break;
        a->setFlag(wflag::kChildFontInvalid, true);
    }
}

void ZRWidget::invalidateCachedFontSpec() {
    if (!getFlag(wflag::kFontSpecValid)) return;
    setFlag(wflag::kFontSpecValid, false);
    if (!getFlag(wflag::kInProcess)) markDescendantFontInvalid();
}

void ZRWidget::setFontSpec(FontSpec spec) {
    if (sameFontSpec(spec, inlineFontSpec)) return;
    const bool hadInline = !fontSpecEmpty(inlineFontSpec);
    inlineFontSpec = spec;
    // The marks below depend on whether there is an inline font, not on which one. Swapping one
    // for another skips this walk and reaches the children once the resolved font changes.
    if (hadInline != !fontSpecEmpty(spec)) propagateAncestorInlineFont();
    invalidateCachedFontSpec();
}

// Sources fill only what is still undefined: own inline font, inline fonts of ancestors from the
// nearest up, CSS font, then the inherited or default one. At scale 2, inline size 10 over a CSS
// font of size 14 and family F gives size 20 in F.
FontSpec ZRWidget::onCalculateFontSpec(FontSpec inherited, FontSpec inlineSpec) {
    FontSpec r = scaledFont(inlineSpec, uiScale);
    if (fontSpecComplete(r)) return r;
    if (getInheritFont() && getFlag(wflag::kAncestorInlineFont)) {
        for (const ZRWidget* a = parent; a; a = a->parent) {
            if (!fontSpecEmpty(a->inlineFontSpec)) {
                fillUndefinedFont(r, scaledFont(a->inlineFontSpec, uiScale));
                if (fontSpecComplete(r)) return r;
            }
            // Tested after the ancestor's own inline font was used: one that does not inherit
            // still lends its font but hides those above it.
            if (!a->getInheritFont()) break;
        }
    }
    fillUndefinedFont(r, scaledFont(cssFontSpec, uiScale));
    if (fontSpecComplete(r)) return r;
    FontSpec fallback = inherited;
    if (!getInheritFont()) {
        const WidgetContextState* ctx = WidgetContextState::current();
        fallback = scaledFont(ctx ? ctx->defaultFontSpec : FontSpec(), uiScale);
    }
    fillUndefinedFont(r, fallback);
    return r;
}

void ZRWidget::invokeFontUpdates() {
    const WidgetContextState* ctx = WidgetContextState::current();
    if (ctx == nullptr) return;
    // The chains first: what their members show this frame follows from them.
    updateFocusChain(false);
    updateHoverChain(false);
    updateCaptureChain(false);
    if (getFlag(wflag::kFontSpecValid) && !getFlag(wflag::kChildFontInvalid)) return;
    // Resolves this widget and the invalid part of its subtree, parents first.
    ZRWidget* w = this;
    while (w) {
        // Decided before the flags are cleared below, which would lose the reason to go down.
        bool descend = w->getFlag(wflag::kChildFontInvalid) || !w->getFlag(wflag::kFontSpecValid);
        if (!w->getFlag(wflag::kFontSpecValid)) {
            const FontSpec inherited = w->parent ? w->parent->fontSpec : ctx->defaultFontSpec;
            const FontSpec resolved = w->onCalculateFontSpec(inherited, w->inlineFontSpec);
            const bool changed = !sameFontSpec(resolved, w->fontSpec);
            w->fontSpec = resolved;
            w->setFlag(wflag::kFontSpecValid, true);
            if (changed) {
                for (ZRWidget* c = w->getFirstChild(); c; c = c->getNextSibling())
                    c->setFlag(wflag::kFontSpecValid, false);
                w->onFontChanged();
            }
        }
        w->setFlag(wflag::kChildFontInvalid, false);
        ZRWidget* next = descend ? w->getFirstChild() : nullptr;
        if (next == nullptr) {
            // With no child to visit, climbs to the nearest widget that has a next sibling.
            // Stopping at the starting widget keeps the walk inside its subtree.
            for (ZRWidget* x = w; x && x != this; x = x->parent)
                if ((next = x->getNextSibling()) != nullptr) break;
        }
        w = next;
    }
}

FontPtr ZRWidget::getFont() {
    return FontManager::instance().getFont(getFontSpec(), 7);
}

int ZRWidget::textPixelSnap() const {
    // Scale 1.5 gives 144. The clamp keeps the value within uint16_t for the cast below.
    const int density = std::clamp(roundPx(double(uiScale) * 96), 1, 12288);
    return viewportTextPixelSnap(uint16_t(density));
}

FontSpec ZRWidget::getFontSpec() {
    // Without a current WidgetContextState nothing is resolved, and the last stored spec is
    // returned.
    if (!getFlag(wflag::kFontSpecValid)) invokeFontUpdates();
    return fontSpec;
}

// ---- UI scale -----------------------------------------------------------------------

// Whatever was measured at the old scale is measured again, as after a
// change of style: the style's pixels (padding, the spacings widgets take
// from it), the font at its new size (onFontChanged for what text measured),
// the widget's own lengths in design units (onUIScaleChanged), and the
// layout and paint of every widget.
void ZRWidget::invokeUIScaleUpdate(float scale, bool force) {
    // An unchanged scale ends the walk for the whole subtree; force carries it through and is
    // handed on to the children.
    if (scale == uiScale && !force) return;
    uiScale = scale;
    reapplyStyleAtScale();
    onUIScaleChanged(scale);
    invalidateCachedFontSpec();
    onInvalidateLayout(3);
    setFlag(wflag::kNeedsPaint, true);
    if (!children.isEmpty()) setFlag(wflag::kChildNeedsPaint, true);
    for (ZRWidget* c = getFirstChild(); c; c = c->getNextSibling())
        c->invokeUIScaleUpdate(childUIScale(), force);
}

void ZRWidget::reapplyStyleAtScale() {
    const css::ComputedStyle* style = cssCurrentStyle();
    if (style == nullptr) return;
    // Read before the padding is replaced, as onPaddingRectChanged is given the previous
    // rectangle.
    const qk::RectT<int> old = getPaddingRect();
    if (!getFlag(wflag::kOverridePadding)) applyCSSPaddingFromStyle(style);
    applyCSSLayoutAffecting(style);
    if (getPaddingRect() != old) onPaddingRectChanged(old);
    // The spacing of text the cascade handed down, which widgets keep in
    // pixels.
    if (const css::StyleContext* sc = cssNode.styleContext) {
        const css::StyleContext::Typography typography = sc->typography(cssNode.typography);
        applyCSSEffectiveLetterSpacing(typography.letterSpacing);
        applyCSSEffectiveWordSpacing(typography.wordSpacing);
    }
}

} // namespace zr
