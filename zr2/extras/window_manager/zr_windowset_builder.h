#pragma once

#include "window_manager/zr_windowset.h"

#include "qk/math/vec2.h"

namespace zr {

class WindowManager;
class ZRDockContainer;
class ZRDockSubLayout;
class ZRWindow;
class ZRWidget;

// Captures the manager's live windows and dock tree into a window set, with
// the sizes and animation states a later switch continues from.
class WindowSetBuilder {
public:
    static void buildFromCurrrent(const WindowManager& manager, WindowSet& set, bool skipDying);

    WindowSetBuilder(const WindowManager& manager, WindowSet& set, bool skipDying);
    void build();
    void addNodesRecursive(ZRWidget* widget, const WindowSetNode& parentNode) const;
    void setExpansionStateFromWidget(const WindowSetNode& node, ZRWidget* widget, double scale) const;
    ZRID getRegId(const ZRWindow* window, bool instancesOnly) const;
    bool isViewportWindow(ZRWindow* window, qk::Vec2T<int>& position) const;
    bool isWidgetDying(const ZRWidget* widget) const;
    double calculateRectToSizeSpScale(const ZRDockSubLayout*) const { return 1.0; }

private:
    bool isLeaving(const ZRWidget* widget) const;
    ZRID placeholderRegId(const ZRWidget* placeholder) const;
    // A node not yet linked into the tree.
    WindowSetNode newDetachedNode(WindowSetNodeKind kind, ZRWidget* widget) const;
    WindowSetNode appendChildNode(const WindowSetNode& parent, WindowSetNodeKind kind, ZRWidget* widget,
                                  double dragScale) const;

    const WindowManager& manager;
    WindowSet& set;
    ZRDockContainer* dockContainer;
    ZRDockSubLayout* mainLayout;
    double spacing;
    bool skipDying;
};

} // namespace zr
