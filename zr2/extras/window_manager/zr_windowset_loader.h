/*
 * Declares the class that carries a window set over into dock layouts, tab containers and floating
 * windows. Methods that take a WindowSet start from the whole set, while createAndAddRecursive and
 * showOrDieRecursive take a node with its parent widget, so that both trees are descended
 * together. The manager reference and the three lists of spare widgets are the state its methods
 * share.
 */
#pragma once

#include "window_manager/zr_windowset.h"

#include "qk/math/easing.h"
#include "qk/math/rect.h"
#include "zr/containers/dock/zr_dock_sub_layout.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/controls/zr_button.h"
#include "zr/widget/widget_listener.h"

#include <vector>

namespace zr {

class WindowManager;
class ZRWidget;

// Turns a matched window set into live widgets: takes the captured widgets
// out, rebuilds the dock tree (reusing spare layouts, tab groups and tab
// buttons), opens missing windows, and animates what came and went.
class WindowSetLoader {
public:
    // Stores a reference and takes no ownership, so the manager must outlive the loader.
    explicit WindowSetLoader(WindowManager& manager) : manager(manager) {}
    ~WindowSetLoader();
    WindowSetLoader(const WindowSetLoader&) = delete;
    WindowSetLoader& operator=(const WindowSetLoader&) = delete;

    void removeWidgetsFromParents(WindowSet& set);
    void applyWindowSet(WindowSet& set);

    void clearDockContainer();
    void createAndAdd(WindowSet& set);
    void createAndAddRecursive(ZRWidget* parent, const WindowSetNode& node);
    void showOrDie(WindowSet& set);
    void showOrDieRecursive(ZRWidget* parent, const WindowSetNode& node, bool instant, bool gone);
    void removeChildrenRecursive(const WindowSetNode& node);

    ZRDockSubLayout* newDockLayout();
    ZRDockTabContainer* newTabContainer();
    ZRButton* newTabButton(ZRDockTabContainer* tabContainer, ZRWidget* window);

    static bool isViewportWindow(const ZRWidget* widget);
    qk::RectT<int> getInnerRootRect() const;
    qk::RectT<int> getInnerDockContainerRect() const;
    qk::RectT<int> getFloatingWindowTargetRect(const WindowSetNode& node, const ZRWidget* window) const;

    void animateShow(ZRWidget* widget, bool animate, const WindowSetNode& node);
    void animateRemove(ZRWidget* widget, const WindowSetNode& node, bool gone);
    void animateRect(ZRWidget* widget, const qk::RectT<int>& rect);
    void fadeInFloating(ZRWidget* widget, const WindowSetNode& node);
    void fadeOutDyingFloating(ZRWidget* widget, const WindowSetNode& node);

private:
    ZRWidget* placeFloating(const WindowSetNode& node);
    void buildTabs(ZRDockTabContainer* tabs, const WindowSetNode& node);
    // The list comes in by non-const reference, so a call can shorten it. T is deduced from the
    // list, which fixes the type of the returned pointer.
    template <class T> static T* takeSpare(std::vector<WidgetSafePtrT<T>>& spares);

    WindowManager& manager;
    // One list per widget type lets takeSpare hand back the exact type without a cast.
    std::vector<WidgetSafePtrT<ZRDockSubLayout>> spareLayouts;
    std::vector<WidgetSafePtrT<ZRDockTabContainer>> spareTabContainers;
    std::vector<WidgetSafePtrT<ZRButton>> spareTabButtons;
};

} // namespace zr
