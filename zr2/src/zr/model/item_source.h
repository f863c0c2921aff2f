#pragma once

#include "qk/container/link_list.h"
#include "qk/container/small_vector.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/model/row_changes.h"
#include "zr/model/safe_index.h"
#include "zr/object/typed_object.h"
#include "zr/input/input_types.h"
#include "zr/object/zr_value.h"
#include "zr/widget/item_index.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace zr {

class ZRWidget;
class ItemSourceViewer;


// Row flags a source reports through getFlags.
enum ItemFlags : uint32_t {
    NotSelectable = 0x001,
    Separator = 0x002,
    Checked = 0x004,
    Checkable = 0x008,
    Radio = 0x010,
    Disabled = 0x020,
    Hidden = 0x040,
    NoDirectSelect = 0x080,
    ChildrenUnknown = 0x100,
    ExpandedByDefault = 0x200,
    GroupHeader = 0x400,
    MayHaveChildren = 0x800,
};

// Rows with any of these bits are skipped by navigation, hover and clicks.
inline constexpr uint32_t kItemNotInteractableMask = 0x063;
// Rows with any of these bits may have children not listed yet.
inline constexpr uint32_t kItemMaybeChildrenMask = 0x900;

// What a column looks like in a header.
struct ColumnParameters {
    enum Flags : uint32_t { Expand = 1, Hidden = 2, NoTextSelect = 4, ReadOnly = 8 };

    qk::ImmutableString name;
    uint32_t flags = 0;

    void setExpand(bool on) { setBit(Expand, on); }
    bool getExpand() const { return (flags & Expand) != 0; }
    void setHidden(bool on) { setBit(Hidden, on); }
    bool getHidden() const { return (flags & Hidden) != 0; }
    void setNoTextSelect(bool on) { setBit(NoTextSelect, on); }
    bool getNoTextSelect() const { return (flags & NoTextSelect) != 0; }
    void setReadOnly(bool on) { setBit(ReadOnly, on); }
    bool getReadOnly() const { return (flags & ReadOnly) != 0; }

private:
    void setBit(uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }
};

// A separator spanning a row: `reuse` when it is one, else a new one.
ZRWidget* createRowSeparator(ZRWidget* reuse);

// The rows under every list, tree, combo box and menu: a tree addressed by
// ItemIndex. Concrete sources answer the navigation and cell questions and
// bracket every structural change with the invoke* calls, which tell the
// source's safe indexes and its viewers.
class ItemSource : public TypedObject {
    ZR_TYPED_OBJECT(ItemSource, TypedObject)

public:
    enum RowUpdate : uint32_t { Full = 1, IndexChanged = 2, DataChanged = 4, FlagsChanged = 8 };
    enum RowCompanions : uint32_t { Above = 1, Below = 2 };
    enum class SortOrder : uint8_t { None = 0, Ascending = 1, Descending = 2 };
    enum Capabilities : uint32_t { Editing = 1, RowCompanionWidgets = 2 };

    struct Operation {
        enum class Type : uint8_t { Reset = 1, Insert = 3, Remove = 4, Sort = 5 };
        ItemIndex parent;
        qk::SmallVector<SafeItemIndex, 2> sortedParents;
        RowRemoval removal;
        RowInsertion insertion;
        Type type = Type::Reset;
        int32_t expectedChildCount = 0;
    };

    ItemSource();
    ItemSource(const ItemSource&) = delete;
    ItemSource& operator=(const ItemSource&) = delete;
    ~ItemSource() override;

