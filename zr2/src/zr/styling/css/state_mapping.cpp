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

template <bool Parent> uint32_t mapState(uint32_t pseudos) {
    uint32_t state = 0;
    for (const StatePair& p : kStatePairs)
        if (pseudos & p.pseudo) state |= uint32_t(Parent ? p.parent : p.self);
    return state;
}

} // namespace

uint32_t selfStateOf(uint32_t pseudos) {
    return pseudos ? mapState<false>(pseudos) : 0;
}

uint32_t parentStateOf(uint32_t pseudos) {
    return pseudos ? mapState<true>(pseudos) : 0;
}

} // namespace zr::css
