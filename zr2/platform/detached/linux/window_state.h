#pragma once

#include <cstdint>

namespace detached {

// Index of one of the native layer's window slots.
using WindowHandle = uint16_t;
inline constexpr WindowHandle kNoWindow = 0xFFFF;
inline constexpr int kMaxWindows = 32;

enum class MouseButton : int32_t { None = 0, Left = 1, Middle = 2, Right = 3, Count = 4 };

enum class WindowMode : int32_t { Normal = 0, Minimised = 1, Maximised = 2, FullScreen = 3 };

enum class BorderStyle : int32_t { None = 0, Thin = 1, Resizable = 2, Standard = 3 };

// What the app thread knows of one window. Sizes are in points, framebuffer
// sizes and mouse positions in pixels; x and y measure the top left corner
// from the top left of the screen.
struct WindowState {
    WindowHandle handle = kNoWindow;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t framebufferWidth = 0;
    uint32_t framebufferHeight = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t dpi = 96;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    float wheelX = 0;
    float wheelY = 0;
    uint8_t buttons[static_cast<int>(MouseButton::Count)] = {};
    WindowMode mode = WindowMode::Normal;
    uint8_t stateValid = 0;
    // The last of the app thread's size requests the window has answered
    // (see setWindowSize): its size is no older than that request.
    uint32_t answeredSizeRequest = 0;
    // The X window id the renderer draws into, as a pointer-sized value.
    void* nativeWindowHandle = nullptr;
    void* userPointer = nullptr;
};

} // namespace detached
