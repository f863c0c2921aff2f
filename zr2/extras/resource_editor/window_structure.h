#pragma once

#include "resource_editor/item_source_widget_structure.h"
#include "resource_editor/res_edit_window_base.h"
#include "zr/tree/tree_drag_and_drop.h"

#include <vector>

namespace zr {

class DragDrop;
class ZRTreeView;

// The "Structure" pane: the edited resource's widgets as a tree that
// mirrors the document's selection both ways, hides widgets on screen, runs
// the edit commands from a context menu and restructures the resource by
// drag and drop (or inserts resource text dragged in from elsewhere).
class WindowStructure : public ResEditWindowBase {
    ZR_TYPED_OBJECT(WindowStructure, ResEditWindowBase)

public:
    // Where a drop on a row puts the dropped nodes.
    struct DropPlace {
        ZRNode* parent = nullptr;
        ZRNode* before = nullptr;
    };

    explicit WindowStructure(ResourceEditorData& document);
    ~WindowStructure() override;

    void onInit() override;
    bool onEvent(const WidgetEvent& event) override;

    void onSourceLoaded(ResEditWindowBase* origin) override { onStructureChanged(origin); }
    void onStructureChanged(ResEditWindowBase* origin) override;
    void onSelectedWidgetChanged(ResEditWindowBase* origin) override;

    void updateWidgetTree(ZRNode* root);
    ItemIndex getIndexForWidget(ZRWidget* widget);
    void showAllWidgets(bool on);
    void autoCollapse(bool on);
    // Document selection to tree; force expands to the primary even while
    // the tree has the keyboard focus.
    void selectedWidgetChanged(ResEditWindowBase* origin, bool force);
    // Tree selection to document.
    void selectFromTree();

    DropPlace dropPlaceFor(const ItemIndex& target, TreeDropPosition position);
    // The nodes a drag from this pane carries.
    std::vector<ZRNode*> draggedNodes();
    // Whether dropping the nodes at place would put one into itself.
    static bool refusesDrop(const std::vector<ZRNode*>& nodes, const DropPlace& place);
    // Runs a drop on a row: the pane's own nodes move (or are copied), text
    // from elsewhere is inserted. True when something was written.
    bool dropAt(const ItemIndex& target, TreeDropPosition position, const qk::ImmutableString* text, bool fromHere,
                bool copy);

    ZRTreeView* getTreeView() const { return tree; }
    ItemSourceWidgetStructure& getItemSource() { return source; }
    bool getAutoCollapse() const { return autoCollapseOn; }

private:
    void addWidgetTreeItemsRecursive(ZRWidget* widget, int depth, ItemSourceWidgetStructure::Handle parent);
    bool handleClick(const WidgetEvent& event);
    bool handleChanged(const WidgetEvent& event);
    void runMenuCommand(ZRID id);
    void showContextMenu(const WidgetEvent& event);
    bool handleDragStart();
    bool handleDrag(const WidgetEvent& event);
    void toggleVisibility(const WidgetEvent& event);
    void expandPathTo(const ItemIndex& index);

    StructureTree structureTree;
    ItemSourceWidgetStructure source{structureTree};
    ZRTreeView* tree = nullptr;
    bool autoCollapseOn = false;
    bool updating = false;
};

} // namespace zr
