#pragma once

#include "resource_editor/res_edit_window_base.h"
#include "zr/model/property/property_tree_item_source.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/resource/property/property_serializer.h"

namespace zr {

class ZRComboBox;
class ZRTreeView;

// The "Properties" pane: the reflected properties of the primary selected
// widget as a filterable, grouped tree. Every final edit is written into the
// resource text, for all selected widgets that have the property, in one
// undo step; edits still in progress only show on the other widgets.
class WindowProperties : public ResEditWindowBase {
    ZR_TYPED_OBJECT(WindowProperties, ResEditWindowBase)

public:
    explicit WindowProperties(ResourceEditorData& document);
    ~WindowProperties() override;

    bool onEvent(const WidgetEvent& event) override;

    void setTargetWidget(ZRWidget* widget) { source.setPropertyListOfWidget(widget); }

    void onSourceLoaded(ResEditWindowBase* origin) override { showPrimary(origin, false); }
    void onStructureChanged(ResEditWindowBase* origin) override { showPrimary(origin, false); }
    void onSelectedWidgetChanged(ResEditWindowBase* origin) override { showPrimary(origin, true); }
    void onNodeAdded(ResEditWindowBase* origin) override { showPrimary(origin, true); }
    void onValueChanged(ResEditWindowBase* origin) override { showPrimary(origin, true); }

    void onEditorSetPropertyValue(PropertyTreeNode node, bool intermediate);
    void writeUpdatedPropertyValue(const PropertySerializer::ContextChain& chain,
                                   const PropertySerializer::IdNameLookup& idNames = {});
    void writeUpdatedPropertyValue(const PropertyContext& context, const PropertySerializer::IdNameLookup& idNames = {});
    void writeGravityRectFollowUp(const PropertyContext& context);
    // The same property on another widget; false when that widget lacks it
    // or the property cannot be carried over (array elements and the like).
    static bool clonePropertyContextForWidget(const PropertyContext& context, ZRWidget* widget, PropertyContext& out);

    PropertyTreeItemSource& getItemSource() { return source; }
    ProxySourceFilterSort& getProxy() { return proxy; }
    ZRTreeView* getTreeView() const { return tree; }

private:
    void showPrimary(ResEditWindowBase* origin, bool withoutAnimations);
    void registerEditors();
    // The other selected widgets: an edit applies to them too.
    std::vector<ZRWidget*> otherSelected(const ZRWidget* target) const;

    qk::Slot<PropertyTreeNode, bool> valueSetSlot;
    PropertyTreeItemSource source;
    ProxySourceFilterSort proxy;
    ZRTreeView* tree = nullptr;
    ZRComboBox* grouping = nullptr;
    bool updating = false;
};

} // namespace zr
