/*
 * Translates pseudo-class bits into widget state bits and back through one table, with separate
 * columns for a node and its ancestor. The sibling functions pair shared states with spare copy
 * bits by rank, so both must walk the bits from the lowest up.
 */
#include "zr/styling/css/state_mapping.h"

namespace zr::css {

namespace {

struct StatePair {
    uint32_t pseudo;
    WidgetState self;
    WidgetState parent;
};

constexpr StatePair kStatePairs[] = {
    {kPseudoHover, WidgetState::Hovered, WidgetState::ParentHovered},
    {kPseudoActive, WidgetState::Pressed, WidgetState::ParentPressed},
    {kPseudoFocus, WidgetState::Focused, WidgetState::ParentFocused},
    {kPseudoFocusVisible, WidgetState::FocusVisible, WidgetState::FocusVisible},
    {kPseudoFocusWithin, WidgetState::ChildFocused, WidgetState::ChildFocused},
    {kPseudoDisabled, WidgetState::Disabled, WidgetState::Disabled},
    {kPseudoChecked, WidgetState::Active, WidgetState::ParentActive},
    {kPseudoSelected, WidgetState::Selected, WidgetState::ParentSelected},
    {kPseudoDropActive, WidgetState::DropTarget, WidgetState::DropTarget},
    {kPseudoIndeterminate, WidgetState::Indeterminate, WidgetState::Indeterminate},
    {kPseudoLink, WidgetState::Link, WidgetState::Link},
    {kPseudoVisited, WidgetState::Visited, WidgetState::Visited},
};

// Bits without a table row add nothing. Where both columns hold the same state, as for disabled,
// the two instantiations agree.
template <bool Parent> uint32_t mapState(uint32_t pseudos) {
    uint32_t state = 0;
    for (const StatePair& p : kStatePairs)
        if (pseudos & p.pseudo) state |= uint32_t(Parent ? p.parent : p.self);
    return state;
}

// For 0b1100 the negation ends in 0100, so the result is 0b0100; zero gives zero.
uint32_t lowestBit(uint32_t bits) {
    return bits & (~bits + 1);
}

} // namespace

uint32_t selfStateOf(uint32_t pseudos) {
    return pseudos ? mapState<false>(pseudos) : 0;
}

uint32_t parentStateOf(uint32_t pseudos) {
    return pseudos ? mapState<true>(pseudos) : 0;
}

std::vector<std::string_view> statePseudoClassNames(uint32_t state) {
    std::vector<std::string_view> names;
    for (const StatePair& p : kStatePairs) {
        if ((state & uint32_t(p.self)) == 0) continue;
        names.push_back(p.pseudo == kPseudoDropActive ? std::string_view("drop(active)") : cssPseudoClassName(p.pseudo));
    }
    return names;
}

uint32_t siblingSharedStates(uint32_t ownStates, uint32_t siblingStates) {
    // The copy bits themselves are masked out, since they cannot stand for a state and a copy at
    // once.
    uint32_t both = ownStates & siblingStates & ~kSiblingCopyBits;
    uint32_t shared = 0;
    // Each round uses up one copy bit, so a fifth common state is left out.
    for (uint32_t copies = kSiblingCopyBits; both != 0 && copies != 0; copies &= copies - 1) {
        shared |= lowestBit(both);
        both &= both - 1;
    }
    return shared;
}

// With shared 0x3 and state 0x2, the first pair (0x1, 0x80) is skipped and the second (0x2, 0x100)
// yields 0x100.
uint32_t siblingCopyOf(uint32_t state, uint32_t shared) {
    uint32_t copies = 0;
    for (uint32_t copy = kSiblingCopyBits; shared != 0 && copy != 0; shared &= shared - 1, copy &= copy - 1)
        if ((state & lowestBit(shared)) != 0) copies |= lowestBit(copy);
    return copies;
}

} // namespace zr::css
