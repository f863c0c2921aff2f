#pragma once

#include <cstdint>

namespace zr {

// Value types of the widget base that resources name by keyword.

// Sides a widget sticks to inside its parent.
enum class Gravity : uint8_t {
    None = 0,
    Left = 1,
    Right = 2,
    Top = 4,
    Bottom = 8,
    LeftRight = 3,
    TopBottom = 12,
    All = 15,
    Default = 5,
};

enum class Visibility : uint8_t { Visible = 0, Invisible = 1, Gone = 2 };

enum class TextAlign : uint8_t { Undefined = 0, Left = 1, Center = 2, Right = 3 };

enum class LayoutAxis : uint8_t { X = 0, Y = 1 };

// The state bits of a widget that styles and resources can name.
enum class WidgetState : uint32_t {
    None = 0,
    Disabled = 0x1,
    FocusVisible = 0x2,
    Focused = 0x4,
    ParentFocused = 0x8,
    ChildFocused = 0x10,
    Pressed = 0x20,
    ParentPressed = 0x40,
    ChildPressed = 0x80,
    PressedRight = 0x100,
    PressedOther = 0x200,
    Selected = 0x400,
    ParentSelected = 0x800,
    Active = 0x1000,
    ParentActive = 0x2000,
    Hovered = 0x4000,
    ParentHovered = 0x8000,
    ChildHovered = 0x10000,
    DropTarget = 0x20000,
    KeyEdit = 0x40000,
    // No resource keyword: set by code only.
    Indeterminate = 0x80000,
    Link = 0x100000,
    Visited = 0x200000,
};

inline constexpr WidgetState operator|(WidgetState a, WidgetState b) {
    return WidgetState(uint32_t(a) | uint32_t(b));
}
// The 22 bits above, as stored in the widget (right below its text-decoration bits).
inline constexpr uint32_t kWidgetStateMask = 0x3FFFFF;

// Where setZ puts a widget among its siblings.
enum class WidgetZ : uint8_t { Front = 0, Back = 1 };

// Insert before the reference (or at the end), or after it (or at the start).
enum class WidgetZRel : uint8_t { Before = 0, After = 1 };

// 1 marks an internal move that must not move the focus or report padding
// changes.
enum class InvokeInfo : uint8_t { Normal = 0, Internal = 1 };

// 0 nothing, 1 relayout children, 2 own preferred size invalid, 3 preferred
// sizes invalid up to the root.
using LayoutInvalidation = int;

// What a hit test found at a point.
enum class HitStatus : uint8_t { None = 0, Hit = 1, HitNoChildren = 2, HitChildrenOnly = 3 };

// Filters of the document-order walks.
namespace find_deep {
inline constexpr uint32_t kSkipRestoredWindows = 1;
inline constexpr uint32_t kSkipHidden = 2;
inline constexpr uint32_t kNoKeyFocusChildren = 8;
} // namespace find_deep
using FindDeepFlags = uint32_t;

// Why the focus moves; passed through unchanged.
using FocusReason = int;

} // namespace zr
