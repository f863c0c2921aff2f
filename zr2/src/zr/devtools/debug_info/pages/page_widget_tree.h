#pragma once

#include "qk/container/signal.h"
#include "zr/containers/zr_base_window.h"
#include "zr/devtools/debug_info/pages/css_computed_panel.h"
#include "zr/devtools/debug_info/pages/css_styles_panel.h"
#include "zr/devtools/debug_info/pages/inspect_overlay.h"
#include "zr/devtools/debug_info/pages/widgetsource/item_source_widget_tree.h"
#include "zr/model/property/property_tree_item_source.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/model/safe_index.h"

#include <cstdint>

namespace zr {

class ZRLabel;
class ZRListView;
class ZRTabContainer;

// The "Widget Tree" tab: the live widgets of a root on the left; on the
// right the selected widget's identity and its properties, which edit the
// widget directly. While armed, the widget under the pointer is highlighted
// and a press picks it; otherwise hovering a row highlights its widget.
// Listens to the context only while shown.
class PageWidgetTree : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageWidgetTree, ZRWindowPanel)

public:
    PageWidgetTree();
    ~PageWidgetTree() override;

    void setInspectLatch(ZRWidget* latch) { inspectLatch = latch; }
    void setArmed(bool on);
    bool isArmed() const { return armed; }
    void selectWidget(ZRWidget* widget);
    ZRWidget* getSelectedWidget();
    void setSourceRootWidget(ZRWidget* root);
    void updatePropertySource();
    void connectSlots();
    void disconnectSlots();
    bool isConnected() const { return frameSlot.isConnected(); }

    ItemSourceWidgetTree& getTreeSource() { return treeSource; }
    PropertyTreeItemSource& getPropertySource() { return propertySource; }
    ProxySourceFilterSort& getPropertyFilter() { return propertyFilter; }
    CSSStylesPanel& getStylesPanel() { return stylesPanel; }
    CSSComputedPanel& getComputedPanel() { return computedPanel; }
    ZRListView* getTreeView() const { return treeView; }
    ZRListView* getPropertyList() const { return propertyList; }
    ZRLabel* getHeader() const { return header; }
    InspectOverlay* getOverlay() const { return overlay.get(); }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onVisibilityChanged() override;
    void onAdded(InvokeInfo info) override;

    void onFrame();
    void onWidgetInvokeEvent(ZRWidget* target, const WidgetEvent& event, bool& handled);

private:
    void onWidgetFocusChanged(ZRWidget*, bool, FocusReason) {}
    ZRWidget* inspectorWindow() const;
    ItemIndex selectedIndex();
    ZRWidget* attachedRoot() const;
    void updateHoveredRow();
    void updateMouseOverWidget();
    void setMouseOverWidget(ZRWidget* widget);
    void markHovered(const ItemIndex& index);
    void updateOverlay();
    void updateScrollToPicked();
    void updateHeader();
    bool swallowPickedEvent(const WidgetEvent& event, bool& handled);

    qk::Slot<ZRWidget*, bool, FocusReason> focusSlot;
    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> eventSlot;
    qk::Slot<> frameSlot;
    ItemSourceWidgetTree treeSource;
    PropertyTreeItemSource propertySource;
    ProxySourceFilterSort propertyFilter;
    // Pages of the right tabs; each unlinks itself when the page goes.
    CSSStylesPanel stylesPanel;
    CSSComputedPanel computedPanel;
    WidgetSafePtrT<InspectOverlay> overlay;
    int64_t paletteVersion = -1;
    WidgetSafePtrT<ZRWidget> hoveredRowWidget;
    WidgetSafePtrT<ZRWidget> mouseOverWidget;
    WidgetSafePtrT<ZRWidget> sourceRoot;
    SafeItemIndex hoverMark;
    ZRListView* treeView = nullptr;
    ZRListView* propertyList = nullptr;
    ZRTabContainer* rightTabs = nullptr;
    ZRLabel* header = nullptr;
    ZRWidget* inspectLatch = nullptr;
    bool armed = false;
    bool swallow = false;
    int32_t scrollCountdown = 0;
};

} // namespace zr
