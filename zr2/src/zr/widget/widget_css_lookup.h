#pragma once

#include "zr/graphics/font/font_spec.h"
#include "zr/styling/css/css_node.h"
#include "zr/styling/css/state_mapping.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_table.h"

#include <cstdint>

// Lookups shared by the CSS pass, the state checks and painting.

namespace zr::css_lookup {

// The five parent-* bits of a widget state, and the own bits they mirror
// (focused, pressed, selected, active, hovered).
inline constexpr uint32_t kParentBits = 0xA848;
inline constexpr uint32_t kParentableBits = 0x5424;

// The state that picks a variant: no parent bits, and a hovered child
// counts as hovering. The bits that carry a sibling's copy of a state are
// cleared too: the widget's own meaning of them picks no variant.
inline uint32_t paintStateMapping(uint32_t state) {
    state &= ~(kParentBits | css::kSiblingCopyBits);
    if (state & uint32_t(WidgetState::ChildHovered)) state |= uint32_t(WidgetState::Hovered);
    return state;
}

// A parent's own state as the parent-* bits of its child.
inline uint32_t asParentBits(uint32_t parentState) {
    return (parentState & ~kParentableBits) | ((parentState << 1) & kParentBits);
}

// The node's table, or null when it was built for an older generation.
inline const css::StyleTable* currentTable(const css::CSSNode& node) {
    const css::StyleTable* table = node.styleTable;
    if (table == nullptr) return nullptr;
    const uint32_t generation = node.styleContext != nullptr ? node.styleContext->version : table->version;
    return node.tableStamp == generation ? table : nullptr;
}

// The slot a state selects, empty slots left empty.
inline const css::ComputedStyle* slotFor(const css::StyleTable& table, uint32_t state) {
    return table.styleAt(table.variantIndexFor(state & table.stateMask));
}

// The undefined parts of font taken from other, and nothing else.
inline void fillUndefinedFont(FontSpec& font, const FontSpec& other) {
    if (font.family == kFamilyUndefined) font.family = other.family;
    if (font.sizeField() == 0) font.setSizeField(other.sizeField());
    font.bits = font_bits::fillProperties(font.bits, other.bits);
}

} // namespace zr::css_lookup
