#pragma once

#include "qk/math/easing.h"
#include "zr/resource/property/enum_info.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/zr_widget.h"

#include <optional>

namespace zr {

class ZRBoxLayout;
class WidgetAnimationCallback;

// Shows or hides its one content child (the first child) as its bool value
// changes: by doing nothing, disabling, fading, or sliding it out like a
// drawer from one side. A drawer running along the axis of a parent box
// layout lets the box animate its size; any other drawer animates its own
// open fraction (the expansion).
class ZRToggleContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRToggleContainer, ZRWidget)

public:
    enum class Toggle : int32_t {
        Nothing = 0,
        Enabled = 1,
        Opacity = 2,
        DrawerLeft = 3,
        DrawerTop = 4,
        DrawerRight = 5,
        DrawerBottom = 6,
    };

    ZRToggleContainer();
    ~ZRToggleContainer() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRToggleContainer"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }
    uint32_t getEditorHintsForChild(ZRWidget*) override { return 1; }

    void setToggle(Toggle toggle);
    Toggle getToggle() const { return toggle; }
    void setInvert(bool on);
    bool getInvert() const { return invert; }
    void setEasing(qk::Easing e) { easing = e; }
    qk::Easing getEasing() const { return easing; }
    void setAnimationDuration(float seconds) { animationDuration = seconds; }
    float getAnimationDuration() const { return animationDuration; }
    void setAlwaysClip(bool on);
    bool getAlwaysClip() const { return alwaysClip; }

    void setValue(int v) override;
    int getValue() const override { return value; }
    // Open when the value, read as a bool, differs from invert.
    bool isOpen() const { return (value != 0) != invert; }
    static bool isDrawer(Toggle t) { return t >= Toggle::DrawerLeft && t <= Toggle::DrawerBottom; }
    static bool isDrawerAlongX(Toggle t) { return t == Toggle::DrawerLeft || t == Toggle::DrawerRight; }

    void toggleValue() { setValue(getValue() == 0 ? 1 : 0); }
    // The drawer's open fraction: 1 for the other kinds; for a drawer the
    // parent box sizes, 0 while gone, else the box's progress while it
    // animates this container (1 when it does not); else the own expansion.
    double getDrawerExpansion() const;
    float getAnimationDurationResolved() const;
    qk::Easing getEasingResolved() const;
    // The content's full size along the drawer axis, with the padding on
    // both sides.
    int getFullDrawerSize() const;
    bool getDrawerMatchesLayout() const { return drawerMatchesLayout; }

    void updateDrawerIsMatchingLayout();
    // Places the content when it was marked for placing and the container
    // has an area.
    void adjustChildRect();
    void assignAnimTargetDrawerSize();
    // Applies open or closed to input, visibility, state, opacity and the
    // drawer's animation.
    void toggleStateChanged();
    void onDrawerAnimationUpdate(WidgetAnimationCallback* animation, double t);
    void onDrawerAnimationStop(AnimationObject* animation, bool aborted);
    // The rectangle the content is painted within, none when unclipped.
    std::optional<qk::RectT<int>> getDrawerClip() const;

    void onProcess(const ProcessProps& props) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onAdded(InvokeInfo info) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    void onInflateChild(ZRWidget* child, const InflateInfo& info) override;
    void onInflate(const InflateInfo& info) override;
    qk::Vec2T<int> getChildTranslation() const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;

private:
    ZRBoxLayout* parentBox() const;
    // The padding on both sides along the drawer axis.
    int paddingAlongAxis() const;
    // The chosen extent along the drawer axis for each placing case.
    int extentNotMatching(const qk::RectT<int>& p);
    int extentMatching(const qk::RectT<int>& p);
    void abortDrawerAnimation();
    void startDrawerAnimation();
    void applyDrawer();
    void setStateApplied();

    float animationDuration = 0;
    double expansion = 1.0;
    double animationFrom = 1.0;
    double animationTo = 0;
    int value = 1;
    int fullDrawerSize = 0;
    qk::Easing easing = qk::Easing::Default;
    Toggle toggle = Toggle::DrawerTop;
    bool invert = false;
    bool drawerMatchesLayout = false;
    bool childRectDirty = false;
    bool alwaysClip = false;
    AnimationSafePointer drawerAnimation;
};

template <> struct EnumInfoDef<ZRToggleContainer::Toggle> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "nothing"},     {0, 1, "enabled"},      {0, 2, "opacity"},
                                              {0, 3, "drawer-left"}, {0, 4, "drawer-top"},   {0, 5, "drawer-right"},
                                              {0, 6, "drawer-bottom"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
