/*
 * Builds the step grid's property list on first use, based on ZRWidget's list.
 */
#include "zraudio/seq/zr_step_grid.h"

namespace zr {

WidgetTypeProperties& ZRStepGrid::staticTypeProperties() {
    static WidgetTypeProperties properties(ZRWidget::staticTypeProperties());
    return properties;
}

} // namespace zr
