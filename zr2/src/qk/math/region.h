#pragma once

#include <cstdint>

#include "qk/math/rect.h"

namespace qk {

// An area of the integer plane kept as a list of rectangles. includeRect adds
// area without creating overlaps and excludeRect cuts area out; neighbours that
// share a full edge merge as they are added, so a region built from adjacent
// strips (the lines of a text selection) stays short. Entries are read by index
// from 0 to count() - 1. Owned by one thread; the scans are linear because
// regions hold few entries.
class Region {
public:
    Region() = default;
    ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    const RectT<int>& rect(int32_t i) const { return m_rects[i]; }
    const RectT<int>* rects() const { return m_rects; }

    // Count becomes 0; with freeMemory the array goes too.
    void removeAll(bool freeMemory);
    // Both require 0 <= i < count(). removeRect keeps the order of the others,
    // removeRectFast moves the last entry into slot i.
    void removeRect(int32_t i);
    void removeRectFast(int32_t i);
    bool growIfNeeded();

    // Appends rect as given, or merges it with the newest neighbour that shares
    // a full edge when coalesce is set.
    bool addRect(const RectT<int>& rect, bool coalesce);
    bool includeRect(const RectT<int>& rect);
    // Adds the parts of rect outside excl (top, left, right, bottom strips).
    bool addExcludingRects(const RectT<int>& rect, const RectT<int>& excl, bool coalesce);
    bool excludeRect(const RectT<int>& rect);

private:
    int32_t findNeighbour(const RectT<int>& rect) const;
    int32_t findIntersecting(const RectT<int>& rect, int32_t first, int32_t end) const;
    void excludePass(const RectT<int>& rect);

    RectT<int>* m_rects = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

} // namespace qk
