#pragma once

#include "qk/math/vec2.h"
#include "zr/containers/window_settings.h"

#include <cstdint>
#include <string_view>

namespace zr {

class ZRBaseWindow;
class ZRWidget;
struct Viewport;

enum class WindowKind : uint8_t {
    Framed = 0,
    FramedNoMaximize = 1,
    Popup = 2,
    PassivePopup = 3,
    ToolOnTop = 4,
    Overlay = 5,
};

using WindowFlags = uint16_t;
namespace window_flag {
inline constexpr WindowFlags kAllowResize = 0x1, kFrameless = 0x2, kTransparent = 0x4, kOnTop = 0x8,
                             kNoTaskbarIcon = 0x10, kNoFocus = 0x20, kMouseTransparent = 0x40;
} // namespace window_flag

// How to open a window: in-app under parent, or in a platform window.
struct WindowOpenConfig {
    WindowKind kind = WindowKind::Framed;
    WindowFlags flags = 0;
    // 0 by kind, 1 whenever platform windows can be made, else never.
    uint8_t platformMode = 0;
    std::string_view title;
    qk::Vec2T<int> size;
    qk::Vec2T<int> minSize;
    qk::Vec2T<int> maxSize;
    qk::Vec2T<int> position;
    bool useSize = false;
    bool usePosition = false;
    ZRWidget* parent = nullptr;
    ZRWidget* content = nullptr;
    ZRBaseWindow* ownerWindow = nullptr;
};

// The CSS class of windows opened as overlays.
inline constexpr std::string_view kOverlayWindowClass = "overlay-window";

uint32_t viewportFlagsForKind(WindowKind kind, WindowFlags flags);
bool kindDefaultsToOwnWindow(WindowKind kind);
WindowSettings windowSettingsForKind(WindowKind kind, WindowFlags flags);
// The window's own viewport afterwards, or null.
Viewport* openWindow(ZRBaseWindow* window, const WindowOpenConfig& config);

} // namespace zr
