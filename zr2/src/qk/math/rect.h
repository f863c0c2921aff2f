#pragma once

#include "qk/math/vec2.h"

namespace qk {

// Axis-aligned rectangle: (x, y) is the top-left corner, (w, h) the size, y
// grows downwards. The extent is half-open: the right and bottom edges lie
// outside. Negative sizes (inside-out rectangles) are legal values; only
// sanitize() normalises them, and no operation clamps a size on its own.
//
// Instantiated for int (pixel and layout geometry), float and double.
template <typename T>
struct RectT {
    using Vec = Vec2T<T>;

    T x = 0;
    T y = 0;
    T w = 0;
    T h = 0;

    constexpr RectT() = default;
    constexpr RectT(T xValue, T yValue, T wValue, T hValue) : x(xValue), y(yValue), w(wValue), h(hValue) {}

    void reset() { x = y = w = h = 0; }
    void set(T xValue, T yValue, T wValue, T hValue) {
        x = xValue;
        y = yValue;
        w = wValue;
        h = hValue;
    }

    T right() const { return x + w; }
    T bottom() const { return y + h; }
    T xmin() const;
    T xmax() const;
    T ymin() const;
    T ymax() const;

    // Written with negated comparisons so that a NaN size counts as empty and
    // inside out in the floating forms.
    bool empty() const { return !(w > 0) || !(h > 0); }
    bool isInsideOut() const { return !(w >= 0) || !(h >= 0); }
    bool isZero() const { return x == 0 && y == 0 && w == 0 && h == 0; }

    bool equals(const RectT& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator==(const RectT& o) const { return equals(o); }
    bool operator!=(const RectT& o) const { return !equals(o); }

    // Rectangles that only touch do not intersect.
    bool intersects(const RectT& o) const;
    bool intersectsHorz(const RectT& o) const;
    bool intersectsVert(const RectT& o) const;

    bool contains(const Vec& p) const { return containsX(p.x) && containsY(p.y); }
    bool containsX(T v) const { return x <= v && v < x + w; }
    bool containsY(T v) const { return y <= v && v < y + h; }
    // True when the first and the last unit of o lie inside (the far corner is
    // tested one unit in, in every element type).
    bool contains(const RectT& o) const;

    Vec topLeft() const { return Vec(x, y); }
    Vec getPosition() const { return Vec(x, y); }
    Vec topRight() const { return Vec(x + w, y); }
    Vec bottomLeft() const { return Vec(x, y + h); }
    Vec bottomRight() const { return Vec(x + w, y + h); }
    Vec getSize() const { return Vec(w, h); }
    Vec getCenter() const;

    RectT sanitize() const;

    RectT shrink(T l, T t, T r, T b) const { return RectT(x + l, y + t, w - l - r, h - t - b); }
    RectT expand(T l, T t, T r, T b) const { return RectT(x - l, y - t, w + l + r, h + t + b); }
    RectT shrink(T dx, T dy) const { return shrink(dx, dy, dx, dy); }
    RectT expand(T dx, T dy) const { return expand(dx, dy, dx, dy); }
    RectT shrink(const Vec& v) const { return shrink(v.x, v.y); }
    RectT expand(const Vec& v) const { return expand(v.x, v.y); }
    RectT shrink(T d) const { return shrink(d, d, d, d); }
    RectT expand(T d) const { return expand(d, d, d, d); }

    RectT offset(T dx, T dy) const { return RectT(x + dx, y + dy, w, h); }
    RectT offset(const Vec& v) const { return offset(v.x, v.y); }
    RectT moveBy(const Vec& v) const { return offset(v.x, v.y); }
    RectT moveTo(const Vec& p) const { return RectT(p.x, p.y, w, h); }

    // Bounding box; an empty side yields the other rectangle unchanged.
    RectT rectUnion(const RectT& o) const;
    // Intersection, or this position with zero size when there is none.
    RectT clip(const RectT& o) const;
    // p clamped to the last column and row of the rectangle.
    Vec clip(const Vec& p) const;
    // Moved the least distance that puts it inside o (aligned to o's left and
    // top edges when it is larger than o).
    RectT moveIn(const RectT& o) const;
    RectT centerIn(const RectT& o) const;
};

extern template struct RectT<int>;
extern template struct RectT<float>;
extern template struct RectT<double>;

using Rect = RectT<int>;
using RectF = RectT<float>;
using RectD = RectT<double>;

} // namespace qk
