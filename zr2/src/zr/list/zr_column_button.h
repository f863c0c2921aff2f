#pragma once

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"
#include "zr/list/column_sizing.h"

namespace zr {

// A button of a list header, one per column, with the sort arrow.
class ZRColumnButton : public ZRButton {
    ZR_TYPED_OBJECT(ZRColumnButton, ZRButton)

public:
    // The id every column button carries; views recognise header clicks by it.
    static constexpr ZRID kColumnButtonId = 0x3bc0af54;

    ZRColumnButton();
    ~ZRColumnButton() override;

    std::string_view cssTypeName() const override { return "ZRColumnButton"; }

    void setSortDirection(ColumnSort direction);
    ColumnSort getSortDirection() const { return sortDirection; }
    int getColumnIndex() const { return columnIndex; }
    void setColumnIndex(int index) { columnIndex = index; }
    ZRIcon& getSortArrow() { return sortArrow; }

private:
    int columnIndex = 0;
    ZRIcon sortArrow;
    ColumnSort sortDirection = ColumnSort::None;
};

} // namespace zr
