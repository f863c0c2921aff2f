#pragma once

#include "resource_editor/res_edit_window_base.h"
#include "zr/model/proxy_source_filter_sort.h"

namespace zr {

class ItemSourceRegisteredWidgetList;
class ZRListViewVirtual;

// The "Widgets" pane: a searchable list of the widget classes resources can
// create. Dragging a row drags its class name as text, which the structure
// pane turns into a new widget of that class.
class WindowRegisteredWidgets : public ResEditWindowBase {
    ZR_TYPED_OBJECT(WindowRegisteredWidgets, ResEditWindowBase)

public:
    explicit WindowRegisteredWidgets(ResourceEditorData& document);
    ~WindowRegisteredWidgets() override;

    void onInit() override;
    bool onEvent(const WidgetEvent& event) override;
    void onStructureChanged(ResEditWindowBase*) override {}
    void onSelectedWidgetChanged(ResEditWindowBase*) override {}

    void handleSearchChanged(const qk::ImmutableString& text) { proxy.setFilterStringDeferred(text); }
    // Starts a drag of the focused row's class name.
    void handleListDragStart();

    ZRListViewVirtual* getListView() const { return list; }
    ProxySourceFilterSort& getProxy() { return proxy; }

private:
    ItemSourceRegisteredWidgetList& widgets;
    ProxySourceFilterSort proxy;
    ZRListViewVirtual* list = nullptr;
};

} // namespace zr
