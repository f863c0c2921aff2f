#pragma once

#include "qk/container/signal.h"
#include "zr/model/item_source_tree.h"
#include "zr/model/property/grouped_property_list.h"
#include "zr/model/property/property_editor_db.h"
#include "zr/model/property/property_tree.h"
#include "zr/resource/property/enum_info.h"
#include "zr/resource/property/property_metadata.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zr {

class PropertyList;
class PropertyTreeItemSource;

// The reflected properties of one target object as rows of a tree (name,
// value, kind and declaring class columns), flat, grouped by category or by
// class. Value cells get editor widgets from the source's editor database;
// editors write through the source and report each write, which re-notifies
// the rows above and emits valueSet. Pointed at another target, the source
// keeps the rows the old and new property lists share.
//
// UI thread only.
class PropertyTreeItemSource : public ItemSourceTreeT<PropertyTree> {
    ZR_TYPED_OBJECT(PropertyTreeItemSource, ItemSourceTreeT<PropertyTree>)

public:
    enum class ColumnKind : int32_t { Name = 0, Value = 1, Kind = 2, TargetClass = 3 };
    enum class GroupBy : int32_t { Flat = 0, Category = 1, ClassHierarchy = 2 };
    using TargetResolver = void* (*)(const PropertyBase* property, void* userData);
    using Handle = uint16_t;
    static constexpr Handle kNone = 0xFFFF;
    static constexpr int kDefaultRowHeight = 29;

    PropertyTreeItemSource();
    ~PropertyTreeItemSource() override;

    void setColumns(std::span<const ColumnKind> kinds);

    void setPropertyListOfWidget(ZRWidget* widget) { setPropertyListOfWidget(widget, groupBy); }
    void setPropertyListOfWidget(ZRWidget* widget, GroupBy mode);
    void setPropertyList(const PropertyList* own, const PropertyList* lent, const PropertyContext& context,
                         GroupBy mode);
    void setPropertyList(const PropertyList* own, const PropertyContext& context, GroupBy mode) {
        setPropertyList(own, nullptr, context, mode);
    }
    void setPropertyList(const PropertyList* own, const PropertyContext& context) {
        setPropertyList(own, nullptr, context, groupBy);
    }
    void setGroupBy(GroupBy mode);
    GroupBy getGroupBy() const { return groupBy; }
    // The same lists for another target.
    void setContext(const PropertyContext& context);
    void setTargetResolver(TargetResolver resolver, void* userData);
    void clear();
    // Forgets everything when widget is the target or the lending parent.
    void widgetDeleting(ZRWidget* widget);
    void startListeners();
    void stopListeners();

    // ---- Values, metadata and editors -------------------------------------
    bool treeWalkAccess(const PropertyTreeNode& node, PropertyBase::TreeWalkOp op, void* data);
    ZRValue getVariantForNode(const PropertyTreeNode& node, bool effective);
    bool setVariantForNode(const PropertyTreeNode& node, const ZRValue& value);
    bool isDeepNestedNode(const PropertyTreeNode& node) const;
    PropertyMetadata getMetadataForNode(const PropertyTreeNode& node) const;
    int32_t lookupMetadataHandle(const PropertyBase* property) const;
    virtual const PropertyEditorDb::Entry* editorEntryFor(const PropertyTreeNode& node);
    PropertyEditorBase* createEditor(const ItemIndex& index);
    PropertyEditorBase* createEditor(const PropertyTreeNode& node, const ItemIndex& index,
                                     const PropertyEditorDb::Entry* entry);
    // Every editor calls this after it wrote a value.
    void editorHasSetPropertyValue(const PropertyTreeNode& node, bool intermediate);
    // Contexts from a row up through the properties that enclose it.
    template <class Out> void buildContextChain(const PropertyTreeNode& node, Out& out);

    PropertyTreeNode nodeOf(Handle h) { return PropertyTreeNode(&tree, h); }
    PropertyTreeNode nodeOf(const ItemIndex& index) { return nodeOf(nodeFromIndex(index)); }
    PropertyTree& getPropertyTree() { return tree; }
    PropertyEditorDb& getEditorDb() { return editorDb; }
    const PropertyContext& getRootContext() const { return rootContext; }
    const PropertyList* getOwnList() const { return ownList; }
    const PropertyList* getLentList() const { return lentList; }
    Handle getParentGroupRow() const { return parentGroupRow; }
    int getRowHeight() const { return rowHeight; }

    // Emitted after an editor wrote a value: the row and whether more
    // changes of the same gesture follow.
    qk::Signal<PropertyTreeNode, bool> valueSet;

