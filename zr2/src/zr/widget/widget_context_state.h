#pragma once

#include "qk/container/function.h"
#include "qk/container/signal.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/widget/widget_enums.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/widget_value.h"

#include <cstdint>
#include <vector>

namespace zr {

class Context;
class ZRWidget;

// What one UI context knows about its widgets: who has the focus, the hover
// and the capture, the chain invalidation bits, the guards of focus changes
// and tree mutations, the live-widget count, the tree-mutation signals and
// the defaults new widgets copy. Reached through the calling thread's
// current context; null when none is current.
struct WidgetContextState {
    // Interaction flag bits.
    // The low byte holds the mouse button that took the capture.
    static constexpr uint32_t kCaptureButtonMask = 0xFF;
    static constexpr uint32_t kFocusVisible = 0x200;
    // Set: captures and touches leave the pressed state alone.
    static constexpr uint32_t kNoPressedState = 0x400;
    static constexpr uint32_t kStatesInvalid = 0x1000;
    static constexpr uint32_t kHoverChainInvalid = 0x2000;
    static constexpr uint32_t kFocusChainInvalid = 0x4000;
    static constexpr uint32_t kCaptureChainInvalid = 0x8000;

    ZRWidget* focused = nullptr;
    ZRWidget* hovered = nullptr;
    ZRWidget* captured = nullptr;
    uint32_t interactionFlags = 0;
    int focusChangeBlockCount = 0;
    int sanctionedMeasureCount = 0;
    bool inLayoutPass = false;
    uint8_t addRemoveGuard = 0;
    int64_t liveWidgets = 0;

    FontSpec defaultFontSpec;
    float uiScale = 1.0f;

    qk::Signal<ZRWidget*> widgetDeleted;
    qk::Signal<ZRWidget*, bool&> widgetDying;
    qk::Signal<ZRWidget*, ZRWidget*, ZRWidget*, InvokeInfo> childAdding;
    qk::Signal<ZRWidget*, ZRWidget*, InvokeInfo> childAdded;
    qk::Signal<ZRWidget*, ZRWidget*, InvokeInfo> childRemoving;
    qk::Signal<ZRWidget*, ZRWidget*, InvokeInfo> childRemoved;

    // Until the focus mover exists: asked to move the focus on from `from`
    // when the focused child is removed. Without it the focus is cleared.
    qk::Function<void(ZRWidget* from, FocusReason reason)> moveFocusSequential;
    // The values widgets connect to by name without a group root.
    ValueGroup globalValues;
    // The members of each chain found by its last update, and the scratch
    // list an update builds the new chain in.
    std::vector<WidgetSafePtrT<ZRWidget>> focusChain, hoverChain, captureChain, chainScratch;

    // Deletes the widgets queued with the context's widget-animation manager.
    void deletePendingWidgets();

    // The state of the current context, created on first use; null without
    // a current context.
    static WidgetContextState* current();
    static WidgetContextState* of(Context* context);
    // Drops the state of a context that is going away.
    static void forget(Context* context);
};

// Blocks focus changes while in scope.
class FocusChangeBlocker {
public:
    FocusChangeBlocker();
    ~FocusChangeBlocker();
    FocusChangeBlocker(const FocusChangeBlocker&) = delete;
    FocusChangeBlocker& operator=(const FocusChangeBlocker&) = delete;

private:
    WidgetContextState* state;
};

// Marks measuring outside the layout pass as intended while in scope.
class SanctionedMeasureScope {
public:
    SanctionedMeasureScope();
    ~SanctionedMeasureScope();
    SanctionedMeasureScope(const SanctionedMeasureScope&) = delete;
    SanctionedMeasureScope& operator=(const SanctionedMeasureScope&) = delete;

private:
    WidgetContextState* state;
};

bool isMeasureSanctioned();

} // namespace zr
