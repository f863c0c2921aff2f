#pragma once

#include "zr/widget/widget_enums.h"

#include <cstdint>

namespace zr {

// Where a pane goes relative to a reference: beside it on one axis, or
// into it (a tab group, or the only content of an empty layout). The values
// are bits, so a set of slots is a plain mask.
enum class DockSlot : uint32_t { Left = 1, Right = 2, Top = 4, Bottom = 8, Center = 16 };
using DockSlotFlags = uint32_t;

inline bool isEdgeSlot(DockSlot s) {
    return s == DockSlot::Left || s == DockSlot::Right || s == DockSlot::Top || s == DockSlot::Bottom;
}
inline LayoutAxis dockSlotAxis(DockSlot s) {
    return s == DockSlot::Left || s == DockSlot::Right ? LayoutAxis::X : LayoutAxis::Y;
}
// Left and top go before the reference (or first without one).
inline bool dockSlotLeads(DockSlot s) { return s == DockSlot::Left || s == DockSlot::Top; }
// The gravity of a column along the slot's edge: the edge and both sides.
inline Gravity dockSlotGravity(DockSlot s) {
    switch (s) {
    case DockSlot::Left: return Gravity(13);
    case DockSlot::Right: return Gravity(14);
    case DockSlot::Top: return Gravity(7);
    case DockSlot::Bottom: return Gravity(11);
    default: return Gravity::All;
    }
}

} // namespace zr
