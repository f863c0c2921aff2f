#include "zr/containers/scroll_bar_visibility.h"

namespace zr {

ScrollBarVisibility ScrollBarVisibility::solve(const ScrollAxisOptions& optionsX, const ScrollAxisOptions& optionsY,
                                               int contentWidth, int contentHeight, int availableWidth,
                                               int availableHeight, int horizontalBarThickness,
                                               int verticalBarThickness) {
    const int hThick = optionsX.overlay ? 0 : horizontalBarThickness;
    const int vThick = optionsY.overlay ? 0 : verticalBarThickness;
    const ScrollbarMode mx = optionsX.scrollbar;
    const ScrollbarMode my = optionsY.scrollbar;
    const bool overflowsX = availableWidth < contentWidth;
    const bool overflowsY = availableHeight < contentHeight;

    ScrollBarVisibility r;
    if (mx == ScrollbarMode::Auto && my == ScrollbarMode::Auto) {
        // Each bar can make the other one needed: a horizontal bar takes
        // height, which may make the content taller than what is left.
        const bool needX = overflowsX;
        int heightLeft = availableHeight - (needX ? hThick : 0);
        r.showY = heightLeft < contentHeight;
        const int widthLeft = availableWidth - (r.showY ? vThick : 0);
        r.showX = overflowsX || widthLeft < contentWidth;
        if (r.showX && !needX) heightLeft = availableHeight - hThick;
        r.viewportWidth = widthLeft;
        r.viewportHeight = heightLeft;
        return r;
    }
    // At most one axis is automatic here, and it only looks at its own
    // overflow against the whole available size.
    auto decide = [](ScrollbarMode mode, bool overflows) {
        return mode == ScrollbarMode::On || (mode == ScrollbarMode::Auto && overflows);
    };
    r.showX = decide(mx, overflowsX);
    r.showY = decide(my, overflowsY);
    r.viewportWidth = availableWidth - (r.showY ? vThick : 0);
    r.viewportHeight = availableHeight - (r.showX ? hThick : 0);
    return r;
}

} // namespace zr
