#include "zraudio/widgets/value_chip_menu_items.h"

#include "zr/controls/value/zr_gradient_editor.h"
#include "zraudio/widgets/zr_value_chip.h"

namespace zr {

namespace {

constexpr int kGradientColumn = 2;

} // namespace

void ValueChipMenuItems::getColumnParams(int column, ColumnParameters& params) {
    MenuItemSource::getColumnParams(column, params);
    if (column == kGradientColumn && chip->hasMenuGradients()) params.setHidden(false);
}

ZRWidget* ValueChipMenuItems::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                               ItemSourceViewer* viewer, int& columnSpan) {
    if (column != kGradientColumn || !chip->hasMenuGradients())
        return MenuItemSource::createItemWidget(index, column, reuse, viewer, columnSpan);
    auto* swatch = typedCast<ZRGradientSwatch>(reuse);
    if (swatch == nullptr) {
        swatch = new ZRGradientSwatch();
        swatch->setIgnoreInput(true);
        swatch->setGravity(Gravity::Right);
    }
    swatch->setGradient(chip->menuGradient(index.row));
    return swatch;
}

} // namespace zr
