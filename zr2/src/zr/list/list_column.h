#pragma once

#include "zr/widget/widget_enums.h"

namespace zr {

// One column of a list box as its column layout sees it. The list box owns
// its columns; the layout pass writes position and width.
struct ListColumn {
    int position = 0;
    int width = 0;
    int minWidth = 0;
    int prefWidth = 0;
    int maxWidth = 10000;
    Gravity gravity = Gravity(1);
    double gapDragValue = 0;
    bool expand = false;
    bool hidden = false;
};

} // namespace zr
