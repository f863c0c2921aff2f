#pragma once

#include "zr/widget/zr_widget.h"

#include <vector>

namespace zr {

// One row of a list view: the cells of one item side by side. The list
// places the cells; the row answers which item it shows.
class ZRListRow : public ZRWidget {
    ZR_TYPED_OBJECT(ZRListRow, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRListRow"; }
    ItemIndex onGetItemIndex() override { return index; }
    const ItemIndex& getItemIndex() const { return index; }
    void setItemIndex(const ItemIndex& i) { index = i; }

    // A cell and the column it starts in; a cell that spans the rest of
    // the row ends it.
    struct Cell {
        ZRWidget* widget = nullptr;
        int column = 0;
        bool spansRest = false;
    };
    void addCell(ZRWidget* widget, int column, bool spansRest) {
        addChildRelative(widget, WidgetZRel::Before, nullptr);
        cells.push_back({widget, column, spansRest});
    }
    const std::vector<Cell>& getCells() const { return cells; }

private:
    ItemIndex index;
    std::vector<Cell> cells;
};

} // namespace zr
