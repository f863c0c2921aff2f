#pragma once

#include "qk/container/data_tree.h"
#include "zr/model/item_source_tree.h"

#include <functional>

namespace zr {

class ZRNode;
class ZRWidget;

// One row of the structure tree: a widget and the resource node it was
// built from; either may be missing.
struct StructureData {
    ZRWidget* widget = nullptr;
    ZRNode* node = nullptr;
};

class StructureTree : public qk::DataTreeOf<StructureData> {};

// The widgets of an edited resource as a tree (type, id and a visibility
// toggle), rebuilt whole from the node tree or from the live widgets.
class ItemSourceWidgetStructure : public ItemSourceTreeT<StructureTree> {
    ZR_TYPED_OBJECT(ItemSourceWidgetStructure, ItemSourceTreeT<StructureTree>)

public:
    using WidgetLookup = std::function<ZRWidget*(const ZRNode*)>;
    static constexpr ZRID kVisibilityButton = makeZRID("visbutton");

    explicit ItemSourceWidgetStructure(StructureTree& tree);

    // A rebuild: announced as one reset, rows added under their parents.
    void beginRebuild();
    Handle addNode(Handle parent, ZRWidget* widget, ZRNode* node);
    void endRebuild();
    // Rows for the nodes under root that have a widget or a widget below
    // them; property and value nodes get none.
    void buildFromNodes(ZRNode* root, const WidgetLookup& widgetOf);

    const StructureData* dataAt(const ItemIndex& index);
    ItemIndex findIndexFromWidget(const ZRWidget* widget);
    ItemIndex findIndexFromNode(const ZRNode* node);
    // The visibility toggle shows 1 for a row whose widget is hidden.
    static bool isHidden(const StructureData& data);

    int getNumColumns() override { return 3; }
    void getColumnParams(int column, ColumnParameters& params) override;
    ZRValue getValue(const ItemIndex& index, int column) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;

private:
    void addNodesRecursive(ZRNode* node, Handle parent, const WidgetLookup& widgetOf);
    bool nodeHasWidgetDescendant(const ZRNode* node, const WidgetLookup& widgetOf) const;
    template <class Match> ItemIndex findIndex(Match&& match);

    StructureTree& data;
};

} // namespace zr
