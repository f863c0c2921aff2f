#pragma once

#include "qk/container/link_list.h"
#include "zr/model/item_source_viewer.h"
#include "zr/model/zr_item_selection.h"
#include "zr/resource/property/enum_info.h"

#include <cstdint>
#include <vector>

namespace zr {

class ItemSelectionSource;

// Why a selection or the focus changed; views turn it into the id of their
// change events. Used as ItemSelectionSource::SelectReason.
enum class ItemSelectReason : int32_t {
    Unknown = 0,
    Key = 1,
    Click = 2,
    Hover = 3,
    ItemsInserted = 4,
    ItemsRemoved = 5,
    ItemsSorted = 6,
    ItemsLoaded = 7,
};

// How a view lets rows be selected.
enum class ItemSelectMode : uint8_t { None = 0, NoInteract = 1, Single = 2, SingleNoDeselect = 3, Multi = 4 };

template <> struct EnumInfoDef<ItemSelectMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "none"},
                                              {0, 1, "no-interact"},
                                              {0, 2, "single"},
                                              {0, 3, "single-no-deselect"},
                                              {0, 4, "multi"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

// Listens to the selection and focus of a selection source. Attached to at
// most one; may detach while being told.
class ItemSelectionViewer {
public:
    ItemSelectionViewer() { link.owner = this; }
    ItemSelectionViewer(const ItemSelectionViewer&) = delete;
    ItemSelectionViewer& operator=(const ItemSelectionViewer&) = delete;

    virtual void onSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                                    ItemSelectReason reason) = 0;
    virtual void onFocusedIndexChanged(const ItemIndex& oldFocus, const ItemIndex& newFocus,
                                       ItemSelectReason reason) = 0;
    virtual void onSelectionSourceChanged() = 0;

    void setSelectionSource(ItemSelectionSource* source);
    ItemSelectionSource* getSelectionSource() const { return selectionSource; }

    struct Link : qk::Link {
        ItemSelectionViewer* owner = nullptr;
    };

protected:
    // Leaves the source's list by the link's own destructor.
    ~ItemSelectionViewer() = default;

private:
    friend class ItemSelectionSource;
    Link link;
    ItemSelectionSource* selectionSource = nullptr;
};

// The selection and focus of one view over one source: a committed
// selection, a pending work selection combined with it by an operation, the
// focused row, the anchor of a range extension and the first selected row.
// Follows the source's inserts, removals, sorts and resets.
class ItemSelectionSource : public ItemSourceViewer {
public:
    enum class SelectOperation : int32_t { None = 0, Add = 1, Subtract = 2, Set = 3, Toggle = 4 };
    using SelectReason = ItemSelectReason;

    // The selected items kept through a sort.
    struct SortStore {
        std::vector<SafeItemIndex> items;
        void store(ItemSelection& selection);
        void restore(ItemSelection& selection);
        void clear() { items.clear(); }
    };

    struct PendingShift {
        int32_t rangeIdx;
        int32_t delta;
    };

    explicit ItemSelectionSource(ItemSource* source);
    ~ItemSelectionSource() override;

    bool select(const ItemSelection& selection, SelectOperation op, SelectReason reason, bool extend);
    bool select(const ItemIndex& index, SelectOperation op, SelectReason reason, bool extend);
    bool select(const ItemIndexRange& range, SelectOperation op, SelectReason reason, bool extend);
    bool setFocusIndex(const ItemIndex& index, SelectOperation op, SelectReason reason, bool extend);
    bool selectAll(SelectReason reason);
    void selectAllRecursive(const ItemIndex& index, ItemSelection& out);
    void commitWorkSelection();
    void clearSelection(bool notify);
    void clearFocusIndex(bool notify);

    void getSelection(ItemSelection& out);
    const ItemSelection* getStableSelection();
    bool isSelected(const ItemIndex& index);
    bool empty();
    template <typename Alloc>
    void getSelectedIndices(std::vector<ItemIndex, Alloc>& out) {
        ItemSelection s;
        getSelection(s);
        s.getIndices(out);
    }
    template <typename Alloc>
    void getSelectedSafeIndices(std::vector<SafeItemIndex, Alloc>& out) {
        ItemSelection s;
        getSelection(s);
        s.getSafeIndices(out);
    }

    void invokeSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected, SelectReason reason);
    void invokeFocusedIndexChanged(const ItemIndex& oldFocus, const ItemIndex& newFocus, SelectReason reason);
    void invokeSelectionSourceChanged();
    void invokeSelectionSourceDelete();

    SafeItemIndex focusIndex;
    SafeItemIndex anchorIndex;
    SafeItemIndex firstSelectedIndex;

    const ItemSelection& getCommittedSelection() const { return selection; }
    const ItemSelection& getWorkSelection() const { return workSelection; }
    SelectOperation getWorkOperation() const { return workOperation; }

protected:
    void onBeforeSourceDelete() override;
    void onBeforeSourceChange() override;
    void onAfterSourceChanged() override {}
    void onBeforeSourceReset() override;
    void onAfterSourceReset() override {}
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override {}
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override;
    void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) override;
    void onBeforeItemsSort(std::span<const SafeItemIndex> parents) override;
    void onAfterItemsSorted(std::span<const SafeItemIndex> parents) override;

private:
    friend class ItemSelectionViewer;
    void forgetState();
    void applyPendingShifts();
    void updateFirstSelected(const ItemSelection& effective);
    void moveFocusOffRemoved(const ItemIndex& parent, const RowRemoval& removal);
    template <typename F>
    void forViewers(F&& f);

    ItemSelection selection;
    ItemSelection workSelection;
    SortStore sortStore;
    std::vector<PendingShift> pendingShifts;
    SelectOperation workOperation = SelectOperation::None;
    bool notificationsBlocked = false;
    bool shiftsPending = false;
    qk::LinkList viewers;
};

// Whether a view may select rows of source at all, and for a reason.
bool canSelectItems(ItemSource* source, ItemSelectionSource* selectionSource, ItemSelectMode mode);
bool canSelectItems(ItemSource* source, ItemSelectionSource* selectionSource, ItemSelectMode mode,
                    ItemSelectionSource::SelectReason reason);

} // namespace zr
