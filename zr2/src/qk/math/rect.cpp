#include "qk/math/rect.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace qk {

namespace {

// Halving of a size: integers round toward zero, floating forms multiply.
template <typename T>
T half(T v) {
    if constexpr (std::is_integral_v<T>) {
        return v / 2;
    } else {
        return v * T(0.5);
    }
}

// Per-axis clamp to the last unit of a span [origin, origin + size).
template <typename T>
T clampToSpan(T v, T origin, T size) {
    T limit = origin + std::max(size - T(1), T(0));
    if (v > limit) {
        return limit;
    }
    return std::max(v, origin);
}

} // namespace

template <typename T>
T RectT<T>::xmin() const {
    return std::min(x, x + w);
}

template <typename T>
T RectT<T>::xmax() const {
    return std::max(x, x + w);
}

template <typename T>
T RectT<T>::ymin() const {
    return std::min(y, y + h);
}

template <typename T>
T RectT<T>::ymax() const {
    return std::max(y, y + h);
}

template <typename T>
bool RectT<T>::intersects(const RectT& o) const {
    if (empty() || o.empty()) {
        return false;
    }
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
}

template <typename T>
bool RectT<T>::intersectsHorz(const RectT& o) const {
    return w > 0 && o.w > 0 && x < o.x + o.w && o.x < x + w;
}

template <typename T>
bool RectT<T>::intersectsVert(const RectT& o) const {
    return h > 0 && o.h > 0 && y < o.y + o.h && o.y < y + h;
}

template <typename T>
bool RectT<T>::contains(const RectT& o) const {
    return contains(Vec(o.x, o.y)) && contains(Vec(o.x + o.w - T(1), o.y + o.h - T(1)));
}

template <typename T>
typename RectT<T>::Vec RectT<T>::getCenter() const {
    return Vec(x + half(w), y + half(h));
}

template <typename T>
RectT<T> RectT<T>::sanitize() const {
    if constexpr (std::is_integral_v<T>) {
        return RectT(std::min(x, x + w), std::min(y, y + h), std::abs(w), std::abs(h));
    } else {
        T nx = std::min(x, x + w);
        T ny = std::min(y, y + h);
        return RectT(nx, ny, std::max(x, x + w) - nx, std::max(y, y + h) - ny);
    }
}

template <typename T>
RectT<T> RectT<T>::rectUnion(const RectT& o) const {
    if (empty()) {
        return o;
    }
    if (o.empty()) {
        return *this;
    }
    T nx = std::min(x, o.x);
    T ny = std::min(y, o.y);
    return RectT(nx, ny, std::max(x + w, o.x + o.w) - nx, std::max(y + h, o.y + o.h) - ny);
}

template <typename T>
RectT<T> RectT<T>::clip(const RectT& o) const {
    if (!intersects(o)) {
        return RectT(x, y, 0, 0);
    }
    T nx = std::max(x, o.x);
    T ny = std::max(y, o.y);
    return RectT(nx, ny, std::min(x + w, o.x + o.w) - nx, std::min(y + h, o.y + o.h) - ny);
}

template <typename T>
typename RectT<T>::Vec RectT<T>::clip(const Vec& p) const {
    return Vec(clampToSpan(p.x, x, w), clampToSpan(p.y, y, h));
}

template <typename T>
RectT<T> RectT<T>::moveIn(const RectT& o) const {
    T nx = std::max(std::min(x, o.x + o.w - w), o.x);
    T ny = std::max(std::min(y, o.y + o.h - h), o.y);
    return RectT(nx, ny, w, h);
}

template <typename T>
RectT<T> RectT<T>::centerIn(const RectT& o) const {
    return RectT(o.x + half(o.w - w), o.y + half(o.h - h), w, h);
}

template struct RectT<int>;
template struct RectT<float>;
template struct RectT<double>;

} // namespace qk
