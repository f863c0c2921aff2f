/*
 * Collects the rules whose selectors and media conditions fit a node, in cascade order, and tells
 * later whether a matched rule applies in a given widget state. matchRules walks the providers and
 * takes its candidates from each sheet's indexes. A match stores indices instead of pointers, so
 * it is meaningful only while the providers and their sheets stay as they were.
 */
#include "zr/styling/css/selector_matcher.h"
#include "zr/styling/css/state_mapping.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>

namespace zr::css {

namespace {

struct SheetMatcher {
    const StyleContext& ctx;
    const StyleSheet& sheet;
    const CSSNode& node;
    uint16_t provider;
    uint16_t priority;
    AncestorBloomCache& cache;
    MatchedRules& out;

    void consider(uint16_t ruleIndex) const {
        const auto& rules = sheet.rules();
        if (ruleIndex >= rules.size()) return;
        const CSSRule& rule = rules[ruleIndex];
        if (rule.selector >= sheet.selectors().size()) return;
        if (!ctx.mediaConditionMatches(&sheet, rule.media)) return;
        const Selector& sel = sheet.selectors()[rule.selector];
        const AttrMatcher* attrs = sheet.attrMatchers().empty() ? nullptr : sheet.attrMatchers().data();
        if (!matchSelector(node, sel, sheet.segments().data(), sheet.parts().data(), attrs, &cache)) return;
        MatchedRule m;
        m.rule = ruleIndex;
        m.provider = provider;
        m.specificity = sel.specificity;
        m.sourceOrder = rule.sourceOrder;
        // Only the low 14 bits of the priority are kept: 0x4001 is stored as 1.
        m.priority = priority & 0x3FFF;
        m.pseudoElement = sel.pseudoElement & 3;
        out.push_back(m);
    }

    void considerAll(std::span<const StyleSheet::RuleIndexEntry> entries) const {
        for (const StyleSheet::RuleIndexEntry& e : entries)
            consider(e.rule);
    }
};

} // namespace

// Bit 15 marks the index as that of a list: 5 is passed as 0x8005.
bool StyleContext::mediaOrListMatches(const StyleSheet* sheet, uint16_t index) const {
    return mediaConditionMatches(sheet, uint16_t(0x8000 | (index & 0x7FFF)));
}

// Appends to out without clearing it, then sorts all it holds. A hash of 0 means that the node has
// no type or id, so that lookup is skipped. One bloom cache serves all sheets, as they are matched
// against the same node.
void StyleContext::matchRules(const CSSNode& node, MatchedRules& out) const {
    AncestorBloomCache cache;
    for (size_t p = 0; p < providers.size(); ++p) {
        const StyleSheet* sheet = providers[p].sheet;
        if (sheet == nullptr) continue;
        const SheetMatcher m{*this, *sheet, node, uint16_t(p), providers[p].priority, cache, out};
        for (uint16_t rule : sheet->unkeyedRules())
            m.consider(rule);
        if (node.typeHash != 0) m.considerAll(sheet->findByType(node.typeHash));
        if (node.idHash != 0) m.considerAll(sheet->findById(node.idHash));
        node.forEachClass([&](uint32_t c) { m.considerAll(sheet->findByClass(c)); });
    }
    if (out.size() > 1 && !std::is_sorted(out.begin(), out.end(), cascadeLess))
        std::sort(out.begin(), out.end(), cascadeLess);
}

const StyleSheet* StyleContext::sheetOf(const MatchedRule& rule) const {
    return rule.provider < providers.size() ? providers[rule.provider].sheet : nullptr;
}

const Selector* StyleContext::selectorOf(const MatchedRule& rule) const {
    const StyleSheet* sheet = sheetOf(rule);
    if (sheet == nullptr || rule.rule >= sheet->rules().size()) return nullptr;
    const uint16_t sel = sheet->rules()[rule.rule].selector;
    return sel < sheet->selectors().size() ? &sheet->selectors()[sel] : nullptr;
}

// Sibling states in siblingShared are required through their sibling copy, the others as plain
// state bits. With sibling bits 0b011 and siblingShared 0b001, 0b010 is required directly and
// 0b001 goes through siblingCopyOf.
uint32_t requiredStateOf(const Selector& sel, uint32_t siblingShared) {
    const uint32_t sibling = selfStateOf(sel.siblingPseudos);
    return selfStateOf(sel.subjectPseudos) | (sibling & ~siblingShared) |
           siblingCopyOf(sibling, siblingShared) | parentStateOf(sel.ancestorPseudos);
}

// Each required bit must be set in state: 0b101 against 0b001 leaves 0b100 and fails, while a rule
// that requires nothing fits any state.
bool StyleContext::ruleMatchesState(const MatchedRule& rule, WidgetState state,
                                    uint32_t siblingShared) const {
    const Selector* sel = selectorOf(rule);
    if (sel == nullptr) return false;
    return (requiredStateOf(*sel, siblingShared) & ~uint32_t(state)) == 0;
}

} // namespace zr::css
