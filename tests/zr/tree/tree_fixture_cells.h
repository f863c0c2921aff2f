#pragma once

#include "zr/model/item_source_viewer.h"
#include "zr/widget/zr_widget.h"
#include "../../support/cells_only_builder.h"

namespace zr::test {

// A cell of a fixed height so row placement is exact arithmetic.
class FixedCell : public ZRWidget {
public:
    explicit FixedCell(int height) : height(height) {}
    PreferredSize onCalculatePreferredContentSize(SizeConstraints) override {
        return {10, 50, 10000, height, height, height, 0};
    }
    int height;
};

// Gives every row one cell of `rowHeight` pixels; counts the cells made.
class FixedCellBuilder : public zr::test::CellsOnlyBuilder {
public:
    ZRWidget* createItemWidget(ItemSource*, const ItemIndex&, int column, ZRWidget* reuse, ItemSourceViewer*,
                               int& span) override {
        span = 1;
        if (column != 0) return nullptr;
        if (reuse != nullptr) return reuse;
        ++cellsCreated;
        return new FixedCell(rowHeight);
    }
    int rowHeight = 20;
    int cellsCreated = 0;
};

} // namespace zr::test
