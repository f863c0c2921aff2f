#pragma once

#include "qk/container/function.h"
#include "zr/containers/zr_scroll_container.h"
#include "zr/list/list_select_reason.h"
#include "zr/list/zr_list_row.h"
#include "zr/model/item_source_viewer.h"

#include <vector>

namespace zr {

// A flat list over the children of one row of an item source: one row
// widget an item, one current row, moved by the arrow keys, the pointer
// hovering or a click. Every change of the current row sends Changed on the
// list with the select reason's id in the event value. A first form of the
// list views: every row gets its widget, rows are laid out one under the
// other with shared column widths.
class ZRListViewVirtual : public ZRScrollContainer, public ItemSourceViewer {
    ZR_TYPED_OBJECT(ZRListViewVirtual, ZRScrollContainer)

public:
    using ItemClickCallback = qk::Function<void(const ItemIndex&)>;

    ZRListViewVirtual();
    ~ZRListViewVirtual() override;

    std::string_view cssTypeName() const override { return "ZRListViewVirtual"; }

    // Shows the children of root (the invalid index: the top level).
    void setSource(ItemSource* source, const ItemIndex& root, ItemWidgetBuilder* builder = nullptr);
    const ItemIndex& getRootIndex() const { return rootIndex; }
    void setMaxVisibleRows(int rows);
    int getMaxVisibleRows() const { return maxVisibleRows; }

    // -1 or an invalid index clears the current row unless the mode keeps
    // one. True when the current row changed.
    bool selectIndex(int row, ItemSelectReason reason);
    bool selectIndex(const ItemIndex& index, ItemSelectReason reason);
    // Makes the row current and reports it: Click on the list, then the
    // item-click callback. Rows that cannot be chosen are ignored.
    void invokeRowClick(const ItemIndex& index, bool byKey);

    void setSelectOnHover(bool on) { selectOnHover = on; }
    bool getSelectOnHover() const { return selectOnHover; }
    void setArrowKeysCycle(bool on) { arrowKeysCycle = on; }
    bool getArrowKeysCycle() const { return arrowKeysCycle; }
    void setSelectMode(ItemSelectMode mode) { selectMode = mode; }
    ItemSelectMode getSelectMode() const { return selectMode; }
    void setClickMode(ListClickMode mode) { clickMode = mode; }
    void setStickToTop(bool on) { stickToTop = on; }
    // Off: the arrow keys that move the row still travel on to the owner.
    void setConsumeArrowKeys(bool on) { consumeArrowKeys = on; }
    void setShowHeader(bool on) { showHeader = on; }
    void setItemClickCallback(ItemClickCallback callback) { itemClick = std::move(callback); }

    // The item of the row that holds w, else the invalid index.
    ItemIndex findItemIndex(const ZRWidget* w) const;
    ZRWidget* getContentRoot() override;
    void scrollToFocusedRow();
    // The current row number, -1 when none.
    void setValue(int row) override { selectIndex(row, ItemSelectReason::Unknown); }
    int getValue() const override { return currentRow; }
    // Builds the row widgets again when the source changed since.
    void validateList();
    int getNumRows();
    ItemIndex getCurrentIndex();
    ZRWidget* getCurrentRowWidget();
    ZRListRow* getRowWidget(int row);

    bool onEvent(const WidgetEvent& event) override;
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;

    // Lays the rows out in the content box; used by that box.
    PreferredSize measureRows(SizeConstraints constraints);
    void placeRows(int width);

    void onBeforeSourceDelete() override;
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override { markDirty(); }
    void onBeforeSourceReset() override {}
    void onAfterSourceReset() override { markDirty(); }
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override { markDirty(); }
    void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override {}
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override { markDirty(); }
    void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override {}
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override { markDirty(); }
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override { markDirty(); }

private:
    class RowsBox;

    void markDirty();
    void rebuildRows();
    void setCurrent(int row, ItemSelectReason reason);
    bool isChoosable(int row);
    int stepRow(int from, int step, bool cycle);
    int pageRows();
    bool moveByKey(Key key);
    ItemIndex indexOfRow(int row);
    int rowHeight(ZRListRow* row, int width);

    RowsBox* rows = nullptr;
    ItemIndex rootIndex = ItemIndex::kInvalidIndex;
    std::vector<int> columnWidths;
    ItemClickCallback itemClick;
    int currentRow = -1;
    int maxVisibleRows = 0;
    ItemSelectMode selectMode = ItemSelectMode::Single;
    ListClickMode clickMode = ListClickMode::Click;
    bool selectOnHover = false;
    bool arrowKeysCycle = false;
    bool stickToTop = false;
    bool consumeArrowKeys = true;
    bool showHeader = false;
    bool dirty = true;
};

} // namespace zr