    // ---- Cells and rows (overridden by concrete sources) ----------------------
    virtual ZRValue getValue(const ItemIndex& index, int column) = 0;
    virtual int getNumColumns() { return 1; }
    virtual void getColumnParams(int column, ColumnParameters& params);
    virtual uint32_t getFlags(const ItemIndex&) { return 0; }
    virtual ItemSource* getSubSource(const ItemIndex&) { return nullptr; }
    virtual ZRID getImage(const ItemIndex&, int) { return 0; }
    virtual ZRID getID(const ItemIndex&) { return 0; }
    virtual ZRValue getTag(const ItemIndex&) { return {}; }
    virtual ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                                       int& columnSpan);
    virtual ItemIndex getInputIndex(const ItemIndex& index) { return index; }
    virtual bool setItemFlag(const ItemIndex&, uint32_t, bool) { return false; }
    virtual void onBeforeAddItemChildWidgets(const ItemIndex&) {}
    virtual void onUpdateItemRowWidget(uint32_t, const ItemIndex&, ZRWidget*, ItemSourceViewer*) {}
    virtual uint32_t getRowCompanions(const ItemIndex&) { return 0; }
    virtual ZRWidget* createRowCompanionWidget(const ItemIndex&, uint32_t, ZRWidget*, ItemSourceViewer*) {
        return nullptr;
    }
    virtual bool onItemClick(const ItemIndex&, ZRWidget*, ItemSourceViewer*, ModifierKeys) { return false; }
    virtual uint32_t getCapabilities() { return 0; }
    virtual ZRWidget* createEditorWidget(const ItemIndex& index, int column, ItemSourceViewer* viewer);
    virtual bool commitEditorValue(const ItemIndex& index, int column, ZRWidget* editor);
    virtual bool setValue(const ItemIndex&, int, const ZRValue&) { return false; }
    virtual bool canSort() { return false; }
    virtual bool sort(SortOrder, int) { return false; }
    virtual ItemIndex getIndexChild(int, const ItemIndex&) { return ItemIndex::kInvalidIndex; }
    virtual ItemIndex getIndexNext(const ItemIndex&) { return ItemIndex::kInvalidIndex; }
    virtual ItemIndex getIndexPrev(const ItemIndex&) { return ItemIndex::kInvalidIndex; }
    virtual ItemIndex getIndexParent(const ItemIndex&) { return ItemIndex::kInvalidIndex; }
    virtual ItemIndex getIndexFirstChild(const ItemIndex&) { return ItemIndex::kInvalidIndex; }
    virtual ItemIndex getIndexLastChild(const ItemIndex&) { return ItemIndex::kInvalidIndex; }
    virtual int getNumChildren(const ItemIndex&) { return 0; }
    virtual bool getHasChildren(const ItemIndex&) { return false; }

    // ---- Questions built on the above ------------------------------------------
    ItemIndex getRootIndex() { return ItemIndex::makeRoot(this); }
    qk::ImmutableString getString(const ItemIndex& index, int column);
    qk::ImmutableString getString(int row) { return getStringRowCol(row, 0); }
    qk::ImmutableString getStringRowCol(int row, int column);
    ItemIndex findFirstMatch(std::string_view text);
    ItemIndex findIndexByID(ZRID id) { return findIndexByID(id, getRootIndex()); }
    ItemIndex findIndexByID(ZRID id, const ItemIndex& parent);
    ItemIndex findIndexByTag(const ZRValue& value) { return findIndexByTag(value, getRootIndex()); }
    ItemIndex findIndexByTag(const ZRValue& value, const ItemIndex& parent);
    int getDepth(const ItemIndex& index);
    bool isAncestor(const ItemIndex& a, const ItemIndex& b);
    bool empty();

    // ---- Change announcements ----------------------------------------------------
    void invokeBeforeSourceReset();
    void invokeAfterSourceReset();
    void invokeBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion);
    void invokeAfterItemsInserted();
    void invokeBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal);
    void invokeAfterItemsRemoved();
    void invokeBeforeItemsSort(std::span<const SafeItemIndex> parents);
    void invokeAfterItemsSorted();
    void invokeAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change);
    void invokeAfterItemDataChanged(const ItemIndex& index);
    // Tells viewers and safe indexes that the source goes away. Sources whose
    // rows must still answer during it call this first in their destructor.
    void invokeBeforeSourceDelete();

    SafeIndexMap& getSafeIndexMap() { return indexMap; }
    qk::LinkList& getViewerList() { return viewers; }
    size_t getPendingOperationCount() const { return operations.size(); }
    // The change being announced, or null.
    const Operation* getTopOperation() const { return operations.empty() ? nullptr : operations.back().get(); }

private:
    template <typename F>
    void forViewersOldestFirst(F&& f);
    template <typename F>
    void forViewersNewestFirst(F&& f);
    Operation& pushOperation(Operation::Type type);
    void popOperation();

    qk::LinkList viewers;
    SafeIndexMap indexMap;
    // Held by pointer so an ending change's data stays put while callbacks
    // begin and end nested changes.
    std::vector<std::unique_ptr<Operation>> operations;
    bool deleteAnnounced = false;
};

} // namespace zr
