#pragma once

#include "qk/math/color.h"
#include "qk/math/vec2.h"
#include "qk/math/rect.h"
#include "zr/file/zr_id.h"

#include <cstdint>

namespace zr {

class Context;
class ZRBaseWindow;
class ZRWidget;
class ZRBaseActivatingWidget;

using ViewportHandle = uint16_t;
inline constexpr ViewportHandle kNoViewport = 0xFFFF;

// What the native layer is asked for when it makes the viewport's window.
namespace viewport_flag {
inline constexpr uint32_t kNoDecoration = 1, kNoActivate = 2, kClickThrough = 4, kTopMost = 16, kPopup = 32,
                          kTransparent = 64;
// Made under a held pointer that the program goes on tracking and moves the
// window with itself: no window-manager move starts, so the press's window
// keeps the pointer until the release. Not a native flag.
inline constexpr uint32_t kKeepsPointer = 0x1000;
} // namespace viewport_flag

inline constexpr int kViewportUnset = -5555;

// What a platform window shows itself as.
enum class PlatformWindowMode : int { Normal = 0, Minimised = 1, Maximised = 2, FullScreen = 3 };

// What a platform window is to the desktop, which frames, places and
// focuses each kind its own way: a transient popup gets neither a frame nor
// the focus, a dialog stays with its owner.
enum class PlatformWindowType : uint8_t { Normal = 0, Dialog, Tooltip, PopupMenu, DropdownMenu, Combo, Popup };

// One surface a context draws into: its main window or a secondary platform
// window. Records live in the viewport manager's fixed table.
struct Viewport {
    ZRID id = 0;
    Context* context = nullptr;
    ViewportHandle handle = kNoViewport;
    uint16_t drawList = 0xFFFF;
    uint32_t flags = 0;
    PlatformWindowType windowType = PlatformWindowType::Normal;
    qk::Vec2T<int> pos{kViewportUnset, kViewportUnset};
    qk::Vec2T<int> size{kViewportUnset, kViewportUnset};
    qk::Vec2T<int> framebufferSize{kViewportUnset, kViewportUnset};
    float dpiScale = 1.0f;
    float userScale = 1.0f;
    uint64_t lastPaintFrame = 0;
    uint32_t repaintCounter = 0;
    // Paints of this viewport so far: a renderer that keeps the last frame
    // it drew can tell whether it saw every paint in between.
    uint32_t paintSerial = 0;
    int32_t activationSerial = -1;
    ZRWidget* root = nullptr;
    qk::Color clearColor{0xFF000000u};
    void* platformWindow = nullptr;
    uintptr_t platformHandle = 0;
    void* rendererLayer = nullptr;
    void* rendererData = nullptr;
    int16_t insets[4] = {0, 0, 0, 0};
    uint32_t borderStyle = 0;
    uint8_t titleBar = 0;
    bool hasPlatformWindow = false;
    bool needsPaint = false;
    bool paintedThisFrame = false;
    bool isMain = false;
    bool moving = false;
    bool resizing = false;
    // The program moves this window itself under a held press; see
    // PlatformHost::invokePlatformWindowMoved.
    bool placedByProgram = false;
    bool closing = false;
    bool destroyScheduled = false;
    bool visible = true;
    bool wantVisibilityPolling = false;

    bool staysOnTop() const { return (flags & viewport_flag::kTopMost) != 0; }
    // Framebuffer pixels per window point (1 unless the two sizes differ).
    double pixelRatio() const;
    qk::Vec2T<int> pointsToPixels(qk::Vec2T<int> p) const;
    qk::Vec2T<int> pixelsToPoints(qk::Vec2T<int> p) const;

    // Has a root, is shown and has an area.
    bool isPaintable() const {
        return root != nullptr && visible && framebufferSize.x > 0 && framebufferSize.y > 0;
    }
    // The root's rectangle: the drawable less its safe-area insets.
    qk::RectT<int> rootRect() const {
        return {insets[0], insets[1], framebufferSize.x - insets[0] - insets[2],
                framebufferSize.y - insets[1] - insets[3]};
    }
    // The window that fills the viewport's root, null when none.
    ZRBaseWindow* getOwningWindowWidget() const;
    void updateOwnerWindowSettings() const;
    // Device scale times user scale, snapped to whole dots per inch.
    uint16_t effectiveDpi() const;
    float effectiveUIScale() const;
};

} // namespace zr
