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
};

} // namespace zr
