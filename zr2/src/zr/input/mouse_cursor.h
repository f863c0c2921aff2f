#pragma once

#include <cstdint>

namespace zr {

// The standard pointer shapes, numbered as the CSS cursor keywords.
enum class MouseCursorKind : int32_t {
    Default, Auto, None, ContextMenu, Help, Pointer, Progress, Wait, Cell, Crosshair, Text, VerticalText, Alias,
    Copy, Move, NoDrop, NotAllowed, Grab, Grabbing, EResize, NResize, NeResize, NwResize, SResize, SeResize,
    SwResize, WResize, EwResize, NsResize, NeswResize, NwseResize, ColResize, RowResize, AllScroll, ZoomIn,
    ZoomOut, Count
};

// The pointer shape a widget asks for: a standard kind, numbered as the CSS
// cursor keywords from 0 "default" to 35 "zoom-out", or a pointer the
// platform loaded from a file, which is shown instead of the kind when set.
// Whoever loaded a custom pointer owns it; this record only refers to it.
struct MouseCursor {
    int32_t kind = 0;
    void* customHandle = nullptr;

    constexpr MouseCursor() = default;
    // A plain kind converts, so widgets can answer with the number alone.
    constexpr MouseCursor(int32_t kind, void* customHandle = nullptr) : kind(kind), customHandle(customHandle) {}

    bool isCustom() const { return customHandle != nullptr; }
    bool operator==(const MouseCursor&) const = default;
};

} // namespace zr
