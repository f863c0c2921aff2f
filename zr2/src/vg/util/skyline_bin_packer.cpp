/*
 * Places rectangles by keeping the outline of the filled area as runs of columns, each ending
 * where the next starts or at the bin's right edge. init or reset lays down one flat run;
 * allocRect then picks the run where a rectangle rests at the smallest y, and addSkylineLevel
 * folds its bottom edge into the outline. To win back released room, the owner passes the
 * rectangles still in use to addExistingRects. An outline without runs, as after a failed init,
 * refuses placements.
 */
#include "vg/util/skyline_bin_packer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vg {

namespace {

// Gives 8 for 5 and for 8, and 1 for anything below 2. The bound on p stops the shift at 1 << 30,
// before it could overflow.
int powerOfTwoNotBelow(int n) {
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

} // namespace

SkylineBinPacker::~SkylineBinPacker() {
    std::free(nodes);
}

void SkylineBinPacker::init(int binWidth, int binHeight, int nodeCapacity) {
    width = binWidth;
    height = binHeight;
    count = 0;
    std::free(nodes);
    capacity = powerOfTwoNotBelow(nodeCapacity <= 0 ? 256 : nodeCapacity);
    nodes = static_cast<Node*>(std::calloc(static_cast<size_t>(capacity), sizeof(Node)));
    if (nodes == nullptr) {
        capacity = 0;
        return;
    }
    nodes[0] = Node{0, 0};
    count = 1;
}

void SkylineBinPacker::reset(int binWidth, int binHeight) {
    width = binWidth;
    height = binHeight;
    count = 0;
    if (nodes == nullptr) return;
    nodes[0] = Node{0, 0};
    count = 1;
}

void SkylineBinPacker::expand(int binWidth, int binHeight) {
    // The new columns become an empty run starting at the old width, so this must come before
    // width is overwritten. If the array cannot grow, the last run stretches over them at its own
    // level, which loses room but overlaps nothing.
    if (binWidth > width && growForOneMore()) nodes[count++] = Node{static_cast<int16_t>(width), 0};
    width = binWidth;
    height = binHeight;
}

bool SkylineBinPacker::growTo(int newCapacity) {
    auto* grown = static_cast<Node*>(std::realloc(nodes, static_cast<size_t>(newCapacity) * sizeof(Node)));
    if (grown == nullptr) return false;
    nodes = grown;
    capacity = newCapacity;
    return true;
}

bool SkylineBinPacker::growForOneMore() {
    if (count < capacity) return true;
    return growTo(powerOfTwoNotBelow(count + 1));
}

bool SkylineBinPacker::reserve(int n) {
    if (capacity >= n) return true;
    return growTo(powerOfTwoNotBelow(n));
}

bool SkylineBinPacker::allocRect(int w, int h, int* x, int* y) {
    if (w > width || h > height || count < 1) return false;
    int best = -1;
    int bestX = 0;
    int bestY = height - h;
    int bestWidth = width;
    for (int i = 0; i < count && nodes[i].x <= width - w; ++i) {
        int restY = nodes[i].y;
        if (restY > bestY) continue;
        const int right = nodes[i].x + w;
        bool beaten = false;
        // The rect rests on the largest y among the runs it spans. For a 4 by 3 rect in a 10 by 10
        // bin with nodes (0,4), (3,2), (7,0), node 0 gives y 4, node 1 gives 2 and wins, and node
        // 2 is not tried because 7 + 4 passes the right edge.
        for (int j = i + 1; j < count && nodes[j].x < right; ++j) {
            if (nodes[j].y <= restY) continue;
            restY = nodes[j].y;
            if (restY > bestY) {
                beaten = true;
                break;
            }
        }
        if (beaten) continue;
        const int span = nodeEnd(i) - nodes[i].x;
        if (best < 0 || restY < bestY || (restY == bestY && span < bestWidth)) {
            best = i;
            bestX = nodes[i].x;
            bestY = restY;
            bestWidth = span;
        }
    }
    if (best < 0 || !addSkylineLevel(best, bestX, bestY, w, h)) return false;
    *x = bestX;
    *y = bestY;
    return true;
}

int SkylineBinPacker::rectFits(int i, int w, int yLimit) const {
    int restY = nodes[i].y;
    const int right = nodes[i].x + w;
    for (int j = i + 1; j < count && nodes[j].x < right; ++j) {
        if (nodes[j].y > restY) restY = nodes[j].y;
        if (restY > yLimit) return -1;
    }
    return restY;
}

bool SkylineBinPacker::addSkylineLevel(int i, int x, int y, int w, int h) {
    const int top = y + h;
    const int right = x + w;
    int level = i;
    int first = i + 1;
    // The run on the left is already at this level, so it is widened over the nodes from i on
    // instead of adding another.
    if (i >= 1 && nodes[i - 1].y == top) {
        level = i - 1;
        first = i;
    } else if (i < count && x <= nodes[i].x && right >= nodeEnd(i)) {
        nodes[i] = Node{static_cast<int16_t>(x), static_cast<int16_t>(top)};
    } else if (i < count - 1 && nodes[i].y == top) {
        nodes[i].x = static_cast<int16_t>(x);
    } else if (!insertNode(i, x, top)) {
        return false;
    }
    // Nodes under the new level are covered; the first one reaching past it
    // survives, shortened from the left.
    int last = first;
    while (last < count && nodes[last].x < right) {
        const int end = nodeEnd(last);
        // With nodes (0,4), (3,2), (7,0) and a 3 by 3 rect at (3,2), a node (3,5) is inserted and
        // the old run 3 to 7 now starts at 6, giving (0,4), (3,5), (6,2), (7,0).
        nodes[last].x = static_cast<int16_t>(right);
        if (end > right) break;
        ++last;
    }
    // Neighbours at the same level are merged, which keeps the array short and the spans allocRect
    // compares meaningful.
    while (last < count && nodes[last].y == nodes[level].y)
        ++last;
    if (last > first) {
        std::memmove(nodes + first, nodes + last, static_cast<size_t>(count - last) * sizeof(Node));
        count -= last - first;
    }
    return true;
}

bool SkylineBinPacker::insertNode(int i, int x, int y) {
    if (!growForOneMore()) return false;
    std::memmove(nodes + i + 1, nodes + i, static_cast<size_t>(count - i) * sizeof(Node));
    nodes[i] = Node{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ++count;
    return true;
}

void SkylineBinPacker::removeNode(int i) {
    if (count == 0 || i < 0 || i >= count) return;
    std::memmove(nodes + i, nodes + i + 1, static_cast<size_t>(count - i - 1) * sizeof(Node));
    --count;
}

bool SkylineBinPacker::addExistingRect(int x, int y, int w, int h) {
    int i = 0;
    while (i < count && nodes[i].x < x)
        ++i;
    // Splits the run that x falls into, so that a node starts exactly at x; the columns left of it
    // keep their level. The level then becomes y + h even where the outline was already larger, so
    // stacked rects must be added in order of growing bottom edge.
    if (i > 0 && !insertNode(i, x, nodes[i - 1].y)) return false;
    return addSkylineLevel(i, x, y, w, h);
}

bool SkylineBinPacker::addExistingRects(const ExistingRect* rects, int n) {
    if (nodes == nullptr || n <= 0) return true;
    count = 0;
    // Each rect has two edges and each edge adds at most one node, besides the one at x 0. If
    // growing fails, the outline stays without runs and placements fail until a reset.
    if (capacity <= 2 * n && !growTo(powerOfTwoNotBelow(2 * n + 1))) return false;

    std::vector<int> left(static_cast<size_t>(n));
    std::vector<int> right(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        left[k] = right[k] = k;
    std::sort(left.begin(), left.end(), [rects](int a, int b) {
        return rects[a].x != rects[b].x ? rects[a].x < rects[b].x : rects[a].y < rects[b].y;
    });
    std::sort(right.begin(), right.end(), [rects](int a, int b) {
        const int ra = rects[a].x + rects[a].w;
        const int rb = rects[b].x + rects[b].w;
        return ra != rb ? ra < rb : rects[a].y < rects[b].y;
    });

    nodes[0] = Node{0, 0};
    count = 1;
    std::vector<int> active;
    active.reserve(static_cast<size_t>(powerOfTwoNotBelow(n)));
    size_t nextLeft = 0;
    size_t nextRight = 0;
    const size_t total = static_cast<size_t>(n);
    // Sweeps the edges from left to right, with active holding the rects over the current columns.
    // In a bin 10 wide, rects (0,0,4,3) and (4,0,4,5) give level 3 at edge 0, 5 at edge 4 and 0 at
    // edge 8.
    while (nextLeft < total || nextRight < total) {
        int edge = 0x7FFFFFFF;
        if (nextLeft < total) edge = rects[left[nextLeft]].x;
        if (nextRight < total) edge = std::min(edge, rects[right[nextRight]].x + rects[right[nextRight]].w);
        // Where one rectangle ends at the x another starts, drop the ending
        // one first: edges that only touch must not count as overlapping.
        for (; nextRight < total && rects[right[nextRight]].x + rects[right[nextRight]].w == edge; ++nextRight) {
            auto found = std::find(active.begin(), active.end(), right[nextRight]);
            if (found == active.end()) continue;
            *found = active.back();
            active.pop_back();
        }
        for (; nextLeft < total && rects[left[nextLeft]].x == edge; ++nextLeft)
            active.push_back(left[nextLeft]);
        int16_t level = 0;
        for (int k : active)
            level = std::max(level, static_cast<int16_t>(rects[k].y + rects[k].h));
        if (count == 1 && edge == 0) {
            nodes[0].y = level;
        } else if (edge < width && level != nodes[count - 1].y) {
            nodes[count++] = Node{static_cast<int16_t>(edge), level};
        }
    }
    return true;
}

// Counts everything above the outline, so gaps buried under placed rects are included and the
// result can exceed the sum of their areas.
int SkylineBinPacker::usedArea() const {
    if (width * height == 0) return 0;
    int area = 0;
    for (int i = 0; i < count; ++i)
        area += (nodeEnd(i) - nodes[i].x) * nodes[i].y;
    return area;
}

float SkylineBinPacker::usedAreaRatio() const {
    const int area = width * height;
    if (area <= 0) return 0.0f;
    return static_cast<float>(usedArea()) / static_cast<float>(area);
}

int SkylineBinPacker::ymax() const {
    int top = 0;
    for (int i = 0; i < count; ++i)
        top = std::max(top, static_cast<int>(nodes[i].y));
    return top;
}

} // namespace vg
