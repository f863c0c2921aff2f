#pragma once

#include "zr/model/item_source.h"

#include <span>

namespace zr {

class ItemSourceViewer;

// Lets a view take over the widgets of a source's rows without subclassing
// the source. Installed through ItemSourceViewer::setSource.
class ItemWidgetBuilder {
public:
    virtual ~ItemWidgetBuilder() = default;
    virtual ZRWidget* createItemWidget(ItemSource* source, const ItemIndex& index, int column, ZRWidget* reuse,
                                       ItemSourceViewer* viewer, int& columnSpan) = 0;
    virtual void updateItemRowWidget(ItemSource* source, uint32_t update, const ItemIndex& index, ZRWidget* row,
                                     ItemSourceViewer* viewer) = 0;
    // Null lets the source choose.
    virtual ZRWidget* createEditorWidget(ItemSource* source, const ItemIndex& index, int column,
                                         ItemSourceViewer* viewer) = 0;
    virtual bool commitEditorValue(ItemSource* source, const ItemIndex& index, int column, ZRWidget* editor) = 0;
    virtual bool hasRowCompanions() = 0;
    virtual uint32_t getRowCompanions(ItemSource* source, const ItemIndex& index, ItemSourceViewer* viewer) = 0;
    virtual ZRWidget* createRowCompanionWidget(ItemSource* source, const ItemIndex& index, uint32_t which,
                                               ZRWidget* reuse, ItemSourceViewer* viewer) = 0;
};

// Anything that watches a source: views, selection sources, tree states,
// proxies. Attached to at most one source; the source calls the pure hooks
// around each change (before-calls oldest viewer first, after-calls newest
// first). A hook may detach or destroy any viewer, itself included.
class ItemSourceViewer {
public:
    ItemSourceViewer() { link.owner = this; }
    ItemSourceViewer(const ItemSourceViewer&) = delete;
    ItemSourceViewer& operator=(const ItemSourceViewer&) = delete;
    // Leaves the source's list quietly.
    virtual ~ItemSourceViewer();

    virtual ZRWidget* getViewerWidget() { return nullptr; }
    virtual void onBeforeSourceDelete() = 0;
    virtual void onBeforeSourceChange() = 0;
    virtual void onAfterSourceChanged() = 0;
    virtual void onBeforeSourceReset() = 0;
    virtual void onAfterSourceReset() = 0;
    virtual void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) = 0;
    virtual void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) = 0;
    virtual void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) = 0;
    virtual void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) = 0;
    virtual void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) = 0;
    virtual void onBeforeItemsSort(std::span<const SafeItemIndex> parents) = 0;
    virtual void onAfterItemsSorted(std::span<const SafeItemIndex> parents) = 0;

    void doBeforeSourceDelete();
    void doBeforeSourceChange() { onBeforeSourceChange(); }
    void doAfterSourceChanged() { onAfterSourceChanged(); }
    void doBeforeSourceReset() { onBeforeSourceReset(); }
    void doAfterSourceReset() { onAfterSourceReset(); }
    void doAfterItemDataChanged(const ItemIndex& p, const RowDataChange& c) { onAfterItemDataChanged(p, c); }
    void doBeforeItemsInsert(const ItemIndex& p, const RowInsertion& i) { onBeforeItemsInsert(p, i); }
    void doAfterItemsInserted(const ItemIndex& p, const RowInsertion& i) { onAfterItemsInserted(p, i); }
    void doBeforeItemsRemove(const ItemIndex& p, const RowRemoval& r) { onBeforeItemsRemove(p, r); }
    void doAfterItemsRemoved(const ItemIndex& p, const RowRemoval& r) { onAfterItemsRemoved(p, r); }
    void doBeforeItemsSort(std::span<const SafeItemIndex> parents) { onBeforeItemsSort(parents); }
    void doAfterItemsSorted(std::span<const SafeItemIndex> parents) { onAfterItemsSorted(parents); }

    void setSource(ItemSource* newSource, ItemWidgetBuilder* newBuilder = nullptr) {
        setSource(newSource, newBuilder, true);
    }
    void setSource(ItemSource& newSource, ItemWidgetBuilder* newBuilder = nullptr) {
        setSource(&newSource, newBuilder, true);
    }
    void setSource(ItemSource* newSource, ItemWidgetBuilder* newBuilder, bool notify);
    ItemSource* getSource() const { return source; }
    ItemWidgetBuilder* getBuilder() const { return builder; }

    // Widget requests go to the builder first, then to the source.
    ZRWidget* buildItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, int& columnSpan);
    void updateItemRowWidget(uint32_t update, const ItemIndex& index, ZRWidget* row);
    uint32_t getRowCompanions(const ItemIndex& index);
    ZRWidget* buildRowCompanionWidget(const ItemIndex& index, uint32_t which, ZRWidget* reuse);
    bool hasRowCompanions();
    ZRWidget* buildEditorWidget(const ItemIndex& index, int column);
    bool commitEditorValue(const ItemIndex& index, int column, ZRWidget* editor);

    // The viewer's node in its source's list.
    struct Link : qk::Link {
        ItemSourceViewer* owner = nullptr;
    };
    static ItemSourceViewer* fromLink(qk::Link* l) { return static_cast<Link*>(l)->owner; }

private:
    friend class ItemSource;
    // Leaves the source as the source's deletion does, with both callbacks.
    void detachForSourceDelete();

    Link link;
    ItemSource* source = nullptr;
    ItemWidgetBuilder* builder = nullptr;
};

} // namespace zr