    // ---- Item source --------------------------------------------------------
    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return int(columns.size()); }
    void getColumnParams(int column, ColumnParameters& params) override;
    uint32_t getFlags(const ItemIndex& index) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
    void onUpdateItemRowWidget(uint32_t update, const ItemIndex& index, ZRWidget* rowWidget,
                               ItemSourceViewer* viewer) override;

    // ---- Hooks for derived sources -----------------------------------------
    virtual bool vendGroup(int group) {
        (void)group;
        return true;
    }
    virtual int vendGroupAt(int position) { return position; }
    // True sends every list change through a full reset.
    virtual bool vendFiltered() { return false; }

    // ---- Partial updates ---------------------------------------------------
    void setListPartialFlat(const PropertyList* own, const PropertyList* lent, const PropertyContext& context, int n);
    void setListPartial(const PropertyList* own, const PropertyList* lent, const PropertyContext& context, int n);
    void updateNodesContextRecursive(Handle row);

private:
    class WidgetDeleteListener : public WidgetListener {
    public:
        explicit WidgetDeleteListener(PropertyTreeItemSource& source) : source(source) {}
        void onWidgetDelete(ZRWidget* widget) override { source.widgetDeleting(widget); }
        bool onWidgetDying(ZRWidget* widget) override {
            source.widgetDeleting(widget);
            return false;
        }

    private:
        PropertyTreeItemSource& source;
    };

    void registerEditors();
    void clearData();
    void clearRows();
    void fullReset(const PropertyList* own, const PropertyList* lent, const PropertyContext& context, GroupBy mode);
    void rebuildTree();
    int sharedLeadingRun(const PropertyList* own) const;

    // Row building; `notify` announces the children added under an
    // existing row.
    Handle newRow(const PropertyContext& context, Handle parent, Handle before);
    void addTopLevelProperty(PropertyContext& scratch, void*& scratchTarget, const PropertyBase* property,
                             Handle parent, Handle before, std::vector<uint16_t>& handles, int listIndex);
    Handle addPropertyRecursive(PropertyContext& scratch, const PropertyBase* property, Handle parent,
                                const PropertyContext& parentContext, Handle before);
    void addChildRows(Handle row, bool notify);
    void addArrayItemNodes(Handle row, bool notify);
    void addFlagsItemNodes(Handle row, bool notify);
    void addSubPropertyNodes(Handle row, const PropertyContext& context, bool notify);
    void addGroupNodes(Handle root, int group, Handle before);
    void addExtGroupNodes(Handle root);
    void addExtPropsFlat(Handle before);
    void addOwnPropsFlat(int from);
    void removeChildRows(Handle row);
    void removeRows(Handle parent, std::span<const Handle> rows);

    // Partial update steps.
    void updateExtPropsFlat(const PropertyList* lent, const PropertyContext& context);
    void updateExtPropNodes(const PropertyList* lent, const PropertyContext& context);
    void removeAbove(int n);
    void partialRemove(Handle groupRow, int n);
    void partialInsert(Handle groupRow, int group, int n);
    void storeLists(const PropertyList* own, const PropertyList* lent, const PropertyContext& context);
    void refreshAllContexts();
    void regroup();

    const PropertyBase* ownProperty(int i) const;
    const PropertyBase* lentProperty(int i) const;
    uint32_t computeFlags(Handle h);
    ZRValue valueCell(Handle h);
    const VirtualEnumInfoI* enumInfoOf(const PropertyBase* property) const;
    void notifyChildrenChanged(Handle parent);

    std::vector<ColumnKind> columns{ColumnKind::Name, ColumnKind::Value};
    PropertyEditorDb editorDb;
    int rowHeight = kDefaultRowHeight;
    PropertyContext rootContext;
    TargetResolver targetResolver = nullptr;
    void* targetResolverData = nullptr;
    WidgetDeleteListener targetListener{*this};
    WidgetDeleteListener parentListener{*this};
    const PropertyList* ownList = nullptr;
    const PropertyList* lentList = nullptr;
    GroupBy groupBy = GroupBy::Flat;
    GroupedPropertyList groups;
    std::vector<uint16_t> ownHandles;
    std::vector<uint16_t> lentHandles;
    PropertyTree tree;
    Handle parentGroupRow = kNone;
};

template <class Out> void PropertyTreeItemSource::buildContextChain(const PropertyTreeNode& node, Out& out) {
    out.clear();
    bool skipFlags = false;
    bool first = true;
    for (Handle h = node.getHandle(); h != kNone && h != tree.getRoot(); h = tree.parentOf(h)) {
        const PropertyTreeData& data = tree.getData(h);
        const PropertyBase* property = data.context.property;
        if (property == nullptr) continue;
        // A flag row stands for its flags property: the row above is the same.
        if (skipFlags && property->kind == PropertyKind::Flags) {
            skipFlags = false;
            continue;
        }
        skipFlags = data.isFlagItem;
        // An array's own row adds nothing once one of its items is taken.
        if (first || !property->isArray || data.isArrayItem) out.push_back(data.context);
        first = false;
    }
}

} // namespace zr
