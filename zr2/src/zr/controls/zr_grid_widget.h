#pragma once

#include "zr/controls/zr_grid_painter.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A registered widget carrying a background grid with the default settings;
// it paints only its CSS box, the views that hold it paint the grid.
class ZRGridWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ZRGridWidget, ZRWidget)

public:
    Grid& getGrid() { return grid; }

private:
    Grid grid;
};

} // namespace zr
