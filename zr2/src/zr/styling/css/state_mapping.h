#pragma once

#include "zr/styling/css/css_vocabulary.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>

namespace zr::css {

// WidgetState bits a node's own state pseudo-classes require.
uint32_t selfStateOf(uint32_t pseudos);
// WidgetState bits the same pseudo-classes require when written on an
// ancestor compound.
uint32_t parentStateOf(uint32_t pseudos);

struct Selector;
// The whole state a selector requires of its subject node.
uint32_t requiredStateOf(const Selector& sel);

} // namespace zr::css
