/*
 * Builds and serves a node's computed styles, one variant for each combination of the state bits
 * that its matched rules test. buildTablesWithPseudoElements splits the rules by pseudo-element,
 * has buildStyleTable make a table from each list, and folds the ::before and ::after results into
 * the node's own table. commitStyleTable then attaches that table to the node and may enter it in
 * the shared tables. Variants can point at the same style, so styles are reference counted, and
 * freeStyleTree gives up one reference per variant. Tables belong to the context that allocated
 * them and go back to its pool.
 */
#include "zr/styling/css/style_table.h"

#include "zr/styling/css/selector_matcher.h"
#include "zr/styling/css/state_mapping.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"

#include <atomic>
#include <bit>

namespace zr::css {

namespace {

void warnStateLimitOnce() {
    // exchange sets the flag and returns its old value in one atomic step, so a single caller gets
    // past it even when threads race. The flag is set whether or not a log function is installed.
    static std::atomic<bool> warned{false};
    if (warned.exchange(true)) return;
    if (auto log = styleEnvironment().logWarning)
        log("CSS: a widget matches more state pseudo-classes than the per-element variant limit "
            "(kMaxRelevantBits); excess states will share styling. Reduce distinct state selectors on the "
            "widget, or raise the limit.");
}

bool marginsDiffer(const ComputedStyle& a, const ComputedStyle& b) {
    return a.marginLeft != b.marginLeft || a.marginTop != b.marginTop || a.marginRight != b.marginRight ||
           a.marginBottom != b.marginBottom;
}

bool borderWidthsDiffer(const ComputedStyle& a, const ComputedStyle& b) {
    return a.borderTopWidth != b.borderTopWidth || a.borderRightWidth != b.borderRightWidth ||
           a.borderBottomWidth != b.borderBottomWidth || a.borderLeftWidth != b.borderLeftWidth;
}

bool sizeConstraintsDiffer(const ComputedStyle& a, const ComputedStyle& b) {
    return a.prefWidth != b.prefWidth || a.prefHeight != b.prefHeight || a.minWidth != b.minWidth ||
           a.minHeight != b.minHeight || a.maxWidth != b.maxWidth || a.maxHeight != b.maxHeight ||
           a.rowGap != b.rowGap || a.columnGap != b.columnGap || a.rowGapSet != b.rowGapSet ||
           a.columnGapSet != b.columnGapSet || a.boxSizing != b.boxSizing;
}

// The Explicit flags take part in the comparison, so two styles with equal values still differ
// when one of these flags does.
bool typographyDiffers(const ComputedStyle& a, const ComputedStyle& b) {
    return a.letterSpacing != b.letterSpacing || a.wordSpacing != b.wordSpacing ||
           a.lineHeight != b.lineHeight || a.textIndent != b.textIndent ||
           a.textTransform != b.textTransform || a.fontFeatures != b.fontFeatures ||
           a.fontFeatureCount != b.fontFeatureCount || a.letterSpacingExplicit != b.letterSpacingExplicit ||
           a.wordSpacingExplicit != b.wordSpacingExplicit || a.lineHeightExplicit != b.lineHeightExplicit ||
           a.textTransformExplicit != b.textTransformExplicit;
}

bool keyframesSetFontSize(const StyleSheet& sheet, uint32_t name) {
    const KeyframeRule* rule = sheet.getKeyframesByName(name);
    if (rule == nullptr) return false;
    const auto& rules = sheet.keyframeRules();
    // getKeyframeStops takes an index, and the rule's distance from the start of the array is that
    // index.
    const uint16_t index = uint16_t(rule - rules.data());
    for (const KeyframeStop& stop : sheet.getKeyframeStops(index)) {
        const auto& decls = sheet.declarations();
        // The sum is made in size_t and each position is checked against the array, so a run that
        // reaches past the end is cut short instead of read.
        for (size_t d = stop.firstDeclaration; d < size_t(stop.firstDeclaration) + stop.declarationCount; ++d)
            if (d < decls.size() && decls[d].property == kFontSize) return true;
    }
    return false;
}

// Answers whether an animation or transition could touch the font size, not whether one is
// running. Durations are not looked at, so a transition on kAll counts even with a duration of 0.
bool mayAnimateFontSize(const ComputedStyle& s, const StyleContext* ctx) {
    for (uint8_t i = 0; i < s.transitionCount; ++i)
        if (s.transitions[i].property == kFontSize || s.transitions[i].property == kAll) return true;
    for (uint8_t i = 0; i < s.animationCount; ++i) {
        const uint32_t name = s.animations[i].name;
        // Name 0 stands for no keyframes, so the sheets are not searched for it.
        if (name == 0) continue;
        const StyleSheet* found =
            s.animationSheet && s.animationSheet->getKeyframesByName(name) ? s.animationSheet : nullptr;
        // The style's own animation sheet comes first. Otherwise the providers are searched from
        // last to first, so a later sheet hides an earlier one with the same keyframes name, and
        // only the sheet found is examined below.
        if (found == nullptr && ctx != nullptr)
            for (auto it = ctx->providers.rbegin(); it != ctx->providers.rend() && !found; ++it)
                if (it->sheet && it->sheet->getKeyframesByName(name)) found = it->sheet;
        if (found && keyframesSetFontSize(*found, name)) return true;
    }
    return false;
}

// The sibling source tokens of the node's table and its ::before and
// ::after tables together; flags holds what each build reported. A table
// whose sibling sources are unknown (0) makes the whole set unknown.
void mergeSiblingSources(StyleTable& main, const uint8_t flags[3]) {
    constexpr uint8_t kFromPrevious = StyleTable::kAdjacentSource | StyleTable::kGeneralSource;
    const StyleTable* tables[3] = {&main, main.before, main.after};
    uint64_t tokens = 0;
    for (int i = 0; i < 3; ++i) {
        // A table without sibling rules also has 0 source tokens, but there it means none and not
        // unknown. The flags tell the two apart, so such a table is skipped before the test for 0.
        if (tables[i] == nullptr || (flags[i] & kFromPrevious) == 0) continue;
        if (tables[i]->siblingSourceTokens == 0) {
            main.siblingSourceTokens = 0;
            return;
        }
        tokens |= tables[i]->siblingSourceTokens;
    }
    main.siblingSourceTokens = tokens;
}

// The ancestor state pseudo-classes of a selector that are not read from the
// parent a ">" right before the subject names: all of them unless the
// subject is reached by ">", else those of the compounds further left.
uint32_t farAncestorPseudos(const StyleSheet& sheet, const Selector& sel) {
    const SelectorSegment* segs = sheet.segments().data() + sel.firstSegment;
    const int n = sel.segmentCount;
    if (n < 2 || segs[n - 1].combinator != kCombChild) return sel.ancestorPseudos;
    uint32_t far = 0;
    // Stops before the parent and the subject. For ".a:hover .b:focus > .c" there are three
    // segments and only the first is read, so hover is far and focus is not.
    for (int i = 0; i + 2 < n; ++i)
        far |= segmentStatePseudos(sheet.parts().data(), segs[i].firstPart, segs[i].partCount);
    // Compounds further left can also be siblings, so the result is cut down to the states the
    // selector lists for ancestors.
    return far & sel.ancestorPseudos;
}

} // namespace

void StyleTable::init(uint32_t mask, StyleContext* ctx) {
    if (std::popcount(mask) > kMaxRelevantBits) warnStateLimitOnce();
    relevantBitCount = 0;
    // m &= m - 1 clears the lowest set bit, so bits are taken from low to high and those beyond
    // the limit get no variants. Mask 0x14 gives relevantBits {2, 4} and four variants.
    for (uint32_t m = mask; m != 0 && relevantBitCount < kMaxRelevantBits; m &= m - 1)
        relevantBits[relevantBitCount++] = uint8_t(std::countr_zero(m));
    // setStyle and the sets array in buildStyleTable stop at 16 variants, so kMaxRelevantBits must
    // not go above 4 unless they change too.
    variantCount = uint8_t(1u << relevantBitCount);
    // A table that is set up again must hand back its old spill array before the pointer is
    // overwritten below.
    if (ctx != nullptr) releaseSpillEntries(*ctx);
    if (variantCount > kInlineVariants) {
        spill = ctx ? ctx->allocEntrySpill(uint8_t(variantCount - kInlineVariants)) : nullptr;
        if (spill == nullptr) {
            // Without a spill array the table falls back to its two lowest state bits, whose four
            // variants need no spill. The other states then share styling.
            relevantBitCount = 2;
            variantCount = 4;
        }
    }
}

// Stores the pointer without touching reference counts. The caller counts the new reference and
// releases the old one first. An index that has no slot is ignored.
void StyleTable::setStyle(uint8_t index, ComputedStyle* style) {
    if (index < kInlineVariants)
        variants[index] = style;
    else if (index < 16 && spill != nullptr && index < variantCount)
        spill[index - kInlineVariants] = style;
}

ComputedStyle* StyleTable::styleAt(uint8_t index) const {
    if (index < kInlineVariants) return variants[index];
    return index < variantCount && spill != nullptr ? spill[index - kInlineVariants] : nullptr;
}

// Packs the scattered state bits into a dense index, the reverse of the expansion in
// buildStyleTable. With relevantBits {2, 4}, state 0x10 gives index 2 and 0x14 gives 3. State bits
// that got no variant have no effect.
uint8_t StyleTable::variantIndexFor(uint32_t state) const {
    uint8_t index = 0;
    for (uint8_t j = 0; j < relevantBitCount; ++j)
        if ((state >> relevantBits[j]) & 1) index |= uint8_t(1u << j);
    return index;
}

const ComputedStyle* StyleTable::getStyle(WidgetState state) const {
    const ComputedStyle* s = styleAt(variantIndexFor(uint32_t(state) & stateMask));
    // A variant that could not be built falls back to the base style. The result is still null
    // when the base is missing too.
    return s != nullptr ? s : variants[0];
}

// Gives back the pointer array alone, not the styles it points to, so freeStyleTree drops those
// references beforehand. Clearing the pointer makes a second call do nothing.
void StyleTable::releaseSpillEntries(StyleContext& ctx) {
    if (spill == nullptr) return;
    ctx.freeEntrySpill(spill);
    spill = nullptr;
}

// Asked of the pseudo-element tables: a ::before or ::after whose in-flow width changes with state
// changes the layout of the node that holds it.
bool StyleTable::bumpFieldsDifferByState() const {
    if (variants[0] == nullptr) return false;
    const float base = inFlowWidth(*variants[0]);
    for (uint8_t v = 1; v < variantCount; ++v)
        if (const ComputedStyle* s = styleAt(v); s && inFlowWidth(*s) != base) return true;
    return false;
}

void StyleTable::recomputeAnimationFlags(const StyleContext* ctx, bool isPseudo) {
    // kShared records that the table is in the shared tables, which the styles cannot tell, so it
    // survives. The other flags are worked out afresh, and the function can be run again on the
    // same table.
    flags &= kShared;
    fontDiffers = 0;
    fontSizeMayAnimate = 0;
    pseudoStateMask = 0;
    const ComputedStyle* base = variants[0];
    for (uint8_t v = 0; v < variantCount; ++v) {
        const ComputedStyle* s = styleAt(v);
        if (s == nullptr) continue;
        if (s->transitionCount) flags |= kHasTransitions;
        if (s->animationCount) flags |= kHasAnimations;
        if (!fontSizeMayAnimate && mayAnimateFontSize(*s, ctx)) fontSizeMayAnimate = 1;
        // Variants often point at the very same style as the base, and then there is nothing to
        // compare.
        if (v == 0 || base == nullptr || s == base) continue;
        if (!isPseudo) {
            if (s->layoutAffectingDiffers(*base)) flags |= kLayoutDiffers;
            if (marginsDiffer(*s, *base)) flags |= kMarginsDiffer;
            if (borderWidthsDiffer(*s, *base)) flags |= kBorderWidthsDiffer;
            if (sizeConstraintsDiffer(*s, *base)) flags |= kSizeConstraintsDiffer;
        }
        if (typographyDiffers(*s, *base)) flags |= kTypographyDiffers;
        if (s->fontSpec != base->fontSpec || s->fontFamily != base->fontFamily) fontDiffers = 1;
    }
    for (StyleTable* pseudo : {before, after}) {
        if (pseudo == nullptr) continue;
        // The pseudo table has to be recomputed before its flags are read on the next lines.
        pseudo->recomputeAnimationFlags(ctx, true);
        flags |= pseudo->flags & kTypographyDiffers;
        if (pseudo->bumpFieldsDifferByState()) flags |= kLayoutDiffers;
        pseudoStateMask |= pseudo->stateMask;
        // The parent masks are added to and not reset above, because buildStyleTable set them from
        // the rules and they cannot be derived from the styles.
        parentStateMask |= pseudo->parentStateMask;
        farParentStates |= pseudo->farParentStates;
    }
}

// ---- Tables of a context ---------------------------------------------------------------

ComputedStyle** StyleContext::allocEntrySpill(uint8_t n) {
    if (n == 0) return nullptr;
    auto** spill = static_cast<ComputedStyle**>(spillArena.alloc(n * sizeof(ComputedStyle*), alignof(void*)));
    // Arena memory comes uninitialised, and styleAt must return null for a variant that has not
    // been stored yet.
    if (spill != nullptr) std::fill(spill, spill + n, nullptr);
    return spill;
}

void StyleContext::freeEntrySpill(ComputedStyle** spill) {
    if (spill != nullptr) spillArena.free(spill);
}

StyleTable* StyleContext::allocStyleTable() {
    const uint16_t handle = styleTables.alloc();
    if (handle == StyleTablePool::kInvalidHandle) return nullptr;
    StyleTable& table = styleTables[handle];
    // The table keeps its own handle because freeStyleTree needs it to return the slot, and
    // commitStyleTable enters the table in the shared tables by it.
    table.handle = handle;
    table.context = this;
    table.version = version;
    auto fragments = styleEnvironment().imageFragments;
    table.fragments = fragments != nullptr ? fragments(*this) : nullptr;
    return &table;
}

StyleTable* StyleContext::allocEmptyStyleTable() {
    StyleTable* table = allocStyleTable();
    if (table == nullptr) return nullptr;
    // A mask of 0 gives exactly one variant, the base. If no style can be allocated, the table is
    // still returned, with an empty base slot that callers have to expect.
    table->init(0, this);
    if (ComputedStyle* style = allocComputedStyle()) {
        style->refCount = 1;
        table->setStyle(0, style);
    }
    return table;
}

void StyleContext::releaseStyleRef(ComputedStyle* style) {
    if (style == nullptr) return;
    // A style whose count is already 0 was never stored in a table; it is freed as well, without
    // letting the count wrap below zero.
    if (style->refCount > 0) --style->refCount;
    if (style->refCount == 0) freeComputedStyle(style);
}

void StyleContext::freeStyleTree(StyleTable* table) {
    // A shared table may serve other nodes, so it is left alone here, as is a table of another
    // context or one that was already freed.
    if (table == nullptr || table->shared() || table->context != this ||
        table->handle == StyleTable::kFreeHandle)
        return;
    freeStyleTree(table->before);
    freeStyleTree(table->after);
    // Each slot holds its own reference, even when several point at one style. This has to come
    // before the spill array is released, as the higher slots live there.
    for (uint8_t v = 0; v < table->variantCount; ++v) {
        releaseStyleRef(table->styleAt(v));
        table->setStyle(v, nullptr);
    }
    table->releaseSpillEntries(*this);
    // The handle is copied out because the field is overwritten with the free marker, which makes
    // a second call on this table return early.
    const uint16_t handle = table->handle;
    table->handle = StyleTable::kFreeHandle;
    table->context = nullptr;
    styleTables.free(handle);
}

// Works in two passes: the first gathers the states that the rules test, the second builds one
// style per variant. Returns null when no table can be allocated; a single style that fails leaves
// its slot empty instead.
StyleTable* StyleContext::buildStyleTable(const MatchedRules& rules, const ComputedStyle* parent,
                                          uint8_t* siblingFlagsOut, std::optional<uint32_t> siblingShared) {
    uint32_t anc = 0, far = 0, subj = 0, sib = 0;
    uint64_t siblingTokens = 0;
    bool siblingTokensKnown = true;
    for (size_t i = 0; i < rules.size(); ++i) {
        const Selector* sel = selectorOf(rules[i]);
        if (sel == nullptr) continue;
        anc |= sel->ancestorPseudos;
        if (sel->ancestorPseudos != 0) far |= farAncestorPseudos(*sheetOf(rules[i]), *sel);
        subj |= sel->subjectPseudos;
        sib |= sel->siblingPseudos;
        if (siblingFlagsOut == nullptr || sel->siblingPseudos == 0 || sel->segmentCount < 2) continue;
        const StyleSheet& sheet = *sheetOf(rules[i]);
        const SelectorSegment* segs = sheet.segments().data() + sel->firstSegment;
        const SelectorSegment& subject = segs[sel->segmentCount - 1];
        *siblingFlagsOut |=
            subject.combinator == kCombGeneral ? StyleTable::kGeneralSource : StyleTable::kAdjacentSource;
        // Only the compound directly left of the subject counts as the source, since that is the
        // sibling the subject's combinator refers to.
        const SelectorSegment& source = segs[sel->segmentCount - 2];
        bool any = false;
        for (uint32_t p = source.firstPart; p < uint32_t(source.firstPart) + source.partCount; ++p) {
            const SelectorPart& part = sheet.parts()[p];
            if (!part.isKeyToken()) continue;
            siblingTokens |= uint64_t(1) << (part.payload & 63);
            any = true;
        }
        // A source such as ":hover" in ":hover + .b" has no type, class or id, so a token filter
        // cannot describe which siblings matter. The whole set is then reported as 0, unknown.
        if (!any) siblingTokensKnown = false;
    }
    // A state tested on the node and on its sibling gets a variant bit for
    // each, so that either one alone picks only its own rules.
    uint32_t shared = siblingShared.value_or(0);
    // A value passed in was worked out over the node's own rules and its pseudo-element rules
    // together, and must not be replaced by one from this list alone.
    if (!siblingShared && siblingFlagsOut != nullptr)
        shared = siblingSharedStates(selfStateOf(subj), selfStateOf(sib));
    // One entry for each bit of the 64-bit rule sets below. An entry without a selector stays 0,
    // so that rule is in the set of every variant.
    uint32_t required[64] = {};
    for (size_t i = 0; i < rules.size() && i < 64; ++i)
        if (const Selector* sel = selectorOf(rules[i])) required[i] = requiredStateOf(*sel, shared);
    StyleTable* table = allocStyleTable();
    if (table == nullptr) return nullptr;
    table->parentStateMask = parentStateOf(anc);
    table->farParentStates = parentStateOf(far);
    table->stateMask = selfStateOf(subj | sib) | siblingCopyOf(selfStateOf(sib), shared) | parentStateOf(anc);
    table->init(table->stateMask, this);
    table->siblingOnlyStates = selfStateOf(sib) & ~selfStateOf(subj);
    table->siblingSharedStates = shared;
    table->siblingSourceTokens = siblingTokensKnown ? siblingTokens : 0;

    uint64_t sets[16] = {};
    for (uint8_t v = 0; v < table->variantCount; ++v) {
        uint32_t state = 0;
        // Turns the variant index back into state bits: with relevantBits {2, 4}, variant 3 is
        // state 0x14.
        for (uint8_t j = 0; j < table->relevantBitCount; ++j)
            if ((v >> j) & 1) state |= 1u << table->relevantBits[j];
        ComputedStyle* style = nullptr;
        // More than 64 rules do not fit in a set, so the rules are evaluated against the state
        // directly and duplicates are found by content alone.
        if (rules.size() > 64) {
            style = buildComputedStyle(rules, WidgetState(state), parent, 0, false, shared);
        } else {
            uint64_t set = 0;
            // A rule applies when none of its required bits is missing. A rule that needs 0x14 is
            // left out in state 0x10, because 0x04 remains.
            for (size_t i = 0; i < rules.size(); ++i)
                if ((required[i] & ~state) == 0) set |= uint64_t(1) << i;
            sets[v] = set;
            // The same rules give the same style, so an earlier variant with an equal set is
            // reused without building anything.
            for (uint8_t e = 0; e < v && style == nullptr; ++e)
                if (sets[e] == set) style = table->styleAt(e);
            if (style == nullptr) style = buildComputedStyle(rules, WidgetState(state), parent, set, true);
        }
        // A count of 0 marks a style that was just built, as reused ones already have a reference.
        // Different rules can still produce equal content, so a duplicate is freed and the earlier
        // style used.
        if (style != nullptr && style->refCount == 0) {
            for (uint8_t e = 0; e < v; ++e) {
                ComputedStyle* earlier = table->styleAt(e);
                if (earlier != nullptr && earlier->contentEquals(*style)) {
                    freeComputedStyle(style);
                    style = earlier;
                    break;
                }
            }
        }
        if (style == nullptr) continue;
        // Counts one reference per slot, matching the release per slot in freeStyleTree.
        ++style->refCount;
        table->setStyle(v, style);
    }
    return table;
}

StyleTable* StyleContext::buildTablesWithPseudoElements(const MatchedRules& rules,
                                                        const ComputedStyle* parent,
                                                        uint8_t* siblingFlagsOut) {
    MatchedRules lists[3];
    uint32_t subj = 0, sib = 0;
    for (const MatchedRule& m : rules) {
        // List 0 is the node's own, 1 is ::before and 2 is ::after; higher values go to list 0.
        lists[m.pseudoElement < 3 ? m.pseudoElement : 0].push_back(m);
        if (const Selector* sel = selectorOf(m)) subj |= sel->subjectPseudos, sib |= sel->siblingPseudos;
    }
    // The node's own table picks the variants of all three from one state,
    // so the sibling states of every rule are decided together.
    const bool siblings = siblingFlagsOut != nullptr;
    const uint32_t shared = siblings ? siblingSharedStates(selfStateOf(subj), selfStateOf(sib)) : 0;
    uint8_t flags[3] = {};
    StyleTable* main = lists[0].empty()
                           ? allocEmptyStyleTable()
                           : buildStyleTable(lists[0], parent, siblings ? &flags[0] : nullptr, shared);
    if (main == nullptr) return nullptr;
    // These members are saved before the pseudo-element tables are built, because those builds can
    // change them.
    const bool used = inheritUsed, conflict = inheritConflict;
    const qk::Color key = inheritKey;
    // Pseudo-elements inherit from the node's base style. The parent stands in when the base could
    // not be allocated.
    const ComputedStyle* inherited = main->baseStyle() ? main->baseStyle() : parent;
    auto pseudo = [&](int i) {
        return buildStyleTable(lists[i], inherited, siblings ? &flags[i] : nullptr, shared);
    };
    if (!lists[1].empty()) main->before = pseudo(1);
    if (!lists[2].empty()) main->after = pseudo(2);
    // A node with its own colour passes that one on to its pseudo-elements, so what their builds
    // noted about inheriting is undone and the notes of the node's own build are put back.
    if (main->baseStyle() && main->baseStyle()->hasOwnColor) {
        inheritUsed = used, inheritConflict = conflict, inheritKey = key;
    }
    if (siblings) {
        *siblingFlagsOut |= flags[0] | flags[1] | flags[2];
        // Needs before and after to be attached already, since it reads their source tokens
        // through the main table.
        mergeSiblingSources(*main, flags);
        // Replaces the value from buildStyleTable, which saw only the node's own rules. A state
        // that a ::before rule tests on the node itself must not count as sibling-only.
        main->siblingOnlyStates = selfStateOf(sib) & ~selfStateOf(subj);
        main->siblingSharedStates = shared;
    }
    // Runs last because it folds in the flags and state masks of both pseudo-element tables.
    main->recomputeAnimationFlags(this, false);
    return main;
}

void StyleContext::commitStyleTable(CSSNode& node, StyleTable* table, uint32_t ancestorFlowMask,
                                    uint32_t siblingFlowMask, uint8_t siblingFlags, uint32_t ancestorCtx,
                                    uint64_t shareKey, bool share) {
    if (table != nullptr) {
        table->ancestorCtx = ancestorCtx;
        table->ancestorFlowMask = ancestorFlowMask;
        table->siblingFlowMask = siblingFlowMask;
        table->siblingFlags = siblingFlags;
        // The flag is set only if the insert succeeds. Otherwise the table stays the node's own
        // and freeStyleTree can still free it.
        if (share && sharedTables.insert(shareKey, table->handle)) table->flags |= StyleTable::kShared;
    }
    node.styleTable = table;
    // Null tables are stamped as well, so the stamps alone do not prove that the node has a table.
    node.validStamp = node.tableStamp = version;
}

bool StyleContext::updateSharedTableGc() {
    const uint32_t measure = std::max<uint32_t>(styleTables.getSize(), computedStyles.getSize());
    // The first call after a collection sets the next threshold from what is still in use, held
    // between 35904 and 57344, plus 4096 for growth. A count of 20000 gives 40000 and one of 50000
    // gives 54096.
    if (sharedGcJustRan) {
        sharedGcJustRan = false;
        sharedGcThreshold = std::min<uint32_t>(std::max<uint32_t>(measure, 35904), 57344) + 4096;
    }
    return measure >= sharedGcThreshold;
}

void StyleContext::gcSharedTables() {
    // Stamps that commitStyleTable left on nodes no longer equal the version after this.
    ++version;
    clearTypeStyleCache(true);
    prefillTypeBloomCache();
    sharedGcJustRan = true;
    // The highest threshold updateSharedTableGc can set, 57344 + 4096. It holds until that
    // function next runs and measures the pools.
    sharedGcThreshold = 61440;
}

} // namespace zr::css
