#pragma once

#include "qk/container/signal.h"
#include "zr/containers/popup_alignment.h"
#include "zr/containers/zr_base_window.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/viewport.h"
#include "zr/widget/css_style_root.h"

#include <cstdint>

namespace zr {

class ViewportMgr;
class WidgetEvent;

using PopupWindowOptions = uint32_t;
namespace popup_option {
// Events aimed at the target keep the popup open; input reaching the popup
// is not swallowed.
inline constexpr PopupWindowOptions kKeepOpenForTarget = 1, kForwardInputToTarget = 2;
} // namespace popup_option

// A transient window that belongs to a target widget: placed next to it,
// inside the target's root or in a platform window of its own, and closed
// by a press or the focus going elsewhere or by the target dying. Closing
// gives the focus back to the widget focused before it.
class ZRPopupWindow : public ZRBaseWindow {
    ZR_TYPED_OBJECT(ZRPopupWindow, ZRBaseWindow)

public:
    ZRPopupWindow(ZRWidget* target, PopupWindowOptions options);
    ~ZRPopupWindow() override;
    ZRPopupWindow(const ZRPopupWindow&) = delete;
    ZRPopupWindow& operator=(const ZRPopupWindow&) = delete;

    // Places and inserts the popup; false without an anchor.
    bool show(const PopupAlignment& alignment);
    // Takes a new alignment and target for the next placement.
    void updateRect(const PopupAlignment& alignment, ZRWidget* newTarget, bool unused);
    // Places the popup again after its target or content changed.
    virtual void updateRect(bool animate);
    virtual bool keepPopupOpenForEventTarget(ZRWidget* w);
    virtual bool shouldForwardInputToTarget() { return (options & popup_option::kForwardInputToTarget) != 0; }

    void capturePriorFocus();
    ZRWidget* getRestoreFocusTarget() const;
    // Styles the popup with w's style context when w has one of its own
    // (not the shared default); otherwise drops a context adopted before.
    void adoptStyleRootOf(ZRWidget* w);
    ZRWidget* getTarget() const { return target.get(); }
    const PopupAlignment& getAlignment() const { return alignment; }
    void setDefaultOffset(int32_t designUnits) { defaultOffset = designUnits; }
    void setDefaultBounds(ZRWidget* widget) { defaultBounds = widget; }
    // A layer that takes the popup as its child when it lies flush with the
    // root; its render transform is paused while the popup is placed.
    void setHost(ZRWidget* widget) { host = widget; }
    ZRWidget* getHost() const { return host.get(); }
    // What the popup's own platform window is to the desktop (a menu, a
    // combo box's list); set before it shows.
    void setPlatformWindowType(PlatformWindowType type) { windowType = type; }
    PlatformWindowType getPlatformWindowType() const { return windowType; }
    ZRWidget* parentFor(ZRWidget* root, bool forceRoot) const;

    static bool shouldUsePlatformWindow(PopupWindowMode mode, ViewportMgr& manager, Viewport* targetViewport,
                                        const qk::RectT<int>& rect, bool fitsInHost);
    // Whether the rect, placed on the screen from the target viewport, lies
    // over another open platform window that stays on top or is owned by the
    // target's, which a popup drawn inside the target's window would hide under.
    static bool overlapsRaisedWindow(const ViewportMgr& manager, const Viewport& targetViewport,
                                     const qk::RectT<int>& rect);

    std::string_view cssTypeName() const override { return "ZRPopupWindow"; }
    ZRWidget* getEventDestination() const override;
    bool wantsKeyInput() const override { return true; }
    // An adopted context is never synchronised or published into: only
    // the publication needs keeping from the base.
    void publishCSSRootStyle() override;
    bool onEvent(const WidgetEvent& event) override;
    void onClose() override;
    void onDie() override;
    void onProcess(const ProcessProps& props) override;
    void onUIScaleChanged(float oldScale) override;

protected:
    virtual void onWidgetFocusChanged(ZRWidget* w, bool focused, FocusReason reason);
    virtual void onWidgetInvokeEvent(ZRWidget* w, const WidgetEvent& event, bool& handled);
    virtual void onWidgetDelete(ZRWidget* w);
    virtual void onWidgetDying(ZRWidget* w, bool& veto);
    // focused is null when the application lost the focus.
    virtual void onPlatformFocusChanged(Viewport* focused, Viewport* previous);
    virtual void onPlatformWindowRaised(Viewport* raised);
    // Asked before w becomes the hovered widget; setting take keeps the
    // hover from it. Nothing in the plain popup.
    virtual void onHoverCandidate(ZRWidget* w, bool& take);

private:
    void connectSlots();
    void disconnectSlots();
    // The closing rules stay quiet while it closes or dies.
    bool isQuiet() const { return isClosing() || isDying(); }
    ZRWidget* anchor() const;
    Viewport* targetViewport() const;
    // Moves the popup's own platform window to rect (in the target's root).
    void movePlatformWindow(const qk::RectT<int>& rect);
    void placeInViewport(const qk::RectT<int>& old, const qk::RectT<int>& rect, bool animate);
    qk::Vec2T<int> rootSizeOf(const ZRWidget* w) const;
    // Where the popup may go, in pixels of the target's root: the usable
    // part of the monitor under the anchor, else of the one the target's
    // window is on (offset is the root's place on it), else the root itself.
    struct PlacementArea {
        qk::Vec2T<int> size, offset;
    };
    PlacementArea placementArea(ZRWidget* anchorWidget) const;
    void queueReplace();

    qk::Slot<ZRWidget*, bool, FocusReason> focusSlot;
    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> eventSlot;
    qk::Slot<ZRWidget*> deleteSlot;
    qk::Slot<ZRWidget*, bool&> dyingSlot;
    qk::Slot<Viewport*, Viewport*> platformFocusSlot;
    qk::Slot<Viewport*> raisedSlot;
    qk::Slot<ZRWidget*, bool&> hoverSlot;
    AnimationSafePointer rectAnimation;
    CSSStyleRoot styleRoot;
    PopupWindowOptions options;
    PlatformWindowType windowType = PlatformWindowType::Popup;
    bool settling = false;
    bool scaleChangePending = false;
    bool replaceQueued = false;
    // The target's density when last placed.
    uint16_t targetDpi = 0;
    bool hadTarget = false;
    int32_t defaultOffset = 0;
    WidgetSafePtrT<ZRWidget> defaultBounds;
    WidgetSafePtrT<ZRWidget> host;
    WidgetSafePtrT<ZRWidget> target;
    WidgetSafePtrT<ZRWidget> priorFocus;
    PopupAlignment alignment{Align::Bottom};
};

} // namespace zr
