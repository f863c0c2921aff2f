#pragma once

#include <cstdint>

namespace zr {

// The flag word of every window.
using WindowSettings = uint32_t;

namespace window_setting {
inline constexpr WindowSettings kTitleBar = 0x1, kResizable = 0x2, kCloseButton = 0x4, kMaximizeButton = 0x8,
                                kCanActivate = 0x10, kDocked = 0x20, kDockState = 0x40, kMaximized = 0x80,
                                kMovable = 0x100, kDragToMove = 0x200, kStayOnTop = 0x400,
                                kOwnPlatformWindow = 0x800, kViewportFlag = 0x1000, kRaiseWithOwner = 0x2000;

// The names the viewport root and manager read these bits by. Two of them
// give a bit a second meaning there: the viewport root centres a window
// carrying kDockState, and the manager moves owned windows carrying
// kRaiseWithOwner into platform windows of their own.
inline constexpr WindowSettings kNoResizeClamp = kDocked, kCentred = kDockState, kMaximised = kMaximized,
                                kBodyDrags = kDragToMove, kTopMost = kStayOnTop, kFillsViewport = kOwnPlatformWindow,
                                kBorderless = kViewportFlag, kWantsPlatformWindow = kRaiseWithOwner;
} // namespace window_setting

// Which size resizeToFitContent takes.
enum class WindowResizeFit : int { Preferred = 0, Minimum = 1, Current = 2 };

} // namespace zr
