#pragma once

#include <cstdint>

namespace vg {

// Hands out room in a bin of fixed size. Only the outline of the filled
// area is kept (per column run, the top free row; y grows downward), so
// released rectangles are forgotten until the owner rebuilds the outline
// from the rectangles it still uses. Not thread-safe.
struct SkylineBinPacker {
    struct Node {
        int16_t x;
        int16_t y;
    };

    struct ExistingRect {
        int16_t x, y, w, h;
    };

    Node* nodes = nullptr; // sorted by x, first at x 0; C heap
    int count = 0;
    int capacity = 0;
    int width = 0;
    int height = 0;

    SkylineBinPacker() = default;
    SkylineBinPacker(const SkylineBinPacker&) = delete;
    SkylineBinPacker& operator=(const SkylineBinPacker&) = delete;
    ~SkylineBinPacker();

    // capacity <= 0 means 256 nodes. Without memory the packer has no array
    // and every placement fails.
    void init(int binWidth, int binHeight, int nodeCapacity);
    void reset(int binWidth, int binHeight);
    void expand(int binWidth, int binHeight);

    // Smallest resting y first, then the narrower skyline span, then the
    // leftmost. x and y are written only on success.
    bool allocRect(int w, int h, int* x, int* y);

    int rectFits(int i, int w, int yLimit) const;
    bool addSkylineLevel(int i, int x, int y, int w, int h);
    bool insertNode(int i, int x, int y);
    void removeNode(int i);
    bool reserve(int n);

    bool addExistingRect(int x, int y, int w, int h);
    // Rebuilds the skyline as the highest occupied row over every column range.
    bool addExistingRects(const ExistingRect* rects, int n);

    int usedArea() const;
    float usedAreaRatio() const;
    int ymax() const;

private:
    int nodeEnd(int i) const { return i + 1 < count ? nodes[i + 1].x : width; }
    bool growTo(int newCapacity);
    bool growForOneMore();
};

} // namespace vg
