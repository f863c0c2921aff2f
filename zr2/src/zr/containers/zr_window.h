#pragma once

#include "zr/containers/window_title_layout.h"
#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_mover.h"
#include "zr/controls/zr_resizer.h"
#include "zr/resource/property/enum_info.h"
#include "zr/runtime/animation_manager.h"

#include <cstdint>

namespace zr {

// The side of the window its title bar runs along.
enum class WindowTitlePosition : int32_t { Top = 0, Left = 1, Right = 2, Bottom = 3 };

template <> struct EnumInfoDef<WindowTitlePosition> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "top"}, {0, 1, "left"}, {0, 2, "right"}, {0, 3, "bottom"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 3;
};

// Border zones a press can grab, for hitTestBorder.
namespace border_zone {
inline constexpr int kNone = 0, kTop = 1, kBottom = 2, kLeft = 3, kRight = 4, kTopLeft = 5, kTopRight = 6,
                     kBottomLeft = 7, kBottomRight = 8;
} // namespace border_zone

// The framed in-app window: a title bar with the title and maximize and
// close buttons on any side, resizing by its border and its corner grip,
// moving by the title bar, maximizing over its root with a placeholder
// keeping its place, and the active look.
class ZRWindow : public ZRBaseWindow {
    ZR_TYPED_OBJECT(ZRWindow, ZRBaseWindow)

public:
    static constexpr ZRID kMaximizeButtonId = makeZRID("ZRWindow.maximize");
    static constexpr ZRID kCloseButtonId = makeZRID("ZRWindow.close");

    ZRWindow();
    ~ZRWindow() override;
    ZRWindow(const ZRWindow&) = delete;
    ZRWindow& operator=(const ZRWindow&) = delete;

    std::string_view cssTypeName() const override { return "ZRWindow"; }

    void setText(const qk::ImmutableString& text) override;
    qk::ImmutableString getText() const override { return titleLabel.getText(); }
    void setTitlePosition(WindowTitlePosition position);
    WindowTitlePosition getTitlePosition() const { return titlePosition; }
    void showTitleBar(bool show, bool animate);
    // Moves the window with the held pointer from where both are now, as a
    // press on the title bar does; for a window that joins a drag under way.
    void startPointerMove();

    // Window layouts ask a subclass for its state; none here.
    virtual TypedObject* asWindowStateSnapshot() { return nullptr; }
    virtual void setMaximized(bool maximized);
    // In pixels, for both the border and the corner grip.
    virtual qk::Vec2T<int> getMouseResizeMin() const;
    virtual void onMouseResizeRect(const qk::RectT<int>& rect) { setRect(rect); }
    virtual int hitTestBorder(qk::Vec2T<int> position, bool touch) const;
    int getTitleHeight() const;
    int getBorderHitPadding(bool touch) const;

    ZRToggleContainer& getTitleContainer() { return titleContainer; }
    ZRMover& getMover() { return mover; }
    ZRLabel& getTitleLabel() { return titleLabel; }
    ZRWidget& getMaximizeButton() { return maximizeButton; }
    ZRWidget& getCloseButton() { return closeButton; }
    ZRResizer* getResizeHandle() { return &resizer; }
    const ZRResizer* getResizeHandle() const { return &resizer; }
    ZRWindow* getPlaceholder() const { return placeholder.get(); }
    int getResizeZone() const { return resizeZone; }
    // What the viewport root reads: a drag anywhere on the window moves it.
    bool getDragAnywhere() const { return hasWindowSetting(window_setting::kDragToMove); }
    void setDragAnywhere(bool on) { setWindowSetting(window_setting::kDragToMove, on); }

    void onResourceLoad(bool) override {}
    void setActiveState(bool on) override;
    void onWindowSettingsChanged(WindowSettings previous) override;
    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onChildAdded(ZRWidget* child, InvokeInfo info) override;
    void onDie() override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    void onInflate(const InflateInfo& info) override;
    MouseCursor onGetMouseCursor() override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    bool startAnimationsDying() override;
    qk::RectT<int> getPaddingRect() const override;
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;
    void deleteAllChildren() override;

protected:
    // Lays the content, title bar and grip out when the layout is stale.
    void validateLayout();

private:
    bool isOwnPart(const ZRWidget* w) const { return w == &titleContainer || w == &resizer; }
    bool titleAlongX() const {
        return titlePosition == WindowTitlePosition::Top || titlePosition == WindowTitlePosition::Bottom;
    }
    int computeTitleExtent();
    qk::RectT<int> contentRectFor(int extent) const;
    void placeTitleBar();
    void applyTitleSide();
    void applyChromeSettings();
    bool handleMouse(const WidgetEvent& event);
    bool handleButtons(const WidgetEvent& event);
    bool handleAnimationStop(const WidgetEvent& event);
    void startMove();
    void moveToMouse();
    void resizeToMouse(const WidgetEvent& event);
    bool capturedInside() const;
    void maximizeInApp();
    void restoreInApp();
    void finishRestore();
    void deletePlaceholder();

    ZRToggleContainer titleContainer;
    ZRMover mover;
    ZRWindowTitleLayout titleLayout;
    ZRLabel titleLabel;
    ZRWidget maximizeButton;
    ZRWidget closeButton;
    ZRResizer resizer;
    WidgetSafePtrT<ZRWindow> placeholder;
    AnimationSafePointer maximizeAnimation;
    AnimationSafePointer restoreAnimation;
    qk::RectT<int> paddingRect;
    // The window's rectangle and the mouse in the parent at a press.
    qk::RectT<int> pressRect;
    qk::Vec2T<int> pressMouse;
    int resizeZone = 0;
    WindowTitlePosition titlePosition = WindowTitlePosition::Top;
    uint16_t titleExtent = 0;
    bool layoutInvalid = true;
    bool contentLaidOut = false;
    bool moving = false;
};

} // namespace zr
