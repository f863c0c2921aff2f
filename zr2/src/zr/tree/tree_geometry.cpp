#include "zr/tree/tree_geometry.h"

#include <algorithm>
#include <cmath>

namespace zr::treegeom {

std::vector<StickyPlace> placeStickyHeaders(std::span<const StickyCandidate> chain, int viewportHeight,
                                            int maxRows, int64_t scrollPosition) {
    std::vector<StickyPlace> out;
    const int half = viewportHeight / 2;
    int stackBottom = 0;
    for (const StickyCandidate& c : chain) {
        if (int(out.size()) >= std::max(maxRows, 1)) break;
        // A header still below the stack scrolls normally.
        if (c.top > stackBottom) break;
        const bool resting = c.top == stackBottom;
        if (resting && out.empty() && scrollPosition <= 0) break;
        const int y = std::min(stackBottom, c.subtreeBottom - c.headerHeight);
        const int bottom = y + c.headerHeight;
        if (bottom < 1 || bottom > half) break;
        const bool pushed = y < stackBottom;
        out.push_back({y, pushed});
        if (pushed || resting) break;
        stackBottom = bottom;
    }
    return out;
}

int64_t scrollToShow(const ScrollIntoView& view, int64_t top, int64_t bottom, int stickyAbove, int padding) {
    const int64_t pos = view.position;
    const int half = view.viewportHeight / 2;
    const int64_t topTarget = top - std::clamp(stickyAbove + padding, 0, half);
    const int64_t bottomTarget = bottom - (view.viewportHeight - std::clamp(padding, 0, half));
    int64_t target;
    if (top < pos + std::min(view.stickyStack, half) && bottom <= pos + view.viewportHeight)
        target = std::max(topTarget, bottomTarget);
    else if (bottom <= pos + view.viewportHeight)
        return pos;
    else
        target = std::min(bottomTarget, topTarget);
    return std::clamp<int64_t>(target, 0, std::max<int64_t>(view.maxPosition, 0));
}

RowBand bandForPosition(int64_t position, int viewportHeight, int extent, double pitch, int rows) {
    if (rows <= 0) return {};
    pitch = std::max(pitch, 1.0);
    const double top = double(position - extent);
    const double bottom = double(position + viewportHeight + extent);
    const int first = int(std::clamp(std::floor(top / pitch), 0.0, double(rows - 1)));
    const int last = int(std::clamp(std::floor((bottom - 1) / pitch), double(first), double(rows - 1)));
    return {first, last};
}

} // namespace zr::treegeom
