/*
 * Carries styles, fonts and typography down the widget tree in one recursive walk.
 * invokeCSSUpdatesInternal leaves a subtree whose flags and stamp are current, lets
 * recomputeOwnCSS refresh a dirty or stale widget, lays the result over the values received from
 * the parent and passes the merged values to the children. On the way back it gathers their layout
 * levels and paint needs. Flags steer the walk, so the order in which they are read, cleared and
 * set on children matters.
 */
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/font_feature_handles.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_table.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_css_lookup.h"
#include "zr/widget/widget_css_painter.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

// The widget's side of the CSS engine: the per-frame CSS pass over a tree,
// the recomputation of one widget's style and what it invalidates.

namespace zr {

// Shared by all widgets, and counted only for recomputations that had a context.
uint64_t ZRWidget::ms_stylesRecomputed = 0;

namespace {

bool cssFontEmpty(const FontSpec& f) {
    return f.bits == 0 && f.family == kFamilyUndefined;
}

bool sameCssFont(const FontSpec& a, const FontSpec& b) {
    return a.bits == b.bits && a.family == b.family;
}

// The CSS part of a computed style's font as a widget font spec; empty when
// the style names neither a description nor a family.
FontSpec fontOfStyle(const css::ComputedStyle* style) {
    FontSpec spec;
    if (style == nullptr) return spec;
    spec.bits = style->fontSpec;
    spec.family = style->fontFamily;
    return spec;
}

FontSpec cssFontOf(const css::ComputedStyle* style) {
    const FontSpec spec = fontOfStyle(style);
    return cssFontEmpty(spec) ? FontSpec() : spec;
}

// The style's typography over the inherited values, handed to the widget's
// hooks; true when the style sets any of it.
bool applyTypography(ZRWidget& w, const css::ComputedStyle* style, float& letterSpacing, float& lineHeight,
                     uint8_t& textTransform, float& wordSpacing) {
    bool sets = false;
    if (style != nullptr) {
        sets = style->letterSpacingExplicit || style->wordSpacingExplicit || style->lineHeightExplicit ||
               style->textTransformExplicit;
        // The references hold the inherited values, so an explicit one replaces what children will
        // receive and the rest passes through. An inherited letter spacing of 2 and a style that
        // sets only a line height of 20 leave 2 and 20.
        if (style->letterSpacingExplicit) letterSpacing = style->letterSpacing;
        if (style->wordSpacingExplicit) wordSpacing = style->wordSpacing;
        if (style->lineHeightExplicit) lineHeight = style->lineHeight;
        if (style->textTransformExplicit) textTransform = style->textTransform;
    }
    // The hooks run without a style too, since the inherited values may have changed. The text
    // transform is left to cssFontCandidate, which hands it over together with the font features.
    w.applyCSSEffectiveLetterSpacing(letterSpacing);
    w.applyCSSEffectiveWordSpacing(wordSpacing);
    w.applyCSSEffectiveLineHeight(lineHeight);
    return sets;
}

// The font the style asks for, with what its running transitions and
// animations make of it; the text transform and font features go to the
// widget on the way.
FontSpec cssFontCandidate(ZRWidget& w, const css::ComputedStyle* style, uint8_t textTransform) {
    // The inherited transform still has to reach the widget, and the empty spec lets the caller
    // take the whole font from the parent.
    if (style == nullptr) {
        w.applyCSSEffectiveTextTransform(textTransform, 0);
        return FontSpec();
    }
    const uint16_t features = style->fontFeatureCount != 0
                                  ? css::internFontFeatures(style->fontFeatures, style->fontFeatureCount)
                                  : 0;
    w.applyCSSEffectiveTextTransform(textTransform, features);
    const css::StyleTable* table = w.getCSSNode().styleTable;
    const WidgetCSSPainter& painter = WidgetCSSPainter::get();
    // A running transition or animation of the font size shows in the font
    // children inherit.
    if (table != nullptr && table->fontSizeMayAnimate && painter.applyRunning != nullptr &&
        (w.getFlag(wflag::kHasTransition) || w.getFlag(wflag::kHasAnimation) ||
         (painter.hasRunning != nullptr && painter.hasRunning(&w)))) {
        // Running values go into a copy, because the style belongs to the table and has to keep
        // its cascaded values.
        css::ComputedStyle animated = *style;
        if (painter.applyRunning(&w, animated, 0)) return cssFontOf(&animated);
    }
    return cssFontOf(style);
}

} // namespace

// Returns true only when the widget enters or leaves the flow; a change to or from relative alone
// returns false. A null style clears both bits.
bool ZRWidget::applyCSSPositionBits(const css::ComputedStyle* style) {
    const bool wasOut = getStateFlag(sflag::kOutOfFlow);
    setStateFlag(sflag::kOutOfFlow, style != nullptr && css::isOutOfFlow(*style));
    setStateFlag(sflag::kRelative, style != nullptr && style->position == css::kKwRelative);
    return wasOut != getStateFlag(sflag::kOutOfFlow);
}

void ZRWidget::publishCSSRootStyle() {
    if (Context* ctx = ZRSystem::getCurrentContext()) ctx->updateDefaultRootStyle(this);
}

// Refreshes this widget alone and leaves the children to the caller. Returns true when layout may
// move. ownStyle receives the base style, or null without a context or table.
bool ZRWidget::recomputeOwnCSS(const css::ComputedStyle* parentStyle, const css::ComputedStyle*& ownStyle) {
    ownStyle = nullptr;
    css::StyleContext* sc = cssNode.styleContext;
    // Drops the restyle requests, so the caller has to read kRestyleDescendants and
    // kRecheckDescendants before calling.
    auto clearDirty = [this] {
        setFlag(wflag::kCssDirty, false);
        setFlag(wflag::kRestyleDescendants, false);
        setStateFlag(sflag::kRecheckDescendants, false);
    };
    if (sc == nullptr) {
        clearDirty();
        return false;
    }
    ++ms_stylesRecomputed;
    // A widget styled before it was ever added (a root) learns its type here.
    if (cssNode.typeHash == 0 && !getStateFlag(sflag::kFixedCssType)) {
        cssNode.typeHash = cssTypeId();
        refreshCSSBloomBits();
    }
    // Taken before computeStyle, which may set another table. The two styles are compared by
    // address below, so the same object counts as no change.
    const css::ComputedStyle* oldStyle =
        cssNode.styleTable != nullptr ? cssNode.styleTable->baseStyle() : nullptr;
    sc->computeStyle(cssNode, parentStyle);
    const css::StyleTable* table = cssNode.styleTable;
    const css::ComputedStyle* newStyle = table != nullptr ? table->baseStyle() : nullptr;
    // Read by cssInvalidateSiblingDependents to tell whether a state change next to this widget
    // calls for a new layout.
    setFlag(wflag::kLayoutOnState, table != nullptr && (table->flags & css::StyleTable::kLayoutDiffers) != 0);
    const bool positionChanged = applyCSSPositionBits(newStyle);
    bool changed = false;
    if (newStyle != oldStyle) {
        setFlag(wflag::kNeedsPaint, true);
        setFlag(wflag::kStyleChanged, true);
        const qk::RectT<int> oldPadding = getPaddingRect();
        if (newStyle != nullptr) {
            // A font resolved before this style (a widget measured as soon
            // as it was added) is resolved again from it.
            const FontSpec styleFont = fontOfStyle(newStyle);
            if (!sameCssFont(styleFont, cssFontSpec)) setFlag(wflag::kFontSpecValid, false);
            // Provisional: the pass later fills the gaps from the parent's font and stores the
            // result here if it differs.
            cssFontSpec = styleFont;
            if (!getFlag(wflag::kOverridePadding)) applyCSSPaddingFromStyle(newStyle);
            applyCSSLayoutAffecting(newStyle);
        }
        // The table flag counts too, as a state may bring a border that the base style lacks. A
        // non-null newStyle implies a table, so reading its flags is valid.
        const bool border =
            newStyle != nullptr && ((table->flags & css::StyleTable::kBorderWidthsDiffer) != 0 ||
                                    newStyle->borderTopWidth > 0 || newStyle->borderRightWidth > 0 ||
                                    newStyle->borderBottomWidth > 0 || newStyle->borderLeftWidth > 0);
        const bool margin =
            newStyle != nullptr &&
            ((table->flags & css::StyleTable::kMarginsDiffer) != 0 || newStyle->marginLeft != 0 ||
             newStyle->marginTop != 0 || newStyle->marginRight != 0 || newStyle->marginBottom != 0);
        setStateFlag(sflag::kBorderOutside, border);
        setStateFlag(sflag::kMarginOutside, margin);
        if (getPaddingRect() != oldPadding) onPaddingRectChanged(oldPadding);
        // A style that appears or vanishes has nothing to be compared with and counts as a layout
        // change.
        if (oldStyle == nullptr || newStyle == nullptr || newStyle->layoutAffectingDiffers(*oldStyle)) {
            setPendingLayoutLevel(3);
            setFlag(wflag::kPrefSizeValid, false);
            changed = true;
        }
    }
    // Entering or leaving the flow moves the siblings as well, so the parent is laid out again.
    if (positionChanged && parent != nullptr) {
        parent->setPendingLayoutLevel(3);
        changed = true;
    }
    clearDirty();
    ownStyle = newStyle;
    return changed;
}

// The parameters arrive as the parent's values and are overwritten with this widget's before they
// go on to the children. Returns true when layout changed or something here or below needs paint.
bool ZRWidget::invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentCssFont,
                                        float letterSpacing, float lineHeight, uint8_t textTransform,
                                        float wordSpacing) {
    css::StyleContext* sc = cssNode.styleContext;
    // The flags must be clear and the stamp current to leave here, so a new context version gets
    // through without any mark.
    if (!getFlag(wflag::kCssDirty) && !getFlag(wflag::kChildCssDirty) && sc != nullptr &&
        cssNode.validStamp == sc->version)
        return false;
    if (sc == nullptr) {
        if (parent != nullptr) {
            sc = parent->cssNode.styleContext;
        } else if (Context* ctx = ZRSystem::getCurrentContext()) {
            sc = ctx->styleContext;
        }
        if (sc == nullptr) return false;
        cssNode.styleContext = sc;
        // Only a widget without a parent or a style root holds a reference, the rule by which
        // setOwnStyleContext releases it.
        if (parent == nullptr || getFlag(wflag::kStyleRoot)) sc->addRef();
        refreshCSSBloomBits();
        setFlag(wflag::kCssDirty, true);
        setFlag(wflag::kRestyleDescendants, true);
    }
    // Copied before kInProcess is set and before recomputeOwnCSS clears the requests. It later
    // tells whether to cascade and restores kInProcess for a pass nested in a running one.
    const uint64_t remembered = flags;
    setFlag(wflag::kInProcess, true);
    const bool stampMatched = cssNode.validStamp == sc->version;
    const css::ComputedStyle* ownStyle = nullptr;
    bool changed = false;
    bool cascade = false;
    bool fullRestyle = false;
    if (getFlag(wflag::kCssDirty) || !stampMatched) {
        // Must come before recomputeOwnCSS, which clears both request flags.
        fullRestyle = getFlag(wflag::kRestyleDescendants) &&
                      (getStateFlag(sflag::kRecheckDescendants) || getStateFlag(sflag::kCssRelevance3));
        cascade = (remembered >> wflag::kRestyleDescendants) & 1;
        changed = recomputeOwnCSS(parentStyle, ownStyle);
        if (parent == nullptr || getFlag(wflag::kStyleRoot)) publishCSSRootStyle();
    } else {
        ownStyle = cssNode.styleTable != nullptr ? cssNode.styleTable->baseStyle() : nullptr;
    }

    // Children inherit fonts and typography from the variant the widget
    // shows now.
    const css::ComputedStyle* typographyStyle = ownStyle;
    if (cssNode.styleTable != nullptr && ZRSystem::getCurrentContext() != nullptr) {
        const uint32_t state = css_lookup::paintStateMapping(uint32_t(getAutoState()));
        if (const css::ComputedStyle* v = css_lookup::slotFor(*cssNode.styleTable, state))
            typographyStyle = v;
    }
    const bool setsTypography =
        applyTypography(*this, typographyStyle, letterSpacing, lineHeight, textTransform, wordSpacing);
    // An interned value belongs to the context that made it, so the parent's is shared only within
    // the same context and when this style sets nothing of its own.
    if (parent == nullptr || parent->cssNode.styleContext != sc || setsTypography)
        cssNode.typography = sc->internTypography(letterSpacing, wordSpacing, lineHeight, textTransform);
    else
        cssNode.typography = parent->cssNode.typography;
    FontSpec candidate = cssFontCandidate(*this, typographyStyle, textTransform);
    // A style that names only a size takes the family from the parent's CSS font.
    css_lookup::fillUndefinedFont(candidate, parentCssFont);

    bool fontChanged = false;
    if (sameCssFont(candidate, cssFontSpec)) {
        // Leaves early only if nothing below is marked, no restyle is being passed down and the
        // stamp was current; a new version has to reach the children even when this widget's font
        // stays the same.
        if (!getFlag(wflag::kChildCssDirty) && !cascade && stampMatched) {
            setFlag(wflag::kInProcess, (remembered >> wflag::kInProcess) & 1);
            if (changed) setFlag(wflag::kChildNeedsPaint, true);
            return changed || getFlag(wflag::kNeedsPaint);
        }
    } else {
        cssFontSpec = candidate;
        setFlag(wflag::kFontSpecValid, false);
        fontChanged = true;
    }
    // Written before the children run, so a markCSSDirty on this widget during the loop keeps its
    // reset stamp.
    cssNode.validStamp = sc->version;
    // A widget without a style is transparent: its children are styled against the style it was
    // given itself.
    const css::ComputedStyle* childParentStyle = typographyStyle != nullptr ? typographyStyle : parentStyle;
    bool childPaint = false;
    int maxLevel = 0;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (cascade) {
            if (!c->getFlag(wflag::kCssDirty) && (fullRestyle || c->getStateFlag(sflag::kCssRelevance1)))
                c->cssNode.validStamp = 0;
            // The request travels one level at a time. Each child is flagged just before its call,
            // reads the flags there and passes them on to its own children.
            c->setFlag(wflag::kCssDirty, true);
            c->setFlag(wflag::kRestyleDescendants, true);
            c->setStateFlag(sflag::kRecheckDescendants,
                            fullRestyle || c->getStateFlag(sflag::kRecheckDescendants));
        } else if (fontChanged) {
            // Restyles the child only. Its children follow if its own font changes in turn or if
            // they are marked for another reason.
            c->setFlag(wflag::kCssDirty, true);
        }
        childPaint |= c->invokeCSSUpdatesInternal(childParentStyle, cssFontSpec, letterSpacing, lineHeight,
                                                  textTransform, wordSpacing);
        maxLevel = std::max(maxLevel, int(c->getPendingLayoutLevel()));
    }
    setFlag(wflag::kInProcess, (remembered >> wflag::kInProcess) & 1);
    setFlag(wflag::kChildCssDirty, false);
    // Lifts the children's layout need to this widget. With children at 1 and 3 and this widget at
    // 0, the hook is asked with 3; even if it answers 1, level 3 is stored, so an answer cannot
    // lower the need.
    if (maxLevel > getPendingLayoutLevel()) {
        const int answered = onInvalidateLayout(maxLevel) & 3;
        setPendingLayoutLevel(std::max({int(getPendingLayoutLevel()), answered, maxLevel}));
    }
    if (changed || childPaint) {
        setFlag(wflag::kChildNeedsPaint, true);
        return true;
    }
    return getFlag(wflag::kNeedsPaint);
}

} // namespace zr
