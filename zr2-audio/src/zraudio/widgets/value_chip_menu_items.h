#pragma once

#include "zr/model/menu_item.h"

namespace zr {

class ZRValueChip;

// The rows of a value chip's menu; with the chip's gradient function set,
// the shortcut column shows each row's gradient as a swatch.
class ValueChipMenuItems : public MenuItemSource {
    ZR_TYPED_OBJECT(ValueChipMenuItems, MenuItemSource)

public:
    explicit ValueChipMenuItems(ZRValueChip* chip) : chip(chip) {}

    void getColumnParams(int column, ColumnParameters& params) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;

private:
    ZRValueChip* chip;
};

} // namespace zr
