#include "qk/math/region.h"

#include "qk/core/memory.h"

namespace qk {

namespace {

bool sharesFullEdge(const RectT<int>& a, const RectT<int>& r) {
    bool stacked = a.x == r.x && a.w == r.w && (a.y == r.y + r.h || a.y + a.h == r.y);
    bool sideBySide = a.y == r.y && a.h == r.h && (a.x == r.x + r.w || a.x + a.w == r.x);
    return stacked || sideBySide;
}

bool overlapsStrictly(const RectT<int>& a, const RectT<int>& b) {
    return !a.empty() && !b.empty() && a.intersects(b);
}

} // namespace

Region::~Region() {
    removeAll(true);
}

void Region::removeAll(bool freeMemory) {
    m_count = 0;
    if (freeMemory) {
        delete[] m_rects;
        m_rects = nullptr;
        m_capacity = 0;
    }
}

void Region::removeRect(int32_t i) {
    qk::memMove(m_rects + i, m_rects + i + 1, sizeof(RectT<int>) * size_t(m_count - i - 1));
    --m_count;
}

void Region::removeRectFast(int32_t i) {
    m_rects[i] = m_rects[m_count - 1];
    --m_count;
}

bool Region::growIfNeeded() {
    if (m_count < m_capacity) {
        return true;
    }
    int32_t newCapacity = 2 * m_capacity > 4 ? 2 * m_capacity : 4;
    // RectT value-initialises to zero, so the new tail starts zero-filled.
    auto* grown = new RectT<int>[size_t(newCapacity)];
    if (m_rects) {
        qk::memMove(grown, m_rects, sizeof(RectT<int>) * size_t(m_capacity));
    }
    delete[] m_rects;
    m_rects = grown;
    m_capacity = newCapacity;
    return true;
}

int32_t Region::findNeighbour(const RectT<int>& rect) const {
    for (int32_t i = m_count - 1; i >= 0; --i) {
        if (sharesFullEdge(rect, m_rects[i])) {
            return i;
        }
    }
    return -1;
}

int32_t Region::findIntersecting(const RectT<int>& rect, int32_t first, int32_t end) const {
    for (int32_t i = first; i < end; ++i) {
        if (overlapsStrictly(m_rects[i], rect)) {
            return i;
        }
    }
    return -1;
}

bool Region::addRect(const RectT<int>& rect, bool coalesce) {
    RectT<int> pending = rect;
    // A merged rectangle may find a further neighbour, so merging repeats until
    // nothing shares an edge with the result.
    while (coalesce) {
        int32_t i = findNeighbour(pending);
        if (i < 0) {
            break;
        }
        pending = m_rects[i].rectUnion(pending);
        removeRectFast(i);
    }
    growIfNeeded();
    m_rects[m_count++] = pending;
    return true;
}

bool Region::addExcludingRects(const RectT<int>& rect, const RectT<int>& excl, bool coalesce) {
    RectT<int> cut(excl.x, excl.y, 0, 0);
    if (overlapsStrictly(rect, excl)) {
        cut = rect.clip(excl);
    }
    int cutRight = cut.x + cut.w;
    int cutBottom = cut.y + cut.h;
    if (cut.y > rect.y) {
        addRect(RectT<int>(rect.x, rect.y, rect.w, cut.y - rect.y), coalesce);
    }
    if (cut.x > rect.x) {
        addRect(RectT<int>(rect.x, cut.y, cut.x - rect.x, cut.h), coalesce);
    }
    if (rect.x + rect.w - cutRight > 0) {
        addRect(RectT<int>(cutRight, cut.y, rect.x + rect.w - cutRight, cut.h), coalesce);
    }
    if (rect.y + rect.h - cutBottom > 0) {
        addRect(RectT<int>(rect.x, cutBottom, rect.w, rect.y + rect.h - cutBottom), coalesce);
    }
    return true;
}

bool Region::includeRect(const RectT<int>& rect) {
    int32_t hit = (m_count > 0 && !rect.empty()) ? findIntersecting(rect, 0, m_count) : -1;
    if (hit < 0) {
        return addRect(rect, true);
    }
    Region pieces;
    pieces.addExcludingRects(rect, m_rects[hit], false);
    for (int32_t i = 0; i < pieces.count(); ++i) {
        includeRect(pieces.rect(i));
    }
    return true;
}

void Region::excludePass(const RectT<int>& rect) {
    int32_t n = m_count;
    int32_t j = 0;
    while (j < n) {
        if (!overlapsStrictly(m_rects[j], rect)) {
            ++j;
            continue;
        }
        RectT<int> cut = m_rects[j];
        removeRect(j);
        --n;
        addExcludingRects(cut, rect, true);
    }
}

bool Region::excludeRect(const RectT<int>& rect) {
    if (rect.empty()) {
        return true;
    }
    // A merging piece can move an untested entry into a slot the pass has
    // already left behind, or fold one into a rectangle appended past the
    // pass's end. Passes repeat until no entry overlaps rect; every pass cuts
    // at least one overlap and pieces never overlap rect, so this ends.
    do {
        excludePass(rect);
    } while (findIntersecting(rect, 0, m_count) >= 0);
    return true;
}

} // namespace qk
