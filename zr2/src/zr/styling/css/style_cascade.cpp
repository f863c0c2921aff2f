/*
 * Builds one computed style from the rules matched for a node. buildComputedStyle walks the
 * declarations in rule order, writing plain values straight into the record and noting in
 * CascadeState what cannot be settled yet. After the walk, currentColor is filled in from the
 * final text colour, and the animation and transition longhands are merged into one list each.
 * List values may point straight into a sheet's storage, so such a record must not outlive the
 * sheet.
 */
#include "zr/styling/css/style_context.h"

#include <algorithm>

namespace zr::css {

namespace {

// One bit per property.
struct PropertyMask {
    // Room for 128 properties: property 70 lives in word 1, bit 6. A larger property count needs
    // more words, and resolvePendingCurrentColor tests both words by hand.
    uint64_t words[2] = {};
    void set(PropertyID p) { words[p >> 6] |= uint64_t(1) << (p & 63); }
    void clear(PropertyID p) { words[p >> 6] &= ~(uint64_t(1) << (p & 63)); }
    bool test(PropertyID p) const { return (words[p >> 6] >> (p & 63)) & 1; }
};

// The longhands must have consecutive ids starting at the name, because the offset from it indexes
// the source arrays and picks the field to copy.
constexpr int kAnimationLonghands = 8;
constexpr int kTransitionLonghands = 4;

bool isAnimationLonghand(PropertyID p) {
    return p >= kAnimationName && p < kAnimationName + kAnimationLonghands;
}
bool isTransitionLonghand(PropertyID p) {
    return p >= kTransitionProperty && p < kTransitionProperty + kTransitionLonghands;
}

// Properties whose values are indexes of the declaring sheet's lists.
bool isListProperty(PropertyID p) {
    switch (p) {
    case kBackgroundExtraLayers:
    case kBackgroundGradient:
    case kFontFeatureSettings:
    case kTextShadow:
    case kFilterFunctions:
    case kFilterDropShadow:
    case kBoxShadow:
    case kBorderImage:
        return true;
    default:
        return isAnimationLonghand(p) || isTransitionLonghand(p);
    }
}

// Properties whose declaration marks the record as setting content paint. Text shadow and colour
// set the same flag elsewhere, in applyListIndex and in the main walk.
bool setsContentPaintOf(PropertyID p) {
    switch (p) {
    case kTextAlign:
    case kTextIndent:
    case kTextDecorationLine:
    case kTextDecorationStyle:
    case kTextDecorationColor:
    case kTextDecorationThickness:
    case kIconColor:
        return true;
    default:
        return false;
    }
}

// Where one transition or animation longhand comes from.
struct LonghandSource {
    const StyleSheet* sheet = nullptr;
    // An index means something only together with the sheet that declared it, so the two are
    // stored and compared as a pair.
    uint16_t index = kNoIndex;
    bool declared = false;
    bool inherited = false;

