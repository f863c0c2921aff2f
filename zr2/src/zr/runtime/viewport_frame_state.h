#pragma once

#include "qk/math/edge_inset.h"
#include "qk/math/rect.h"

#include <cstdint>

namespace zr {

class Viewport;
class ZRWidget;

// What a UI context's frame reads and writes of one viewport: its root
// widget, size, scales, visibility and paint bookkeeping. The viewport
// manager's records carry one and register it with their context
// (Context::addViewport); the context keeps the main viewport's own record
// until a manager provides one.
struct ViewportFrameState {
    // The manager's record this state belongs to, null for the context's own.
    Viewport* viewport = nullptr;
    ZRWidget* root = nullptr;
    // Position and size of the platform window or view in pixels.
    qk::RectT<int> rect{0, 0, 1200, 680};
    qk::EdgeInset safeArea;
    float deviceScale = 1.0f;
    float userScale = 1.0f;
    bool visible = true;
    bool scheduledForDestroy = false;
    uint64_t lastActivation = 0;

    bool needsPaint = true;
    bool paintedThisFrame = false;
    // Frames painted since the last change.
    uint32_t repaintCounter = 0;
    uint16_t drawListHandle = 0xFFFF;

    bool isPaintable() const { return root != nullptr && visible && rect.w > 0 && rect.h > 0; }
    // The root's rectangle: the viewport less its safe-area insets.
    qk::RectT<int> rootRect() const {
        return {safeArea.left, safeArea.top, rect.w - safeArea.left - safeArea.right,
                rect.h - safeArea.top - safeArea.bottom};
    }
    // Device scale times user scale, snapped to whole dots per inch.
    float effectiveUIScale() const;
    uint16_t effectiveDpi() const;
};

} // namespace zr
