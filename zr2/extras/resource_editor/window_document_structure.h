#pragma once

#include "resource_editor/res_edit_window_base.h"
#include "zr/model/item_source_node_tree.h"

namespace zr {

class ZRCheckBox;
class ZRListView;

// The "Nodes" pane: every node of the parsed resource, properties and
// values included. It follows the document's selected widget to its node;
// picking a node selects that node's text in the source pane when it is
// open, and never changes the document's selection.
class WindowDocumentStructure : public ResEditWindowBase {
    ZR_TYPED_OBJECT(WindowDocumentStructure, ResEditWindowBase)

public:
    explicit WindowDocumentStructure(ResourceEditorData& document);
    ~WindowDocumentStructure() override;

    void onInit() override;
    bool onEvent(const WidgetEvent& event) override;

    void onSourceLoaded(ResEditWindowBase* origin) override { onStructureChanged(origin); }
    void onStructureChanged(ResEditWindowBase* origin) override;
    void onSelectedWidgetChanged(ResEditWindowBase* origin) override;
    void onNodeAdded(ResEditWindowBase* origin) override { followEdit(origin); }
    void onValueChanged(ResEditWindowBase* origin) override { followEdit(origin); }

    void handleTreeSelectionChanged();
    // The list's index of a node: the root index for the document root.
    ItemIndex indexOfNode(ZRNode* node);

    ZRListView* getListView() const { return list; }
    ItemSourceNodeTree& getItemSource() { return nodes; }

private:
    void followEdit(ResEditWindowBase* origin);
    void pointAtRoot();
    // The source pane of the document's main window, when it is open.
    bool sourcePaneOpen() const;

    ItemSourceNodeTree nodes;
    ZRListView* list = nullptr;
    ZRCheckBox* autoCollapseBox = nullptr;
    bool updating = false;
};

} // namespace zr