    bool given() const { return declared || inherited; }
    // True only if both longhands were declared and name the same list of the same sheet.
    // Inherited sources never compare equal, which forces a merge.
    bool sameListAs(const LonghandSource& o) const {
        return declared && o.declared && !inherited && !o.inherited && sheet == o.sheet && index == o.index;
    }
};

// The counts in the record are 8 bits wide. A list of 300 entries is cut to 255, where a plain
// cast would give 44.
uint8_t cappedCount(size_t n) {
    return uint8_t(std::min<size_t>(n, 255));
}

// Resets the stops, their count and the flag; angle, centre and extent keep their old values.
void clearGradient(ComputedStyle& s) {
    s.backgroundGradientStops = nullptr;
    s.backgroundGradientStopCount = 0;
    s.hasBackgroundGradient = 0;
}

// Duration, timing function and delay: the longhands 1 to 3 of both lists.
template <class Spec> void copyTimingField(Spec& to, const Spec& from, int longhand) {
    // Longhand 0, the name or property, is not handled here because it comes with the base list
    // that mergeLonghands copies first.
    switch (longhand) {
    case 1:
        to.durationMs = from.durationMs;
        break;
    case 2:
        to.easingPreset = from.easingPreset;
        to.easingKind = from.easingKind;
        to.stepsPosition = from.stepsPosition;
        to.stepCount = from.stepCount;
        to.x1 = from.x1, to.y1 = from.y1, to.x2 = from.x2, to.y2 = from.y2;
        break;
    case 3:
        to.delayMs = from.delayMs;
        break;
    default:
        break;
    }
}

// Copies one longhand's fields (by its position among the longhands).
void copyAnimationField(AnimationSpec& to, const AnimationSpec& from, int longhand) {
    // Positions 4 to 7 exist only for animations; 1 to 3 go on to the shared timing fields.
    switch (longhand) {
    case 4:
        to.iterationCount = from.iterationCount;
        break;
    case 5:
        to.direction = from.direction;
        break;
    case 6:
        to.fillMode = from.fillMode;
        break;
    case 7:
        to.playState = from.playState;
        break;
    default:
        copyTimingField(to, from, longhand);
        break;
    }
}

// The record being built and what the walk over the declarations learns.
struct CascadeState {
    // A reference, so the record is written in place while the walk is still running.
    ComputedStyle& style;
    const ComputedStyle* parent;
    // A property in pendingCurrentColor gets its colour after the walk. explicitCurrentColor
    // remembers that a declaration asked for it, as opposed to the initial border and outline
    // colours.
    PropertyMask important, explicitCurrentColor, pendingCurrentColor;
    LonghandSource animation[kAnimationLonghands];
    LonghandSource transition[kTransitionLonghands];
    bool ownColor = false;
};

// Points the record at a list in the declaring sheet without copying it. Animation and transition
// longhands are only noted here, since a later rule may still replace any one of them.
void applyListIndex(CascadeState& cs, PropertyID p, const StyleSheet& sheet, uint16_t index) {
    ComputedStyle& s = cs.style;
    // An empty list is stored as a null pointer with a zero count, so it also overrides a list set
    // by an earlier rule.
    auto store = [&](auto list, auto& ptr, uint8_t& count) {
        ptr = list.empty() ? nullptr : list.data();
        count = cappedCount(list.size());
    };
    switch (p) {
    case kBackgroundExtraLayers:
        store(sheet.getBackgroundLayerList(index), s.backgroundLayers, s.backgroundLayerCount);
        break;
    case kFontFeatureSettings:
        store(sheet.getFontFeatureList(index), s.fontFeatures, s.fontFeatureCount);
        break;
    case kFilterFunctions:
        store(sheet.getFilterList(index), s.filterFunctions, s.filterFunctionCount);
        break;
    case kFilterDropShadow:
        store(sheet.getShadowList(index), s.dropShadows, s.dropShadowCount);
        break;
    case kBoxShadow:
        store(sheet.getShadowList(index), s.boxShadows, s.boxShadowCount);
        break;
    case kTextShadow:
        store(sheet.getShadowList(index), s.textShadows, s.textShadowCount);
        s.textShadowExplicit = 1;
        s.setsContentPaint = 1;
        break;
    case kBorderImage:
        s.borderImage = sheet.getBorderImage(index);
        break;
    case kBackgroundGradient:
        // An index without a gradient leaves the record as it was. A gradient without stops is
        // stored but keeps hasBackgroundGradient at 0.
        if (const GradientSpec* g = sheet.getGradient(index)) {
            const auto stops = sheet.getGradientStops(g->firstStop, g->stopCount);
            s.backgroundGradientStops = stops.empty() ? nullptr : stops.data();
            s.backgroundGradientStopCount = cappedCount(stops.size());
            s.backgroundGradientAngle = g->angle;
            s.backgroundGradientCenterX = g->centerX, s.backgroundGradientCenterY = g->centerY;
            s.backgroundGradientExtentX = g->extentX, s.backgroundGradientExtentY = g->extentY;
            s.backgroundGradientKind = g->kind;
            s.backgroundGradientEllipse = g->ellipse;
            s.backgroundGradientRepeating = g->repeating;
            s.hasBackgroundGradient = s.backgroundGradientStopCount != 0;
        }
        break;
    default:
        if (isAnimationLonghand(p))
            cs.animation[p - kAnimationName] = {&sheet, index, true, false};
        else if (isTransitionLonghand(p))
            cs.transition[p - kTransitionProperty] = {&sheet, index, true, false};
        break;
    }
}

// Overwrites the whole source, so an earlier declared list is forgotten; the parent's list is
// looked up only at merge time. Callers pass animation or transition longhands only, as all others
// would land in the transition array.
void markInherited(CascadeState& cs, PropertyID p) {
    if (isAnimationLonghand(p))
        cs.animation[p - kAnimationName] = {nullptr, kNoIndex, false, true};
    else
        cs.transition[p - kTransitionProperty] = {nullptr, kNoIndex, false, true};
}

// An inherited source reads the parent's finished list, which may itself be a merged one. With no
// parent or no list the result is empty.
std::span<const AnimationSpec> animationListOf(const LonghandSource& src, const ComputedStyle* parent) {
    if (src.inherited)
        return parent && parent->animations ? std::span(parent->animations, parent->animationCount)
                                            : std::span<const AnimationSpec>();
    return src.sheet ? src.sheet->getAnimationList(src.index) : std::span<const AnimationSpec>();
}

std::span<const TransitionSpec> transitionListOf(const LonghandSource& src, const ComputedStyle* parent) {
    if (src.inherited)
        return parent && parent->transitions ? std::span(parent->transitions, parent->transitionCount)
                                             : std::span<const TransitionSpec>();
    return src.sheet ? src.sheet->getTransitionList(src.index) : std::span<const TransitionSpec>();
}

bool hiddenSide(uint32_t style) {
    return style == kKwNone || style == kKwHidden;
}

// Gives the pending properties the node's own colour or, without one, the inherited colour. It
// takes pending by value because it drops bits from it, and it needs hasOwnColor and the final
// border and outline styles to be set already.
void resolvePendingCurrentColor(StyleContext& ctx, ComputedStyle& s, const ComputedStyle* parent,
                                PropertyMask pending, const PropertyMask& explicitly) {
    auto dropWhenInvisible = [&](PropertyID p, uint32_t style, float width) {
        // An initial colour on a side that is not drawn is dropped, so that it does not make the
        // style depend on the inherited colour. An explicit currentColor is kept even there. The
        // negated comparison also treats a NaN width as invisible.
        if (pending.test(p) && !explicitly.test(p) && (hiddenSide(style) || !(width > 0))) pending.clear(p);
    };
    dropWhenInvisible(kOutlineColor, s.outlineStyle, s.outlineWidth);
    dropWhenInvisible(kBorderTopColor, s.borderTopStyle, s.borderTopWidth);
    dropWhenInvisible(kBorderRightColor, s.borderRightStyle, s.borderRightWidth);
    dropWhenInvisible(kBorderBottomColor, s.borderBottomStyle, s.borderBottomWidth);
    dropWhenInvisible(kBorderLeftColor, s.borderLeftStyle, s.borderLeftWidth);
    // Returning here leaves inheritUsed alone: this record did not read the inherited colour.
    if (pending.words[0] == 0 && pending.words[1] == 0) return;
    qk::Color current = s.color;
    if (!s.hasOwnColor) {
        current = ctx.inheritedCurrentColor(parent, ctx.currentNode);
        // Compares with the colour recorded by an earlier use. A first use only stores the key; a
        // later one with another colour raises inheritConflict, and the key then holds the newest
        // colour.
        if (ctx.inheritUsed && !(ctx.inheritKey == current)) ctx.inheritConflict = true;
        ctx.inheritUsed = true;
        ctx.inheritKey = current;
    }
    for (int p = 0; p < kPropertyCount; ++p)
        if (pending.test(PropertyID(p))) s.applyDeclaration(PropertyID(p), CSSValue::color(current.value));
}

// The first list's entries, then each other given longhand's fields from
// its own list, entry i taking element i modulo that list's length (the
// defaults for an empty list).
template <class Spec, class ListOf, class CopyField>
Spec* mergeLonghands(Spec* merged, std::span<const Spec> base, const LonghandSource* src, int longhands,
                     const ComputedStyle* parent, ListOf listOf, CopyField copyField) {
    // The base list fixes the number of entries, so merged must have room for all of them. A
    // longhand that was not given keeps the value that came with the base entry.
    std::copy(base.begin(), base.end(), merged);
    const Spec defaults;
    for (int l = 1; l < longhands; ++l) {
        if (!src[l].given()) continue;
        const std::span<const Spec> list = listOf(src[l], parent);
        // With three names and durations of 100 and 200 ms, the entries get 100, 200 and 100.
        // Surplus durations are never read.
        for (size_t i = 0; i < base.size(); ++i)
            copyField(merged[i], list.empty() ? defaults : list[i % list.size()], l);
    }
    return merged;
}

// Settles the animation list from the eight noted sources. The name list decides how many
// animations there are; the other longhands only fill in fields.
void mergeAnimations(StyleContext& ctx, ComputedStyle& s, const ComputedStyle* parent,
                     const LonghandSource* src) {
    bool any = false;
    for (int i = 0; i < kAnimationLonghands; ++i)
        any |= src[i].given();
    // With no longhand given, the record's animation fields stay untouched.
    if (!any) return;
    const LonghandSource& name = src[0];
    const std::span<const AnimationSpec> names =
        name.given() ? animationListOf(name, parent) : std::span<const AnimationSpec>();
    // Durations or delays without a name animate nothing, so the list is cleared, including the
    // sheet.
    if (names.empty()) {
        s.animations = nullptr, s.animationCount = 0, s.animationSheet = nullptr;
        return;
    }
    // Inherited names keep the sheet recorded in the parent, not one of the sheets declaring the
    // other longhands.
    s.animationSheet = name.inherited ? (parent ? parent->animationSheet : nullptr) : name.sheet;
    const uint8_t count = cappedCount(names.size());
    bool direct = true;
    // One longhand from another list, or one not declared at all, is enough to need a merged copy.
    for (int i = 1; i < kAnimationLonghands; ++i)
        direct &= src[i].sameListAs(name);
    s.animationCount = count;
    if (direct && name.declared) {
        // All eight come from one list, so the record borrows the sheet's array and
        // animationsOwned is not set.
        s.animations = names.data();
        return;
    }
    s.animations = mergeLonghands(ctx.allocAnimationBuffer(count), names.first(count), src,
                                  kAnimationLonghands, parent, animationListOf, copyAnimationField);
    // Tells this array, allocated from the context, apart from one borrowed from a sheet.
    s.animationsOwned = 1;
}

// Works like mergeAnimations, except that a missing property list counts as one default entry, so
// a duration alone still yields a transition.
void mergeTransitions(StyleContext& ctx, ComputedStyle& s, const ComputedStyle* parent,
                      const LonghandSource* src) {
    bool any = false;
    for (int i = 0; i < kTransitionLonghands; ++i)
        any |= src[i].given();
    if (!any) return;
    const LonghandSource& property = src[0];
    // This local may only be copied from, never stored in the record. That holds because direct
    // starts out false unless the property list was declared.
    const TransitionSpec single;
    std::span<const TransitionSpec> properties =
        property.given() ? transitionListOf(property, parent) : std::span<const TransitionSpec>(&single, 1);
    // A property list that was given but is empty means no transitions, whatever the other
    // longhands say.
    if (properties.empty()) {
        s.transitions = nullptr, s.transitionCount = 0;
        return;
    }
    const uint8_t count = cappedCount(properties.size());
    bool direct = property.declared;
    for (int i = 1; i < kTransitionLonghands; ++i)
        direct &= src[i].sameListAs(property);
    s.transitionCount = count;
    if (direct) {
        s.transitions = properties.data();
        return;
    }
    s.transitions =
        mergeLonghands(ctx.allocTransitionBuffer(count), properties.first(count), src, kTransitionLonghands,
                       parent, transitionListOf, copyTimingField<TransitionSpec>);
    s.transitionsOwned = 1;
}

} // namespace

// Applies the declarations of the matching rules in order, later ones overwriting earlier ones.
// Returns null if no record can be allocated.
ComputedStyle* StyleContext::buildComputedStyle(const MatchedRules& rules, WidgetState state,
                                                const ComputedStyle* parent, uint64_t ruleMask,
                                                bool useMask, uint32_t siblingShared) {
    ComputedStyle* record = allocComputedStyle();
    if (record == nullptr) return nullptr;
    CascadeState cs{*record, parent, {}, {}, {}, {}, {}, false};
    // Border and outline colours start out as currentColor. A declared value or an inherit clears
    // the bit again.
    cs.pendingCurrentColor.set(kBorderTopColor);
    cs.pendingCurrentColor.set(kBorderRightColor);
    cs.pendingCurrentColor.set(kBorderBottomColor);
    cs.pendingCurrentColor.set(kBorderLeftColor);
    cs.pendingCurrentColor.set(kOutlineColor);
    ComputedStyle& s = *record;
    const CSSValue unset = CSSValue::keyword(kKwUnset);

    for (size_t i = 0; i < rules.size(); ++i) {
        const MatchedRule& m = rules[i];
        // With a mask, bit i decides about rule i and the state is not tested; rules from index 64
        // on have no bit and are skipped. Without one, each rule is checked against the state.
        if (useMask ? (i >= 64 || ((ruleMask >> i) & 1) == 0) : !ruleMatchesState(m, state, siblingShared))
            continue;
        const StyleSheet* sheet = sheetOf(m);
        if (sheet == nullptr || m.rule >= sheet->rules().size()) continue;
        const CSSRule& rule = sheet->rules()[m.rule];
        const auto& decls = sheet->declarations();
        // The sum is formed in size_t and clamped, so a range reaching past the declarations ends
        // at the last one.
        const size_t end =
            std::min<size_t>(size_t(rule.firstDeclaration) + rule.declarationCount, decls.size());
        for (size_t d = rule.firstDeclaration; d < end; ++d) {
            const Declaration& decl = decls[d];
            if (decl.property >= kPropertyCount) continue;
            const PropertyID p = PropertyID(decl.property);
            // Once an important declaration was seen, later normal ones for that property are
            // skipped, while a later important one still wins. An important one also overrides
            // normal ones that came before it.
            if (decl.important)
                cs.important.set(p);
            else if (cs.important.test(p))
                continue;
            CSSValue v = decl.value;
            const bool reference = v.kind == ValueKind::VarRef || v.kind == ValueKind::Calc;
            // Units of list properties are left for later, because most of their values are plain
            // list indexes; only references must be resolved first.
            if (isListProperty(p)) {
                if (reference) {
                    v = resolveDeclValue(*sheet, v, p);
                    if (p == kBackgroundGradient && v.isKeyword(kKwUnset)) {
                        clearGradient(s);
                        continue;
                    }
                }
            } else if (reference || !(v.unit == kUnitNone || v.unit == kUnitPercent ||
                                      (v.aux & CSSValue::kPixelsBit) != 0)) {
                v = resolvedDeclValue(m.provider, *sheet, d, v, p);
            }
            // Checked after resolving, so a reference that resolves to inherit is handled too.
            // Without a parent the property falls back to unset.
            if (v.kind == ValueKind::Inherit) {
                cs.pendingCurrentColor.clear(p);
                if (isAnimationLonghand(p) || isTransitionLonghand(p))
                    markInherited(cs, p);
                else if (parent != nullptr)
                    s.inheritProperty(p, *parent);
                else
                    s.applyDeclaration(p, unset);
                continue;
            }
            if (isListProperty(p)) {
                // After resolving, an integer is an index into a list of this rule's sheet.
                if (v.kind == ValueKind::Integer) {
                    applyListIndex(cs, p, *sheet, uint16_t(v.payload));
                    continue;
                }
                // Anything but an index, such as a keyword, removes the gradient set by an earlier
                // rule.
                if (p == kBackgroundGradient) {
                    clearGradient(s);
                    continue;
                }
                if (v.isNumeric() && v.unit != kUnitNone && v.unit != kUnitPercent &&
                    (v.aux & CSSValue::kPixelsBit) == 0)
                    v = resolveUnit(v, p);
            }
            // On color itself the keyword means the parent's colour. Elsewhere it has to wait for
            // the end of the walk: a border colour in the first rule must see a color declared in
            // the third.
            if (v.isKeyword(kKwCurrentColor)) {
                if (p == kColor) {
                    if (parent != nullptr)
                        s.inheritProperty(kColor, *parent);
                    else
                        s.applyDeclaration(kColor, unset);
                } else {
                    cs.pendingCurrentColor.set(p);
                    cs.explicitCurrentColor.set(p);
                }
                continue;
            }
            // A real value replaces a currentColor from an earlier rule. The explicit bit may stay
            // set, since it is read only together with the pending one.
            cs.pendingCurrentColor.clear(p);
            s.applyDeclaration(p, v);
            if (setsContentPaintOf(p)) s.setsContentPaint = 1;
            if (p == kColor && v.kind == ValueKind::Color) {
                s.setsContentPaint = 1;
                cs.ownColor = true;
                // A colour from a rule of specificity 0 counts as the node's own but not as
                // explicit.
                if (m.specificity != 0) s.colorExplicit = 1;
            }
        }
    }
    // Must come before resolvePendingCurrentColor, which uses it to choose between the own and the
    // inherited colour.
    s.hasOwnColor = cs.ownColor;
    resolvePendingCurrentColor(*this, s, parent, cs.pendingCurrentColor, cs.explicitCurrentColor);
    mergeAnimations(*this, s, parent, cs.animation);
    mergeTransitions(*this, s, parent, cs.transition);
    // A side with style none or hidden takes no space, so a declared width of 3 becomes 0. This
    // waits for the end of the walk because style and width can come from different rules.
    if (hiddenSide(s.borderTopStyle)) s.borderTopWidth = 0;
    if (hiddenSide(s.borderRightStyle)) s.borderRightWidth = 0;
    if (hiddenSide(s.borderBottomStyle)) s.borderBottomWidth = 0;
    if (hiddenSide(s.borderLeftStyle)) s.borderLeftWidth = 0;
    return record;
}

} // namespace zr::css
