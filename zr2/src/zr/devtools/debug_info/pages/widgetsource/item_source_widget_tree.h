#pragma once

#include "qk/container/signal.h"
#include "zr/model/item_source_linked_list.h"
#include "zr/widget/widget_listener.h"

#include <vector>

namespace zr {

// The live widgets under a root, one row per widget. Rows are the widgets
// themselves; the tree's add, remove and delete signals become the item
// model's change notifications while a root is set.
//
// Widgets on the exclusion list, and widgets that view a source of this
// kind, are shown closed: a row without children, so the inspector never
// mirrors itself.
//
// UI thread only.
class ItemSourceWidgetTree : public ItemSourceLinkedListT<ZRWidget> {
    ZR_TYPED_OBJECT(ItemSourceWidgetTree, ItemSourceLinkedListT<ZRWidget>)
    using Base = ItemSourceLinkedListT<ZRWidget>;

public:
    ItemSourceWidgetTree();
    ~ItemSourceWidgetTree() override;

    // Null mirrors nothing and stops listening.
    void setRootWidget(ZRWidget* root);
    ZRWidget* getRootWidget() const { return getRoot(); }

    void connectSlots();
    void disconnectSlots();
    bool isConnected() const { return deletedSlot.isConnected(); }

    void excludeWidget(ZRWidget* widget);
    void removeExcludeWidget(ZRWidget* widget);
    void clearExcludeWidgets();
    size_t getExcludeListSize() const { return excluded.size(); }

    // Whether the widget is shown closed.
    bool isExcluded(const ZRWidget* widget) const;
    bool isExcluded(const ItemIndex& index) const;
    // Whether the widget lies inside a closed widget; with strict set a
    // closed widget itself does not count.
    bool isAncestorExcluded(const ZRWidget* widget, bool strict) const;
    bool isAncestorExcluded(const ItemIndex& index, bool strict) const;

    // The widget's row, invalid when it is not shown.
    ItemIndex makeIndex(const ZRWidget* widget);
    // The widget of a row (the root for the root row), null for none.
    ZRWidget* widgetOf(const ItemIndex& index) const;

    void onWidgetDelete(ZRWidget* widget);
    void onWidgetDying(ZRWidget* widget, bool& keepAlive);
    void onWidgetBeforeAdded(ZRWidget* parent, ZRWidget* child, ZRWidget* before, InvokeInfo info);
    void onWidgetAfterAdded(ZRWidget* parent, ZRWidget* child, InvokeInfo info);
    void onWidgetBeforeRemove(ZRWidget* parent, ZRWidget* child, InvokeInfo info);
    void onWidgetAfterRemove(ZRWidget* parent, ZRWidget* child, InvokeInfo info);

    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return 1; }
    void getColumnParams(int column, ColumnParameters& params) override;
    ZRID getImage(const ItemIndex&, int) override { return 0; }
    ZRID getID(const ItemIndex&) override { return 0; }
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
    ItemIndex getIndexFirstChild(const ItemIndex& index) override;
    ItemIndex getIndexLastChild(const ItemIndex& index) override;
    int getNumChildren(const ItemIndex& index) override;
    bool getHasChildren(const ItemIndex& index) override;

private:
    // Whether changes below the parent have rows to announce.
    bool watchesChildrenOf(const ZRWidget* parent) const;
    bool hitsExcludeList(const ZRWidget* widget) const;
    void resetToEmpty();

    qk::Slot<ZRWidget*> deletedSlot;
    qk::Slot<ZRWidget*, bool&> dyingSlot;
    qk::Slot<ZRWidget*, ZRWidget*, ZRWidget*, InvokeInfo> beforeAddedSlot;
    qk::Slot<ZRWidget*, ZRWidget*, InvokeInfo> afterAddedSlot;
    qk::Slot<ZRWidget*, ZRWidget*, InvokeInfo> beforeRemoveSlot;
    qk::Slot<ZRWidget*, ZRWidget*, InvokeInfo> afterRemoveSlot;
    std::vector<ZRWidget*> pendingRemovals;
    std::vector<ZRWidget*> pendingInsertions;
    std::vector<WidgetSafePtrT<ZRWidget>> excluded;
};

// The source a widget shows when it is an item view, else null.
ItemSource* viewedSourceOf(const ZRWidget* widget);

} // namespace zr
