#pragma once

#include "zr/layout/zr_box_layout.h"
#include "zr/resource/property/enum_info.h"

namespace zr {

class ZRDockContainerWindow;
class ZRDockWindow;
class AnimationObject;

// A box of docked panes (windows, tab groups or further such boxes). Panes
// enter through addContentChildRelative; when panes leave, the box may take
// itself out once empty, or give its place to the one pane left.
class ZRDockSubLayout : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRDockSubLayout, ZRBoxLayout)

public:
    enum class AutoDelete : int32_t { Never = 0, Zero = 1, One = 2 };

    ZRDockSubLayout();
    static ZRDockSubLayout* createAutoDeleteLayout(AutoDelete mode);

    std::string_view cssTypeName() const override { return "ZRDockSubLayout"; }
    AutoDelete getAutoDelete() const { return autoDelete; }
    void setAutoDelete(AutoDelete mode) { autoDelete = mode; }

    void addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                 InvokeInfo info = InvokeInfo::Normal) override;
    void onChildRemoved(ZRWidget* child, InvokeInfo info) override;
    void doAutoDelete();
    // Opacity fades of the layout, and of its chain of layouts upwards. A
    // layout faded out to nothing drops its panes.
    void fadeInOut(bool fadeIn);
    void fadeInAncestors();
    void onFadeAnimationStop(AnimationObject* animation, bool aborted);
    bool onEvent(const WidgetEvent& event) override;
    bool startAnimationsDying() override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    static ZRDockSubLayout* getFromWindow(const ZRDockWindow* window);
    static ZRDockSubLayout* getFirstDockLayoutAncestor(ZRWidget* widget);
    static ZRDockSubLayout* getLastDockLayoutAncestor(ZRWidget* widget);

private:
    void collapseIntoParent(ZRDockSubLayout* parent);
    // An automatically made container window brings its panes here and goes.
    void dissolve(ZRDockContainerWindow* window, WidgetZRel rel, ZRWidget* reference, InvokeInfo info);
    void removeSelf();
    AutoDelete autoDelete = AutoDelete::Never;
};

template <> struct EnumInfoDef<ZRDockSubLayout::AutoDelete> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "never"}, {0, 1, "zero"}, {0, 2, "one"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
