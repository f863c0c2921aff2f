#pragma once

#include "zr/styling/css/css_vocabulary.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr::css {

// WidgetState bits a node's own state pseudo-classes require.
uint32_t selfStateOf(uint32_t pseudos);
// WidgetState bits the same pseudo-classes require when written on an
// ancestor compound.
uint32_t parentStateOf(uint32_t pseudos);
// The state pseudo-classes a node in `state` matches by its own state bits,
// as a selector writes them without the colon ("hover", "drop(active)").
std::vector<std::string_view> statePseudoClassNames(uint32_t state);

// State bits that no pseudo-class reads: child-pressed, pressed-right,
// pressed-other and key-edit. A node whose rules test a state both on itself
// and on a previous sibling reads the sibling's copy of that state from one
// of these bits, so that the two stay apart in one state word.
inline constexpr uint32_t kSiblingCopyBits = 0x40380;

// The states tested both on a node and on its previous siblings that get a
// copy bit: the lowest four of them.
uint32_t siblingSharedStates(uint32_t ownStates, uint32_t siblingStates);
// The bits of state that are in shared, each moved to its copy bit (the
// i-th lowest shared state to the i-th lowest copy bit).
uint32_t siblingCopyOf(uint32_t state, uint32_t shared);

struct Selector;
// The whole state a selector requires of its subject node; the states its
// sibling compound tests that are in siblingShared are required as copies.
uint32_t requiredStateOf(const Selector& sel, uint32_t siblingShared = 0);

} // namespace zr::css
