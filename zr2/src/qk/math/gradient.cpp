/*
 * Evaluates and edits a list of colour stops kept in ascending position. A stop's midpoint shapes
 * the segment from it to the next stop, so the last one's has no effect on colorAt. addStop and
 * setStopPosition keep the order as they work, while clamp restores both the ranges and the order
 * of the whole list.
 */
#include "qk/math/gradient.h"

#include <algorithm>
#include <cmath>

namespace qk {

namespace {

// The comparisons are written so that NaN falls to the low end, as the
// stored invariant needs a number.
float clampPosition(float p) {
    if (p > 1.0f) {
        return 1.0f;
    }
    return p >= 0.0f ? p : 0.0f;
}

float clampMidpoint(float m) {
    if (m > Gradient::kMaxMidpoint) {
        return Gradient::kMaxMidpoint;
    }
    return m >= Gradient::kMinMidpoint ? m : Gradient::kMinMidpoint;
}

// Bends u so that u = midpoint maps to 0.5.
float applyMidpoint(float u, float midpoint) {
    float m = clampMidpoint(midpoint);
    if (std::fabs(m - 0.5f) > 1e-4f) {
        // The exponent is ln 0.5 / ln m: for m = 0.25 it is 0.5, and u = 0.25 gives 0.5. Near m =
        // 0.5 it is about 1, so pow is skipped.
        return std::pow(u, -0.6931472f / std::log(m));
    }
    return u;
}

} // namespace

Color Gradient::colorAt(float t) const {
    int n = count();
    if (n == 0) {
        return Color();
    }
    if (n == 1) {
        return stops[0].color;
    }
    // NaN becomes 1 here.
    t = t < 0.0f ? 0.0f : (t <= 1.0f ? t : 1.0f);
    if (t <= stops[0].position) {
        return stops[0].color;
    }
    if (t >= stops[size_t(n - 1)].position) {
        return stops[size_t(n - 1)].color;
    }
    for (int k = 0; k + 1 < n; ++k) {
        const GradientStop& from = stops[size_t(k)];
        const GradientStop& to = stops[size_t(k + 1)];
        if (!(from.position <= t && t <= to.position)) {
            continue;
        }
        float span = to.position - from.position;
        // Stops this close form a hard edge, and dividing by their span would be unstable.
        if (span <= 1e-6f) {
            return to.color;
        }
        float u = applyMidpoint((t - from.position) / span, from.midpoint);
        // Blending premultiplied keeps the hidden colour of a transparent stop from tinting the
        // mix.
        return premultipliedLerp(from.color, to.color, double(u));
    }
    return stops[size_t(n - 1)].color;
}

int Gradient::addStop(float position, Color color, float midpoint) {
    GradientStop stop{color, clampPosition(position), clampMidpoint(midpoint)};
    // upper_bound places a new stop after existing ones at the same position: adding 0.5 to 0,
    // 0.5, 1 gives index 2.
    auto at = std::upper_bound(stops.begin(), stops.end(), stop.position,
                               [](float p, const GradientStop& s) { return p < s.position; });
    // Taken before the insert, which may invalidate the iterator.
    int index = int(at - stops.begin());
    stops.insert(at, stop);
    return index;
}

int Gradient::addStopSampled(float position) {
    float p = clampPosition(position);
    // The colour is sampled from the list as it was before the new stop goes in.
    return addStop(p, colorAt(p), 0.5f);
}

void Gradient::removeStop(int i) {
    if (validIndex(i)) {
        stops.erase(stops.begin() + i);
    }
}

void Gradient::sortByPosition() {
    // A stable sort keeps stops at equal positions in order, so the two sides of a hard edge do
    // not swap.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
}

void Gradient::reverse() {
    int n = count();
    if (n == 0) {
        return;
    }
    if (n == 1) {
        stops[0].position = 1.0f - stops[0].position;
        return;
    }
    // The loop overwrites stops while still reading from the far end, so it needs a copy.
    SmallVector<GradientStop, 8> old(stops.begin(), stops.end());
    for (int j = 0; j < n; ++j) {
        const GradientStop& src = old[size_t(n - 1 - j)];
        GradientStop& dst = stops[size_t(j)];
        dst.color = src.color;
        dst.position = 1.0f - src.position;
        // A midpoint belongs to a segment, so it comes from the old stop that began that segment:
        // old midpoints 0.2, 0.6, 0.5 become 0.4, 0.8, 0.5.
        dst.midpoint = j == n - 1 ? 0.5f : 1.0f - old[size_t(n - 2 - j)].midpoint;
    }
}

void Gradient::clamp() {
    for (GradientStop& s : stops) {
        s.position = clampPosition(s.position);
        s.midpoint = clampMidpoint(s.midpoint);
    }
    // Sorting comes last because clamping has replaced NaN positions, which would break the
    // comparison.
    sortByPosition();
}

bool Gradient::setStopPosition(int i, float position) {
    if (!validIndex(i)) {
        return false;
    }
    float lower = i > 0 ? stops[size_t(i - 1)].position : 0.0f;
    float upper = i + 1 < count() ? stops[size_t(i + 1)].position : 1.0f;
    // A stop cannot pass its neighbours, so indices stay valid: between 0.2 and 0.8, a move to 0.9
    // stops at 0.8. NaN takes the lower bound.
    float p = position > upper ? upper : (position >= lower ? position : lower);
    if (p == stops[size_t(i)].position) {
        return false;
    }
    stops[size_t(i)].position = p;
    return true;
}

bool Gradient::setStopColor(int i, Color color) {
    if (!validIndex(i) || stops[size_t(i)].color == color) {
        return false;
    }
    stops[size_t(i)].color = color;
    return true;
}

bool Gradient::setStopMidpoint(int i, float midpoint) {
    if (!validIndex(i)) {
        return false;
    }
    float m = clampMidpoint(midpoint);
    // Compared after clamping, so a request that clamps to the stored value reports no change.
    if (m == stops[size_t(i)].midpoint) {
        return false;
    }
    stops[size_t(i)].midpoint = m;
    return true;
}

} // namespace qk
